/*
 * Builds and runs the sheet in which fan sets, fan speeds and the conditions of automatic boost
 * are edited. The constructor lays out and connects the widgets in loadView; viewDidLoad then
 * makes the view model, whose bindings redraw the tables and the condition form. User input
 * travels the other way: table choices, buttons and the cells' delegate calls go to the view
 * model, while the form's pop-ups and threshold field write straight into the selected condition.
 * Saving stores pending edits and closes the sheet only on success; cancelling drops them and
 * resets the model.
 */
#include "app/screens/KRFanControlSettingViewController.h"

#include "app/screens/KRCellRow.h"
#include "app/screens/KRFanConditionCellView.h"
#include "app/screens/KRFanControlSettingViewModel.h"
#include "app/screens/KRFanSetCellView.h"
#include "app/screens/KRFanSetDetailCellView.h"
#include "app/screens/KRFanSpeed.h"
#include "app/screens/KRSectionBox.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRThemeManager.h"
#include "core/data/KRValueConverter.h"
#include "platform/ui/KRModalAlert.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRSheet.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr qint32 kTemperatureCategory = 0;
constexpr int kListWidth = 220;
// The position in this list is the stored battery state: the pop-up's index is written to the
// condition and read back as an index, so item 2 is "discharging". New states go at the end, or
// stored conditions change their meaning.
const QStringList kBatteryStateKeys = {
    QStringLiteral("battery-state-any-title"), QStringLiteral("battery-state-charging-title"),
    QStringLiteral("battery-state-discharging-title"), QStringLiteral("battery-state-ac-title")};
// Item 1 has to stay the "connected" one, because the form stores `index == 1` as a flag and shows
// 1 or 0 from it.
const QStringList kExternalDisplayKeys = {QStringLiteral("external-display-any-title"),
                                          QStringLiteral("external-display-connected-title")};

// The constant is there for its initialiser, which registers the controller's factory under its
// storyboard name and identifier when the program's globals are set up.
const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRFanControlSettingViewController::storyboardName,
    KRFanControlSettingViewController::storyboardIdentifier,
    [] { return KRTwoPhase::make<KRFanControlSettingViewController>(); });

// Only a null string counts as missing; a name that is set but empty stays blank.
QString orMissing(const QString& text) {
    return text.isNull() ? QStringLiteral("--") : text;
}

// A section of the sheet: the box with its title, in a holder the sheet lays out.
KRSectionBox::Parts addSection(QWidget* sheet, QVBoxLayout* column) {
    // The sheet is the holder's parent and so deletes it. The column receives one widget per
    // section, in call order, which the stretch factors in loadView count on.
    auto* holder = new QWidget(sheet);
    column->addWidget(holder);
    return KRSectionBox::install(holder);
}

QPushButton* addButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("+"), parent);
    button->setFont(KRUIMetrics::systemFont(14, QFont::Bold));
    button->setFixedSize(28, 24);
    return button;
}

// The expanding width lets the pop-up fill the form's second column, the one that gets the spare
// width.
QComboBox* formPopUp(QWidget* parent) {
    auto* popUp = new QComboBox(parent);
    popUp->setFont(KRUIMetrics::systemFont(13));
    popUp->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return popUp;
}

// Texts are looked up on each call, so a refill also picks up a new language. Clearing loses the
// current item, so the caller has to set the index again afterwards.
void fillPopUp(QComboBox* popUp, const QStringList& keys) {
    popUp->clear();
    for (const QString& key : keys) {
        popUp->addItem(KRLocalized::string(key));
    }
}

// The row of an item, -1 when it is null or not in the list.
template <typename T>
int rowOf(const QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
    // Shared pointers compare by address, so a different object with the same contents counts as
    // not in the list.
    return item ? int(list.indexOf(item)) : -1;
}

} // namespace

// loadView runs before there is a view model, so it may create and connect widgets but must not
// read any data.
KRFanControlSettingViewController::KRFanControlSettingViewController(KRConstructionKey key)
    : KRViewController(key) {
    loadView();
}

KRFanControlSettingViewController::~KRFanControlSettingViewController() = default;

// Creates the three sections from top to bottom, then the button row, and connects signals last,
// when each widget they name exists. Widgets get a parent that deletes them.
void KRFanControlSettingViewController::loadView() {
    setMinimumSize(740, 640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);

    const KRSectionBox::Parts sets = addSection(this, column);
    fanSetsBox_ = sets.box;
    fanSetsField_ = sets.titleField;
    addFanSetButton_ = addButton(sets.box);
    sets.titleRow->addWidget(addFanSetButton_, 0, Qt::AlignVCenter);
    auto* setsRow = new QHBoxLayout;
    setsRow->setSpacing(12);
    fanSetsTableView_ = new KRCellTableView(sets.box);
    fanSetsTableView_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The table takes no focus by itself, and it reports a choice made with the keys only while it
    // has the focus. Without this policy the arrow keys would not select a fan set.
    fanSetsTableView_->setFocusPolicy(Qt::StrongFocus);
    fanSetsTableView_->setFixedWidth(kListWidth);
    setsRow->addWidget(fanSetsTableView_);
    auto* speeds = new QVBoxLayout;
    fanControlTableView_ = new KRCellTableView(sets.box);
    fanControlTableView_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    fanControlTableView_->setFocusPolicy(Qt::StrongFocus);
    // The stretch of 1 gives the speed table the spare height; the box of quick speed buttons
    // below it keeps its own.
    speeds->addWidget(fanControlTableView_, 1);
    fanManualUtilBox_ = new KRFanManualUtilBox(sets.box);
    speeds->addWidget(fanManualUtilBox_);
    setsRow->addLayout(speeds, 1);
    sets.content->addLayout(setsRow, 1);

    const KRSectionBox::Parts conditions = addSection(this, column);
    autoBoostConditionBox_ = conditions.box;
    autoBoostConditionField_ = conditions.titleField;
    addFanConditionButton_ = addButton(conditions.box);
    conditions.titleRow->addWidget(addFanConditionButton_, 0, Qt::AlignVCenter);
    auto* conditionsRow = new QHBoxLayout;
    conditionsRow->setSpacing(12);
    autoBoostConditionsTableView_ = new KRCellTableView(conditions.box);
    autoBoostConditionsTableView_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    autoBoostConditionsTableView_->setFocusPolicy(Qt::StrongFocus);
    autoBoostConditionsTableView_->setFixedWidth(kListWidth);
    conditionsRow->addWidget(autoBoostConditionsTableView_);
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    autoBoostSensorField_ = KRCellRow::textField(conditions.box);
    autoBoostThresholdField_ = KRCellRow::textField(conditions.box);
    autoBoostBatteryStateField_ = KRCellRow::textField(conditions.box);
    autoBoostFanSetField_ = KRCellRow::textField(conditions.box);
    autoBoostExternalDisplayField_ = KRCellRow::textField(conditions.box);
    autoBoostSensorPopUpButton_ = formPopUp(conditions.box);
    autoBoostThresholdValueField_ = new KRTextField(conditions.box);
    autoBoostThresholdValueField_->setFont(KRUIMetrics::systemFont(13));
    autoBoostBatteryStatePopUpButton_ = formPopUp(conditions.box);
    autoBoostFanSetPopUpButton_ = formPopUp(conditions.box);
    autoBoostExternalDisplayPopUpButton_ = formPopUp(conditions.box);
    // A pair's position in this list is its grid row, with the label in column 0 and the control
    // in column 1, so reordering the form means reordering this list alone.
    const QList<QPair<QLabel*, QWidget*>> rows = {
        {autoBoostSensorField_, autoBoostSensorPopUpButton_},
        {autoBoostThresholdField_, autoBoostThresholdValueField_},
        {autoBoostBatteryStateField_, autoBoostBatteryStatePopUpButton_},
        {autoBoostFanSetField_, autoBoostFanSetPopUpButton_},
        {autoBoostExternalDisplayField_, autoBoostExternalDisplayPopUpButton_}};
    for (int row = 0; row < rows.size(); ++row) {
        form->addWidget(rows[row].first, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(rows[row].second, row, 1);
    }
    form->setColumnStretch(1, 1);
    // With five pairs in rows 0 to 4, the empty row 5 takes the spare height and keeps the form
    // packed at the top.
    form->setRowStretch(int(rows.size()), 1);
    conditionsRow->addLayout(form, 1);
    conditions.content->addLayout(conditionsRow, 1);

    const KRSectionBox::Parts notification = addSection(this, column);
    autoBoostNotiBox_ = notification.box;
    autoBoostNotiField_ = notification.titleField;
    autoBoostNotiField_->setFont(KRUIMetrics::systemFont(13));
    autoBoostNotiSwitch_ = new KRToggleSwitch(notification.box);
    notification.titleRow->addWidget(autoBoostNotiSwitch_, 0, Qt::AlignVCenter);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(this);
    saveButton_ = new QPushButton(this);
    saveButton_->setDefault(true);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(saveButton_);
    column->addLayout(buttons);
    // Indexes 0 and 1 are the fan sets and the conditions, in the order they were added. They
    // share the spare height equally, while the notification section and the buttons get no
    // stretch.
    column->setStretch(0, 3);
    column->setStretch(1, 3);

    connect(fanSetsTableView_, &KRCellTableView::action, this,
            &KRFanControlSettingViewController::fanSetTableViewSelected);
    connect(fanControlTableView_, &KRCellTableView::action, this,
            &KRFanControlSettingViewController::fanControlTableViewSelected);
    connect(autoBoostConditionsTableView_, &KRCellTableView::action, this,
            &KRFanControlSettingViewController::fanConditionsTableViewSelected);
    connect(addFanSetButton_, &QPushButton::clicked, this,
            &KRFanControlSettingViewController::addFanSetButtonTapped);
    connect(addFanConditionButton_, &QPushButton::clicked, this,
            &KRFanControlSettingViewController::addFanConditionButtonTapped);
    // The order has to follow the buttons of the box: button 0 runs the 25 slot, which reads
    // kSpeedFractions[0], and so on up to button 3.
    const std::array quickActions = {
        &KRFanControlSettingViewController::fanManualUtil25ButtonTapped,
        &KRFanControlSettingViewController::fanManualUtil50ButtonTapped,
        &KRFanControlSettingViewController::fanManualUtil75ButtonTapped,
        &KRFanControlSettingViewController::fanManualUtil100ButtonTapped};
    for (size_t i = 0; i < quickActions.size(); ++i) {
        connect(fanManualUtilBox_->speedButton(int(i)), &QPushButton::clicked, this,
                quickActions[i]);
    }
    connect(fanManualUtilBox_->linkButton(), &QToolButton::clicked, this,
            &KRFanControlSettingViewController::fanManualUtilLinkButtonTapped);
    connect(autoBoostNotiSwitch_, &KRToggleSwitch::clicked, this,
            &KRFanControlSettingViewController::autoBoostNotiSwitchValueChanged);
    // activated() comes from the user only; filling and selecting from code stay silent.
    connect(autoBoostSensorPopUpButton_, &QComboBox::activated, this,
            &KRFanControlSettingViewController::autoBoostSensorPopUpButtonTapped);
    connect(autoBoostBatteryStatePopUpButton_, &QComboBox::activated, this,
            &KRFanControlSettingViewController::autoBoostBatteryStatePopUpButtonTapped);
    connect(autoBoostFanSetPopUpButton_, &QComboBox::activated, this,
            &KRFanControlSettingViewController::autoBoostFanSetPopUpButtonTapped);
    connect(autoBoostExternalDisplayPopUpButton_, &QComboBox::activated, this,
            &KRFanControlSettingViewController::autoBoostExternalDisplayPopUpButtonTapped);
    // Return and leaving the field can each raise this signal, so one edit may end more than once.
    // controlTextDidEndEditing allows for that by storing only text still marked as modified.
    connect(autoBoostThresholdValueField_, &QLineEdit::editingFinished, this,
            &KRFanControlSettingViewController::controlTextDidEndEditing);
    connect(autoBoostThresholdValueField_, &QLineEdit::returnPressed, this,
            &KRFanControlSettingViewController::thresholdFieldReturnPressed);
    connect(saveButton_, &QPushButton::clicked, this,
            &KRFanControlSettingViewController::saveButtonTapped);
    connect(cancelButton_, &QPushButton::clicked, this,
            &KRFanControlSettingViewController::cancelButtonTapped);
}

// The model has to exist before configureBinding, which uses it without a null check, and it gets
// the preferred mode before the tables first read from it.
void KRFanControlSettingViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    viewModel_ = std::make_shared<KRFanControlSettingViewModel>();
    viewModel_->setPreferredMode(preferredMode_);
    configureBinding();
    setupUI();
    localizeUI();
}

void KRFanControlSettingViewController::setPreferredMode(unsigned mode) {
    // The controller is loaded as it is made, so the mode may come after the model.
    preferredMode_ = mode;
    // Before the model exists the mode is only remembered, and viewDidLoad passes it on;
    // afterwards it goes to the model directly.
    if (viewModel_) {
        viewModel_->setPreferredMode(mode);
    }
}

// Connects each part of the model to the widget that shows it. The handlers hold the controller
// through a QPointer, which turns null when the controller is destroyed, so a handler that
// outlives the sheet does nothing.
void KRFanControlSettingViewController::configureBinding() {
    QPointer<KRFanControlSettingViewController> self(this);
    viewModel_->fanSensorsBinding().bindAndFire([self](const auto&) {
        if (self) {
            self->reloadSpeedTable();
        }
    });
    viewModel_->selectedFanSensorBinding().bindAndFire([self](const auto& fan) {
        if (self) {
            const int row = rowOf(self->viewModel_->fanSensors(), fan);
            // A fan that is null or not in the list leaves the table as it is. Passing -1 on would
            // clear the selection instead.
            if (row >= 0) {
                self->fanControlTableView_->setSelectedRow(row);
            }
        }
    });
    viewModel_->fanSetsBinding().bindAndFire([self](const auto&) {
        if (self) {
            self->reloadFanSetsTable();
            // The form's fan set pop-up lists the sets too.
            self->updateCurrentFanConditionUI();
        }
    });
    viewModel_->selectedFanSetBinding().bindAndFire([self](const auto& fanSet) {
        if (self) {
            const int row = rowOf(self->viewModel_->fanSets(), fanSet);
            if (row >= 0) {
                self->fanSetsTableView_->setSelectedRow(row);
            }
        }
    });
    viewModel_->fanConditionsBinding().bindAndFire([self](const auto&) {
        if (self) {
            self->reloadConditionsTable();
        }
    });
    viewModel_->selectedFanConditionBinding().bindAndFire([self](const auto& condition) {
        if (!self) {
            return;
        }
        // The form is redrawn even when the condition is null, since that is what empties and
        // disables its controls.
        self->updateCurrentFanConditionUI();
        const int row = rowOf(self->viewModel_->fanConditions(), condition);
        if (row >= 0) {
            self->autoBoostConditionsTableView_->setSelectedRow(row);
        }
    });
    autoBoostNotiSwitch_->setChecked(viewModel_->autoBoostNotificationEnabled());
    updateLinkButton();
}

// Brings the link button in line with the stored setting. Linking needs at least two fans, so with
// none or one the button is hidden.
void KRFanControlSettingViewController::updateLinkButton() {
    fanManualUtilBox_->setLinkEnabled(viewModel_->manualLinkEnabled());
    fanManualUtilLinkButton()->setHidden(viewModel_->fanSensors().size() < 2);
}

void KRFanControlSettingViewController::setupUI() {
    // Decided once, as the sheet loads: a light sheet has its own tint, a dark one the window's.
    if (!KRThemeManager::isDarkMode()) {
        QPalette tinted = palette();
        tinted.setColor(QPalette::Window, QColor(239, 234, 236));
        setPalette(tinted);
        // A plain child widget does not paint its own window colour, so without this the tint set
        // above would not show.
        setAutoFillBackground(true);
    }
}

// Covers the fixed texts only. The pop-up items and the condition rows get theirs when they are
// filled, in updateCurrentFanConditionUI and reloadConditionsTable.
void KRFanControlSettingViewController::localizeUI() {
    fanSetsField_->setText(
        KRLocalized::string(QStringLiteral("fan-control-screen-fan-sets-field")));
    autoBoostNotiField_->setText(
        KRLocalized::string(QStringLiteral("fan-control-screen-auto-boost-noti-field")));
    autoBoostConditionField_->setText(
        KRLocalized::string(QStringLiteral("fan-control-screen-condition-field")));
    autoBoostSensorField_->setText(
        KRLocalized::string(QStringLiteral("fan-control-screen-condition-sensor-header")));
    autoBoostThresholdField_->setText(
        KRLocalized::string(QStringLiteral("fan-control-screen-condition-threshold-header")));
    autoBoostBatteryStateField_->setText(
        KRLocalized::string(QStringLiteral("fan-control-screen-condition-battery-state-header")));
    autoBoostFanSetField_->setText(
        KRLocalized::string(QStringLiteral("fan-control-screen-condition-fan-set-header")));
    autoBoostExternalDisplayField_->setText(KRLocalized::string(
        QStringLiteral("fan-control-screen-condition-external-display-header")));
    saveButton_->setText(KRLocalized::string(QStringLiteral("close-button")));
    cancelButton_->setText(KRLocalized::string(QStringLiteral("cancel-button")));
}

void KRFanControlSettingViewController::handleLanguageDidChangeNotification() {
    KRViewController::handleLanguageDidChangeNotification();
    // These texts are looked up while drawing, so the rows and the form are drawn again. The form
    // takes its indexes from the condition, so the user's choices survive the refill.
    reloadConditionsTable();
    updateCurrentFanConditionUI();
}

void KRFanControlSettingViewController::viewWillAppear() {
    KRAnalyticsHelper::logEvent(QStringLiteral("[FanControl] Screen View"));
}

// Hands each row its set and the two values that concern the whole list, the count and the mode.
// The table keeps the cells of rows that stay, so a cell may still carry another set's values:
// everything is assigned anew, and updateUI comes last to draw it.
void KRFanControlSettingViewController::reloadFanSetsTable() {
    const auto& fanSets = viewModel_->fanSets();
    const unsigned mode = viewModel_->controlMode();
    const auto listener = delegateHandle_.as<KRFanSetCellDelegate>(this);
    fanSetsTableView_->reloadData(int(fanSets.size()), [&](int row, KRTableRowView& rowView) {
        auto& cell = KRCellTableView::cellIn<KRFanSetCellView>(rowView);
        cell.setFanSetsCount(fanSets.size());
        cell.setControlMode(mode);
        cell.setFanSet(fanSets.at(row));
        cell.setDelegate(listener);
        cell.updateUI();
    });
}

// Each row pairs one fan with the same selected fan set, so the table shows a single set across
// the fans.
void KRFanControlSettingViewController::reloadSpeedTable() {
    const auto& fans = viewModel_->fanSensors();
    const auto listener = delegateHandle_.as<KRFanSetDetailCellDelegate>(this);
    fanControlTableView_->reloadData(int(fans.size()), [&](int row, KRTableRowView& rowView) {
        auto& cell = KRCellTableView::cellIn<KRFanSetDetailCellView>(rowView);
        cell.setFanSet(viewModel_->selectedFanSet());
        cell.setSensor(fans.at(row));
        cell.setDelegate(listener);
        cell.updateUI();
    });
}

// The count and the mode decide whether a row may offer its remove button, so a change in the
// number of conditions has to reach every row and not just the new one.
void KRFanControlSettingViewController::reloadConditionsTable() {
    const auto& conditions = viewModel_->fanConditions();
    const unsigned mode = viewModel_->controlMode();
    const auto listener = delegateHandle_.as<KRFanConditionCellDelegate>(this);
    autoBoostConditionsTableView_->reloadData(
        int(conditions.size()), [&](int row, KRTableRowView& rowView) {
            auto& cell = KRCellTableView::cellIn<KRFanConditionCellView>(rowView);
            // Counted from 0; the cell turns it into the number in its title.
            cell.setIndex(row);
            cell.setControlMode(mode);
            cell.setFanConditionsCount(conditions.size());
            cell.setFanCondition(conditions.at(row));
            cell.setDelegate(listener);
            cell.updateUI();
        });
}

// Null before the model is made and while no condition is selected. Callers take null to mean an
// empty, disabled form or input to ignore.
std::shared_ptr<KRFanConditionEntity> KRFanControlSettingViewController::selectedCondition() const {
    return viewModel_ ? viewModel_->selectedFanCondition() : nullptr;
}

// Translates a condition's sensor key into a pop-up item. Item 0 stands for any sensor and item 1
// is the separator, so the sensors begin at item 2, which kFirstSensorItemIndex has to match; the
// sensor at position 3 is then item 5.
int KRFanControlSettingViewController::sensorItemIndex(
    const KRFanConditionEntity* condition,
    const QList<std::shared_ptr<KRSensorEntity>>& tempSensors) {
    if (!condition || condition->sensorKey() == KRFanConditionEntity::kAnySensorKey) {
        return 0;
    }
    for (qsizetype i = 0; i < tempSensors.size(); ++i) {
        if (tempSensors.at(i)->key() == condition->sensorKey()) {
            return int(i) + kFirstSensorItemIndex;
        }
    }
    // A key that none of the listed sensors has is shown as "any", but the condition keeps its key
    // until the user picks an item.
    return 0;
}

// Rebuilds the whole form from the selected condition. Each pop-up is cleared, filled and only
// then given its index, as clearing drops the old one. Nothing is written back meanwhile, because
// the pop-ups are connected through activated().
void KRFanControlSettingViewController::updateCurrentFanConditionUI() {
    const auto condition = selectedCondition();
    const auto& tempSensors = viewModel_->tempSensors();
    const auto& fanSets = viewModel_->fanSets();

    QComboBox* sensorPopUp = autoBoostSensorPopUpButton_;
    sensorPopUp->clear();
    sensorPopUp->addItem(KRLocalized::string(QStringLiteral("sensor-any-title")));
    // At this point count() is 1, so the separator becomes item 1 and takes up an index of its
    // own.
    sensorPopUp->insertSeparator(sensorPopUp->count());
    for (const auto& sensor : tempSensors) {
        sensorPopUp->addItem(
            QStringLiteral("%1 (%2)").arg(orMissing(sensor->name()), orMissing(sensor->key())));
    }
    sensorPopUp->setCurrentIndex(sensorItemIndex(condition.get(), tempSensors));

    updateCurrentFanConditionThresholdUI();

    fillPopUp(autoBoostBatteryStatePopUpButton_, kBatteryStateKeys);
    autoBoostBatteryStatePopUpButton_->setCurrentIndex(condition ? condition->batteryState() : 0);

    autoBoostFanSetPopUpButton_->clear();
    for (const auto& fanSet : fanSets) {
        autoBoostFanSetPopUpButton_->addItem(orMissing(fanSet->name()));
    }
    const int fanSetRow = condition ? rowOf(fanSets, condition->fanSet()) : -1;
    // rowOf gives -1 without a condition or for a set that is not listed; the pop-up then shows
    // its first item and the condition is left untouched.
    autoBoostFanSetPopUpButton_->setCurrentIndex(std::max(fanSetRow, 0));

    fillPopUp(autoBoostExternalDisplayPopUpButton_, kExternalDisplayKeys);
    autoBoostExternalDisplayPopUpButton_->setCurrentIndex(
        condition && condition->externalDisplayConnected() ? 1 : 0);

    // Without a condition there is nothing to write to, so the pop-ups are disabled. The threshold
    // field is handled in updateCurrentFanConditionThresholdUI.
    for (QWidget* control : {static_cast<QWidget*>(autoBoostSensorPopUpButton_),
                             static_cast<QWidget*>(autoBoostBatteryStatePopUpButton_),
                             static_cast<QWidget*>(autoBoostFanSetPopUpButton_),
                             static_cast<QWidget*>(autoBoostExternalDisplayPopUpButton_)}) {
        control->setEnabled(condition != nullptr);
    }
}

// For display only: a threshold of 85.7 appears as 85 with the unit, while the condition keeps the
// fraction.
QString KRFanControlSettingViewController::thresholdText(double threshold) {
    return QStringLiteral("%1 %2")
        .arg(KRValueConverter::truncatedInt32(threshold))
        .arg(KRValueConverter::unitStringFromCategoryType(kTemperatureCategory, false));
}

// Reads what was typed without insisting on a clean number, so a unit left behind it does no harm:
// "72.5 °C" gives 72.5, "1e3" gives 1000 and "abc" gives 0. The decimal sign is a point, so "72,5"
// is read as 72. An empty result means the input is refused, as for "inf" or "3000000000", which
// is above the 32-bit maximum of 2147483647.
std::optional<double> KRFanControlSettingViewController::typedThreshold(const QString& text) {
    static const QRegularExpression nonFinite(QStringLiteral("^\\s*[+-]?(inf|nan)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The leading number, with its fraction and exponent; 0 when the text starts with none.
    static const QRegularExpression leadingNumber(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    // Tested first, because the number pattern does not match "inf" or "nan" and they would
    // otherwise end up as 0.
    if (nonFinite.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = leadingNumber.match(text);
    if (!match.hasMatch()) {
        return 0.0;
    }
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // A number the syntax allows but a double cannot hold is out of range too.
    if (!ok || !std::isfinite(value) || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return value;
}

void KRFanControlSettingViewController::updateCurrentFanConditionThresholdUI() {
    const auto condition = selectedCondition();
    // QLineEdit clears its modified mark on setText, so text put here by code is never mistaken
    // for something the user typed.
    autoBoostThresholdValueField_->setText(thresholdText(condition ? condition->threshold() : 0));
    autoBoostThresholdValueField_->setEnabled(condition != nullptr);
}

// Swaps the text with its unit for the bare whole number while the field is edited. A threshold of
// 85.7 shows as 85, and since setText leaves the field unmodified, leaving it without typing keeps
// 85.7.
void KRFanControlSettingViewController::textFieldDidBecomeFirstResponder(KRTextField*) {
    const auto condition = selectedCondition();
    autoBoostThresholdValueField_->setText(
        QString::number(KRValueConverter::truncatedInt32(condition ? condition->threshold() : 0)));
}

void KRFanControlSettingViewController::controlTextDidEndEditing() {
    // Return and the loss of focus both end editing; only what the user typed is stored, so the
    // whole degrees shown for editing never replace a fraction.
    if (autoBoostThresholdValueField_->isModified()) {
        // Cleared before storing, so a second end of the same edit only redraws the field.
        autoBoostThresholdValueField_->setModified(false);
        const auto condition = selectedCondition();
        const auto typed = typedThreshold(autoBoostThresholdValueField_->text());
        if (condition && typed) {
            condition->setThreshold(*typed);
        }
    }
    // Runs in every case: it puts the unit back after an accepted number and restores the stored
    // threshold after a refused one.
    updateCurrentFanConditionThresholdUI();
}

void KRFanControlSettingViewController::thresholdFieldReturnPressed() {
    controlTextDidEndEditing();
    // Losing the focus may end editing once more, which finds nothing modified and only redraws.
    autoBoostThresholdValueField_->clearFocus();
}

void KRFanControlSettingViewController::autoBoostSensorPopUpButtonTapped(int index) {
    const auto condition = selectedCondition();
    if (!condition) {
        return;
    }
    const auto& tempSensors = viewModel_->tempSensors();
    // Reverses sensorItemIndex: item 0 stores the key for any sensor and item 2 the first sensor's
    // key. The separator, item 1, comes out as -1 and fails the range check, so it changes
    // nothing.
    if (index == 0) {
        condition->setSensorKey(KRFanConditionEntity::kAnySensorKey);
    } else if (const int sensor = index - kFirstSensorItemIndex;
               sensor >= 0 && sensor < tempSensors.size()) {
        condition->setSensorKey(tempSensors.at(sensor)->key());
    }
}

void KRFanControlSettingViewController::autoBoostBatteryStatePopUpButtonTapped(int index) {
    if (const auto condition = selectedCondition()) {
        // The index is stored unchanged as the state, which ties this line to the order of
        // kBatteryStateKeys.
        condition->setBatteryState(qint16(index));
    }
}

void KRFanControlSettingViewController::autoBoostFanSetPopUpButtonTapped(int index) {
    const auto condition = selectedCondition();
    const auto& fanSets = viewModel_->fanSets();
    // The items were added in the order of the model's sets, so the index picks the same set in
    // both lists; one outside the list is ignored.
    if (condition && index >= 0 && index < fanSets.size()) {
        condition->setFanSet(fanSets.at(index));
    }
}

void KRFanControlSettingViewController::autoBoostExternalDisplayPopUpButtonTapped(int index) {
    if (const auto condition = selectedCondition()) {
        condition->setExternalDisplayConnected(index == 1);
    }
}

void KRFanControlSettingViewController::fanSetTableViewSelected() {
    // The table gives -1 when no row is selected, and that is passed on as it is.
    viewModel_->selectFanSetAtIndex(fanSetsTableView_->selectedRow());
}

void KRFanControlSettingViewController::fanControlTableViewSelected() {
    viewModel_->selectFanSensorAtIndex(fanControlTableView_->selectedRow());
}

void KRFanControlSettingViewController::fanConditionsTableViewSelected() {
    viewModel_->selectFanConditionAtIndex(autoBoostConditionsTableView_->selectedRow());
}

void KRFanControlSettingViewController::addFanSetButtonTapped() {
    // Pending text is stored before the list changes: the threshold goes to whichever condition is
    // selected at that moment, and redrawing the rows could discard a half-typed set name.
    endEditing();
    viewModel_->addNewFanSet();
    KRAnalyticsHelper::logEvent(QStringLiteral("[FanControl] Tap Add Fan Set"));
}

void KRFanControlSettingViewController::addFanConditionButtonTapped() {
    endEditing();
    viewModel_->addNewFanCondition();
    KRAnalyticsHelper::logEvent(QStringLiteral("[FanControl] Tap Add Fan Condition"));
}

void KRFanControlSettingViewController::fanManualUtil25ButtonTapped() {
    handleChangeFanSpeedViaButtonWithPercent(KRFanManualUtilBox::kSpeedFractions[0]);
}

void KRFanControlSettingViewController::fanManualUtil50ButtonTapped() {
    handleChangeFanSpeedViaButtonWithPercent(KRFanManualUtilBox::kSpeedFractions[1]);
}

void KRFanControlSettingViewController::fanManualUtil75ButtonTapped() {
    handleChangeFanSpeedViaButtonWithPercent(KRFanManualUtilBox::kSpeedFractions[2]);
}

void KRFanControlSettingViewController::fanManualUtil100ButtonTapped() {
    handleChangeFanSpeedViaButtonWithPercent(KRFanManualUtilBox::kSpeedFractions[3]);
}

// Takes a fraction, like the entries of kSpeedFractions, despite the name. It is applied to the
// selected fan set, so the buttons need no set of their own.
void KRFanControlSettingViewController::handleChangeFanSpeedViaButtonWithPercent(double fraction) {
    viewModel_->updateSelectedFanSetWithSpeedPercent(fraction);
}

void KRFanControlSettingViewController::fanManualUtilLinkButtonTapped() {
    // The button's new state is stored first, then updateLinkButton draws the button from the
    // stored setting, so the two cannot drift apart.
    viewModel_->setManualLinkEnabled(fanManualUtilLinkButton()->isChecked());
    updateLinkButton();
}

void KRFanControlSettingViewController::autoBoostNotiSwitchValueChanged() {
    viewModel_->setAutoBoostNotificationEnabled(autoBoostNotiSwitch_->isChecked());
}

void KRFanControlSettingViewController::fanSetDetailCellViewDidChangeSpeed(
    qint64 speed, const std::shared_ptr<KRSensorEntity>& fan, bool) {
    // The fan is selected first because the speed update below is not told which fan it is for and
    // works from the selection. A null fan gives row -1 and a fraction of 0.
    viewModel_->selectFanSensorAtIndex(rowOf(viewModel_->fanSensors(), fan));
    viewModel_->updateSelectedFanSetWithSpeedPercent(
        fan ? KRFanSpeed::fractionForSpeed(double(speed), *fan) : 0);
}

void KRFanControlSettingViewController::fanSetCellViewShouldChangeName(
    const QString& name, const std::shared_ptr<KRFanSetEntity>& fanSet) {
    // The row the user edited, which need not be the selected one.
    viewModel_->changeFanSetName(fanSet, name);
    // The form's fan set pop-up lists the sets by name and has to show the new one.
    updateCurrentFanConditionUI();
}

void KRFanControlSettingViewController::fanSetCellViewShouldRemoveFanSet(
    const std::shared_ptr<KRFanSetEntity>& fanSet) {
    // The remove buttons take no focus: what is being typed is stored before the rows are
    // drawn again. The set is held first, as the cell that names it may be redrawn meanwhile.
    const auto removed = fanSet;
    endEditing();
    viewModel_->removeFanSet(removed);
}

void KRFanControlSettingViewController::fanConditionCellViewShouldRemoveFanCondition(
    const std::shared_ptr<KRFanConditionEntity>& condition) {
    // The argument may refer to the cell's own pointer, which a redraw during endEditing can
    // replace. The copy keeps the condition alive and makes sure the right one is removed.
    const auto removed = condition;
    endEditing();
    viewModel_->removeFanCondition(removed);
}

// Stores whatever is still being typed: first the threshold, then the name in each fan set row,
// and only then is the focus dropped. Buttons that change the lists or save call it first, since
// clicking them need not end editing by itself.
void KRFanControlSettingViewController::endEditing() {
    controlTextDidEndEditing();
    for (int row = 0; row < fanSetsTableView_->numberOfRows(); ++row) {
        if (auto* cell = fanSetsTableView_->cellForRow<KRFanSetCellView>(row)) {
            cell->nameTextFieldDidEndEditing();
        }
    }
    if (QWidget* focused = focusWidget()) {
        // The text has just been stored, so the focused widget's signals are held back while it
        // loses the focus; otherwise its end-of-editing signal would run the same steps again.
        const QSignalBlocker blocker(focused);
        focused->clearFocus();
    }
}

void KRFanControlSettingViewController::saveButtonTapped() {
    endEditing();
    QPointer<KRFanControlSettingViewController> self(this);
    viewModel_->saveChangesWithCompletionHandler([self](bool success,
                                                        const std::optional<KRError>& error) {
        // The sheet may have been destroyed by the time saving finishes, and then there is no one
        // left to tell.
        if (!self) {
            return;
        }
        // On failure the sheet stays open with the edits in place, so the user can try again or
        // cancel. Without an error object the alert's text is empty.
        if (!success) {
            KRModalAlert::run(self, {KRModalAlert::Style::Warning,
                                     error ? error->localizedDescription() : QString(), QString()});
            return;
        }
        // The delegate hears of the save while the sheet is still up; dismissal is the last step.
        if (const auto listener = self->delegate()) {
            listener->fanControlSettingViewControllerDidSaveData(self);
        }
        KRSheet::dismiss(*self);
    });
}

void KRFanControlSettingViewController::cancelButtonTapped() {
    // What is still being typed goes with the rest.
    if (QWidget* focused = focusWidget()) {
        // Without the blocker, clearing the focus could emit editingFinished, and the threshold
        // the user meant to abandon would be written to the condition. For the same reason
        // endEditing is not called here.
        const QSignalBlocker blocker(focused);
        focused->clearFocus();
    }
    // The reset comes before the delegate call, so a delegate that reads the data again does not
    // find the abandoned edits.
    viewModel_->resetChanges();
    if (const auto listener = delegate()) {
        listener->fanControlSettingViewControllerDidCancel(this);
    }
    KRSheet::dismiss(*this);
}
