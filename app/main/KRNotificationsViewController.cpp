/*
 * Runs the table of alert rules, one row per rule, whose cells are widgets laid over the indexes
 * of a model that holds no values. The cells report user actions through their delegates, the view
 * model passes the edits to the store, and a changed list comes back through the binding and
 * reloads the table. Sensor samples refresh the current value column alone. While a threshold is
 * being typed, isEditing_ holds reloads back and reloadPending_ remembers that one is due.
 */
#include "app/main/KRNotificationsViewController.h"

#include "app/main/KRNotiActiveCellView.h"
#include "app/main/KRNotiDeleteCellView.h"
#include "app/main/KRNotiRepeatCellView.h"
#include "app/main/KRNotiSensorCellView.h"
#include "app/main/KRNotiThresholdCellView.h"
#include "app/main/KRNotificationViewModel.h"
#include "app/screens/KRSectionBox.h"
#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRShadowBox.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRNotification.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/ui/KRModalAlert.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRSymbolButton.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>

namespace {

// In column order. There are five keys for six columns, as localizeUI adds the empty title of the
// last one.
const char* const kHeaderKeys[] = {
    "notifications-screen-active-header", "notifications-screen-sensor-header",
    "notifications-screen-current-value-header", "notifications-screen-threshold-header",
    "notifications-screen-repeat-header"};

// Indexed by column, so the order must follow the column constants; the entries become the object
// names of the cells.
const char* const kCellIdentifiers[] = {"activeCellId",           "notiSensorCellId",
                                        "notiCurrentValueCellId", "notiThresholdCellId",
                                        "repeatCellId",           "notiDeleteCellId"};

// The widths of the columns around the sensor's, which takes the rest.
constexpr int kColumnWidths[] = {64, 0, 130, 120, 190, 44};

// The initialiser is there for its side effect: it registers the factory under the storyboard's
// name during static initialisation.
const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRNotificationsViewController::storyboardName,
    KRNotificationsViewController::storyboardIdentifier,
    [] { return KRTwoPhase::make<KRNotificationsViewController>(); });

} // namespace

KRNotificationsViewController::KRNotificationsViewController(KRConstructionKey key,
                                                             Environment environment)
    : KRViewController(key), environment_(std::move(environment)) {
    // Fills in the real agent call when the environment brings none, so addButtonTapped can call
    // the function without checking it.
    if (!environment_.configAppAgent) {
        environment_.configAppAgent = [](const QString& appPath, const QString& jobName,
                                         bool openAtLogin, bool shouldRemoveJob,
                                         const KRAppAgent::Completion& completion) {
            KRAppAgent::configAppAgent(appPath, jobName, openAtLogin, shouldRemoveJob, completion);
        };
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* section = new QWidget(this);
    layout->addWidget(section);
    const KRSectionBox::Parts parts = KRSectionBox::install(section);
    notificationsSectionField_ = parts.titleField;
    addButton_ = new KRSymbolButton(QStringLiteral("list-add"), QStringLiteral("+"), parts.box);
    // A click takes the focus, so a threshold being typed is finished first.
    addButton_->setFocusPolicy(Qt::StrongFocus);
    parts.titleRow->addWidget(addButton_);
    tableView_ = new QTableView(parts.box);
    parts.content->addWidget(tableView_, 1);
    connect(addButton_, &QToolButton::clicked, this,
            &KRNotificationsViewController::addButtonTapped);
}

KRNotificationsViewController::~KRNotificationsViewController() = default;

void KRNotificationsViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    // Both view models must exist before configureBinding, which reaches through them.
    sensorViewModel_ = KRSensorViewModel::create();
    notificationViewModel_ = KRNotificationViewModel::create();
    configureBinding();
    setupUI();
    localizeUI();
}

void KRNotificationsViewController::viewWillAppear() {
    updateUI();
    KRAnalyticsHelper::logEvent(kScreenViewEvent);
}

void KRNotificationsViewController::configureBinding() {
    // The callbacks are held by the bindings and may be called after this controller is gone; the
    // guarded pointer is null by then.
    QPointer<KRNotificationsViewController> self(this);
    notificationViewModel_->notificationsBinding().bind([self](const auto&) {
        if (self) {
            self->updateUI();
        }
    });
    // After every stored sample: the current values only, and nothing while a threshold is
    // being typed.
    sensorViewModel_->sensorsBinding().bind([self](const auto&) {
        // A sample skipped here is not marked as pending; the next one after the edit brings the
        // column up to date.
        if (self && !self->isEditing_) {
            self->reloadCurrentValues();
        }
    });
}

void KRNotificationsViewController::setupUI() {
    model_ = new QStandardItemModel(0, ColumnCount, this);
    tableView_->setModel(model_);
    tableView_->verticalHeader()->hide();
    tableView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableView_->verticalHeader()->setDefaultSectionSize(KRNotiCellView::kRowHeight);
    QHeaderView* header = tableView_->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    for (int column = 0; column < ColumnCount; ++column) {
        // A width of 0 marks the column that stretches. The fixed ones add up to 64 + 130 + 120 +
        // 190 + 44 = 548, so a viewport 800 wide leaves 252 for the sensor.
        if (kColumnWidths[column] == 0) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, kColumnWidths[column]);
        }
    }
    tableView_->setShowGrid(false);
    tableView_->setFrameShape(QFrame::NoFrame);
    // The table itself neither selects, edits nor takes the focus; that is left to the widgets in
    // its cells.
    tableView_->setSelectionMode(QAbstractItemView::NoSelection);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setFocusPolicy(Qt::NoFocus);
    tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A clear background: the box shows through; the cells keep the palette of their controls.
    tableView_->setAutoFillBackground(false);
    tableView_->viewport()->setAutoFillBackground(false);
}

void KRNotificationsViewController::localizeUI() {
    notificationsSectionField_->setText(
        KRLocalized::string(QStringLiteral("notifications-screen-notifications-section-field")));
    QStringList headers;
    for (const char* key : kHeaderKeys) {
        headers.append(KRLocalized::string(QString::fromLatin1(key)));
    }
    // The delete column has no title.
    headers.append(QString());
    model_->setHorizontalHeaderLabels(headers);
    // Over the centred check boxes.
    model_->setHeaderData(ColumnActive, Qt::Horizontal, int(Qt::AlignCenter),
                          Qt::TextAlignmentRole);
}

void KRNotificationsViewController::updateUI() {
    // A reload now would write the stored threshold and its unit over the text being typed.
    if (isEditing_) {
        reloadPending_ = true;
        return;
    }
    reloadData();
}

int KRNotificationsViewController::numberOfRows() const {
    return model_->rowCount();
}

// Null for a place outside the table and also for one that has no widget yet.
QWidget* KRNotificationsViewController::cellForRow(int row, int column) const {
    if (row < 0 || row >= model_->rowCount() || column < 0 || column >= ColumnCount) {
        return nullptr;
    }
    return tableView_->indexWidget(model_->index(row, column));
}

// Returns the cell already at this place, or makes one and connects it. Reloads thus keep the
// existing widgets, and a cell gets its name and delegate once.
template <typename Cell> Cell* KRNotificationsViewController::dequeueCell(int row, int column) {
    if (auto* cell = cellForRow<Cell>(row, column)) {
        return cell;
    }
    // The unique pointer gives the cell up here because setIndexWidget below hands it to the
    // table.
    auto* cell = KRTwoPhase::make<Cell>().release();
    cell->setObjectName(QString::fromLatin1(kCellIdentifiers[column]));
    // Each cell class names its own delegate interface as Delegate, which lets one template
    // connect all five kinds.
    cell->setDelegate(delegateHandle_.as<typename Cell::Delegate>(this));
    tableView_->setIndexWidget(model_->index(row, column), cell);
    return cell;
}

void KRNotificationsViewController::reloadData() {
    // Cleared at the start, since this reload covers whatever was held back.
    reloadPending_ = false;
    const auto& notifications = notificationViewModel_->notifications();
    // Rows beyond the list go with their cells.
    model_->setRowCount(static_cast<int>(notifications.size()));
    const auto tempSensors = sensorViewModel_->tempSensors();
    for (int row = 0; row < model_->rowCount(); ++row) {
        const auto& notification = notifications.at(row);
        auto* active = dequeueCell<KRNotiActiveCellView>(row, ColumnActive);
        auto* sensor = dequeueCell<KRNotiSensorCellView>(row, ColumnSensor);
        // Must come before updateUI below, which builds the pop-up from this list.
        sensor->setSensors(tempSensors);
        auto* threshold = dequeueCell<KRNotiThresholdCellView>(row, ColumnThreshold);
        auto* repeat = dequeueCell<KRNotiRepeatCellView>(row, ColumnRepeat);
        auto* remove = dequeueCell<KRNotiDeleteCellView>(row, ColumnDelete);
        for (KRNotiCellView* cell :
             {static_cast<KRNotiCellView*>(active), static_cast<KRNotiCellView*>(sensor),
              static_cast<KRNotiCellView*>(threshold), static_cast<KRNotiCellView*>(repeat),
              static_cast<KRNotiCellView*>(remove)}) {
            // A reused cell may have shown another rule: when the first of three rules is removed,
            // the cells of row 0 take over the second. The rule is therefore set before updateUI
            // reads it.
            cell->setNotification(notification);
            cell->updateUI();
        }
    }
    // The loop above leaves out the current value column; its labels are made and filled here.
    reloadCurrentValues();
}

QString KRNotificationsViewController::currentValueText(const KRNotification& notification) {
    const auto sensor = notification.sensor();
    return sensor ? KRSensorFormatter::tidyStringValueFromSensor(*sensor) : QStringLiteral("--");
}

void KRNotificationsViewController::reloadCurrentValues() {
    const auto& notifications = notificationViewModel_->notifications();
    // The rows follow the list only at a reload, so both counts are checked before a rule is read.
    for (int row = 0; row < model_->rowCount() && row < notifications.size(); ++row) {
        auto* field = qobject_cast<QLabel*>(cellForRow(row, ColumnCurrentValue));
        if (!field) {
            field = new QLabel;
            field->setObjectName(QString::fromLatin1(kCellIdentifiers[ColumnCurrentValue]));
            // The text is shown as it is, with nothing in it taken for markup.
            field->setTextFormat(Qt::PlainText);
            field->setFont(KRUIMetrics::systemFont(13));
            field->setContentsMargins(8, 0, 8, 0);
            tableView_->setIndexWidget(model_->index(row, ColumnCurrentValue), field);
        }
        field->setText(currentValueText(*notifications.at(row)));
    }
}

KRNotificationsViewController::Target KRNotificationsViewController::targetForIndex(
    int index, const QList<std::shared_ptr<KRSensorEntity>>& sensors) {
    if (index == 0) {
        return {nullptr, true};
    }
    // Entry 2 gives position 0, the first sensor. Entry 1, the separator, gives -1 and ends in an
    // empty target, as does an index past the list.
    const qsizetype position = index - KRNotiSensorCellView::kFirstSensorIndex;
    if (position < 0 || position >= sensors.size()) {
        return {};
    }
    return {sensors.at(position), false};
}

void KRNotificationsViewController::showAlert(const QString& message) {
    KRModalAlert::run(this, {KRModalAlert::Style::Informational, message, QString()});
}

void KRNotificationsViewController::notiActiveCellViewCheckButtonTapped(KRNotiActiveCellView* cell,
                                                                        QAbstractButton*) {
    // The cell has already set the new state on the rule; what remains is to store it.
    notificationViewModel_->updateNotification(cell->notification());
}

void KRNotificationsViewController::notiSensorCellViewDidUpdateSensorAtIndex(
    KRNotiSensorCellView* cell, int index) {
    // The list the pop-up showed, which the store's may have left meanwhile.
    const Target target = targetForIndex(index, cell->sensors());
    std::optional<KRError> error;
    // On success the pop-up already shows the choice, so nothing is redrawn here.
    if (notificationViewModel_->updateSensor(target.sensor, target.isAnySensor,
                                             cell->notification(), &error)) {
        return;
    }
    // An error is present only when another rule has the target; other refusals put the pop-up
    // back without an alert.
    if (error) {
        showAlert(error->localizedDescription());
    }
    // The pop-up goes back to the rule's real target.
    updateUI();
}

void KRNotificationsViewController::notiThresholdCellViewDidBeginEditing(KRNotiThresholdCellView*) {
    // From here to the end of the edit, a changed list only sets reloadPending_ and samples are
    // passed over.
    isEditing_ = true;
}

void KRNotificationsViewController::notiThresholdCellViewDidEndEditing(
    KRNotiThresholdCellView* cell) {
    // Cleared before the store is called, so a change it announces during that call reloads the
    // table and is not held back.
    isEditing_ = false;
    // A copy of the pointer, not a reference into the cell: a reload may give the cell another
    // rule while this one is still in use.
    std::shared_ptr<KRNotification> edited = cell->notification();
    // Another process may have stored the rules while the threshold was typed: the typed
    // threshold goes onto the rule as it is now, so what that process changed stays.
    for (const auto& current : notificationViewModel_->notifications()) {
        // Looks for a different object that stands for the same rule, and relies on isEqual
        // holding although the thresholds may differ by now. If the list still holds the edited
        // object itself, or no match, the cell's own object is stored.
        if (edited && current != edited && current->isEqual(*edited)) {
            current->setThreshold(edited->threshold());
            // The cell cleared this on its own object only, so the rule that replaces it needs the
            // same.
            current->setLastTimeFired(QDateTime());
            edited = current;
            break;
        }
    }
    notificationViewModel_->updateNotification(edited);
    // Runs the reload held back during the edit, unless a change announced by the call above has
    // already done it and cleared the flag.
    if (reloadPending_) {
        reloadData();
    }
}

void KRNotificationsViewController::notiRepeatCellViewDidChangeRepeatMode(
    KRNotiRepeatCellView* cell, int) {
    // The cell has set the mode and cleared the last firing time before this call.
    notificationViewModel_->updateNotification(cell->notification());
}

void KRNotificationsViewController::notiDeleteCellViewDeleteButtonTapped(KRNotiDeleteCellView* cell,
                                                                         QAbstractButton*) {
    // The rule is named by the cell and not by a row number, so a list that has changed order
    // cannot lead to the wrong one.
    notificationViewModel_->removeNotification(cell->notification());
}

// Creates a rule when open at login is on. When it is off, the tap sets up the helper's agent
// first and turns the setting on if that succeeds.
void KRNotificationsViewController::addButtonTapped() {
    const auto settings = KRDataManager::shared().settingsDataStore();
    if (settings->openAtLogin()) {
        // Null means there was no sensor to make a rule for. The table is not touched here; its
        // rows follow the list the binding reports.
        if (!notificationViewModel_->createNewSensorNotification()) {
            showAlert(kCannotCreateMessage);
        }
    } else {
        QPointer<KRNotificationsViewController> self(this);
        // The two flags ask for the job to open at login and not to be removed.
        environment_.configAppAgent(
            KRFileManagerExtension::helperAppPath(), KRAppAgent::kHelperAgentLabel, true, false,
            [self, settings](bool success, const std::optional<KRError>&) {
                // The answer may arrive after the screen has gone; then neither the setting nor an
                // alert follows.
                if (!self) {
                    return;
                }
                // The setting is written only after success, so it does not claim an agent that
                // could not be set up.
                if (success) {
                    settings->setOpenAtLogin(true);
                } else {
                    self->showAlert(
                        KRLocalized::string(QStringLiteral("authorization-failed-alert-title")));
                }
            });
    }
    // Logged for each tap, also when no rule was created.
    KRAnalyticsHelper::logEvent(kTapAddEvent);
}
