/*
 * Builds the file logging screen and keeps its widgets, its sensor outline and the stored settings
 * in step. The constructor makes and connects the widgets; viewDidLoad then creates the two view
 * models, binds them and sets looks and texts, so the click handlers and reloadData need it to
 * have run. A click goes through a handler to a KRLogViewModel setter, whose binding calls back to
 * refresh the widgets. shown_ is the snapshot of categories and sensors the outline was last built
 * from: reloadData compares it with the current state, rebuilds the rows only on a difference and
 * then refreshes the check boxes.
 */
#include "app/main/KRLogSettingViewController.h"

#include "app/main/KRLogCategoryEnabledCellView.h"
#include "app/main/KRLogSensorEnabledCellView.h"
#include "app/main/KRLogViewModel.h"
#include "app/screens/KRSectionBox.h"
#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRShadowBox.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"
#include "platform/foundation/KRWorkspace.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRPathControl.h"
#include "platform/ui/KRPushButton.h"
#include "platform/ui/KRSegmentedControl.h"
#include "platform/ui/KRToggleSwitch.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>

namespace {

// A segment's index is stored as the reset mode and a mode is shown as the segment of that index,
// so this screen writes modes 0 to 2.
constexpr int kResetModeCount = 3;
constexpr int kEnabledColumnWidth = 90;
// Room for a check box with a little air above and below.
constexpr int kRowHeight = 24;
const QString kCategoryEnabledCellId = QStringLiteral("categoryEnabledCell");
const QString kSensorEnabledCellId = QStringLiteral("sensorEnabledCell");

// Indexed by reset mode, so the order must stay that of the modes. localizeUI puts each entry into
// the keys of that segment's title and tool tip.
const char* const kResetModeKeys[kResetModeCount] = {"never", "on-app-startup", "every-day"};

// Runs during static initialization. The two names are inline statics defined earlier in this
// translation unit, in the class, so they are already constructed here.
const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRLogSettingViewController::storyboardName, KRLogSettingViewController::storyboardIdentifier,
    [] { return KRTwoPhase::make<KRLogSettingViewController>(); });

QString text(const char* key) {
    return KRLocalized::string(QString::fromLatin1(key));
}

// Used for both columns. The check-box column gets an item without text because a cell widget can
// only be attached to a valid index.
QStandardItem* titleItem(const QString& title = QString()) {
    auto* item = new QStandardItem(title);
    item->setEditable(false);
    item->setSizeHint(QSize(-1, kRowHeight));
    return item;
}

QStringList keysOf(const QList<std::shared_ptr<KRSensorEntity>>& sensors) {
    QStringList keys;
    for (const auto& sensor : sensors) {
        keys.append(sensor->key());
    }
    return keys;
}

} // namespace

// Leaves the screen without texts, rows or view models; those come in viewDidLoad. The model
// already has its two columns here, which setupUI relies on when it addresses header sections 0
// and 1.
KRLogSettingViewController::KRLogSettingViewController(KRConstructionKey key,
                                                       Environment environment)
    : KRViewController(key), environment_(std::move(environment)),
      model_(new QStandardItemModel(0, 2, this)) {
    // Unset functions are filled in once, so the button handlers can call all three without
    // testing them.
    if (!environment_.chooseFolder) {
        environment_.chooseFolder = [](QWidget* parent, const QString& folder) {
            // Returns a null string when the user cancels, which chooseFolderButtonTapped takes as
            // "change nothing".
            return QFileDialog::getExistingDirectory(parent, QString(), folder,
                                                     QFileDialog::ShowDirsOnly);
        };
    }
    if (!environment_.openFile) {
        environment_.openFile = [](const QString& path) { KRWorkspace::openFile(path); };
    }
    if (!environment_.revealFile) {
        environment_.revealFile = [](const QString& path) {
            KRWorkspace::activateFileViewerSelectingFile(path);
        };
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto* loggingSection = new QWidget(this);
    layout->addWidget(loggingSection);
    const KRSectionBox::Parts logging = KRSectionBox::install(loggingSection);
    fileLoggingSectionField_ = logging.titleField;
    loggingEnabledSwitch_ = new KRToggleSwitch(logging.box);
    logging.titleRow->addWidget(loggingEnabledSwitch_);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    filePathTitleField_ = new QLabel(logging.box);
    resetModeTitleField_ = new QLabel(logging.box);
    for (QLabel* title : {filePathTitleField_.data(), resetModeTitleField_.data()}) {
        title->setFont(KRUIMetrics::systemFont(13));
        title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    pathControl_ = new KRPathControl(logging.box);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    chooseFolderButton_ = new KRPushButton(logging.box);
    openFileButton_ = new KRPushButton(logging.box);
    revealButton_ = new KRPushButton(logging.box);
    for (QPushButton* button :
         {chooseFolderButton_.data(), openFileButton_.data(), revealButton_.data()}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    resetLogFileSegmentedControl_ = new KRSegmentedControl(logging.box);
    resetLogFileSegmentedControl_->setSegmentCount(kResetModeCount);
    grid->addWidget(filePathTitleField_, 0, 0);
    grid->addWidget(pathControl_, 0, 1);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(resetModeTitleField_, 2, 0);
    grid->addWidget(resetLogFileSegmentedControl_, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    logging.content->addLayout(grid);

    auto* sensorsSection = new QWidget(this);
    // The stretch factor gives the outline the height that the logging section leaves over.
    layout->addWidget(sensorsSection, 1);
    const KRSectionBox::Parts sensors = KRSectionBox::install(sensorsSection);
    sensorsSectionField_ = sensors.titleField;
    outlineView_ = new QTreeView(sensors.box);
    outlineView_->setModel(model_);
    sensors.content->addWidget(outlineView_, 1);

    // These are click signals, while the bindings set the same switch and segments from the model.
    // A signal that also fired on such programmatic changes would send every model change back
    // into the setters.
    connect(loggingEnabledSwitch_, &KRToggleSwitch::clicked, this,
            &KRLogSettingViewController::loggingEnabledSwitchValueChanged);
    connect(chooseFolderButton_, &QPushButton::clicked, this,
            &KRLogSettingViewController::chooseFolderButtonTapped);
    connect(openFileButton_, &QPushButton::clicked, this,
            &KRLogSettingViewController::openButtonTapped);
    connect(revealButton_, &QPushButton::clicked, this,
            &KRLogSettingViewController::revealInFinderButtonTapped);
    connect(resetLogFileSegmentedControl_, &KRSegmentedControl::segmentClicked, this,
            &KRLogSettingViewController::resetLogFileSegmentedControlValueChanged);
}

KRLogSettingViewController::~KRLogSettingViewController() = default;

// The order matters: configureBinding dereferences both view models, and its callbacks already
// reach reloadData, which needs the two of them together. Neither setupUI nor localizeUI fills the
// outline.
void KRLogSettingViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    sensorViewModel_ = KRSensorViewModel::create();
    logViewModel_ = std::make_unique<KRLogViewModel>();
    configureBinding();
    setupUI();
    localizeUI();
}

// Must come after viewDidLoad, since logViewModel_ is null until then. The returned path is not
// needed here: a changed one reaches the path control through its binding.
void KRLogSettingViewController::viewWillAppear() {
    // The helper may have moved on to another day's file meanwhile.
    logViewModel_->reloadFileLoggingPath();
    KRAnalyticsHelper::logEvent(kScreenViewEvent);
}

void KRLogSettingViewController::configureBinding() {
    // The callbacks hold a guarded pointer instead of this, because the sensor view model is
    // shared and may outlive the screen. Once the screen is gone they do nothing.
    QPointer<KRLogSettingViewController> self(this);
    logViewModel_->fileLoggingEnabledBinding().bindAndFire([self](bool enabled) {
        if (!self) {
            return;
        }
        // While logging is off, the folder and the reset mode cannot be changed, but opening and
        // revealing the file stay possible. The reload passes the new state on to the check-box
        // cells.
        self->loggingEnabledSwitch_->setChecked(enabled);
        self->chooseFolderButton_->setEnabled(enabled);
        self->resetLogFileSegmentedControl_->setEnabled(enabled);
        self->reloadData();
    });
    logViewModel_->fileLoggingResetModeBinding().bindAndFire([self](quint32 mode) {
        if (self) {
            self->resetLogFileSegmentedControl_->setSelectedSegment(static_cast<int>(mode));
        }
    });
    logViewModel_->fileLoggingPathBinding().bindAndFire([self](const QString& path) {
        if (self) {
            self->pathControl_->setURL(QUrl::fromLocalFile(path));
        }
    });
    // The list passed in is ignored: updateEnabledCells reads it from the view model, which
    // assigns its own copy before it fires the binding.
    logViewModel_->fileLoggingSensorKeysBinding().bindAndFire([self](const QStringList&) {
        if (self) {
            self->reloadData();
        }
    });
    // A rebuilt data set, or sensors shown or hidden by the sensor settings.
    sensorViewModel_->categoriesBinding().bind([self](const auto&) {
        if (self) {
            self->reloadData();
        }
    });
    sensorViewModel_->settingsBinding().bind([self](bool) {
        if (self) {
            self->reloadData();
        }
    });
}

void KRLogSettingViewController::setupUI() {
    outlineView_->setFrameShape(QFrame::NoFrame);
    outlineView_->setSelectionMode(QAbstractItemView::NoSelection);
    outlineView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outlineView_->setFocusPolicy(Qt::NoFocus);
    // Lets the view take one row's height for all of them, which holds only as long as category
    // and sensor rows are equally high.
    outlineView_->setUniformRowHeights(true);
    // A clear background: the box shows through; the cells keep the palette of their controls.
    outlineView_->setAutoFillBackground(false);
    outlineView_->viewport()->setAutoFillBackground(false);
    QHeaderView* header = outlineView_->header();
    // A tree view stretches its last section by default, which would override the fixed width of
    // the check-box column.
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, kEnabledColumnWidth);
    // Kept under a role of its own, so the header text that localizeUI sets for the same column
    // does not replace it.
    model_->setHeaderData(0, Qt::Horizontal, kSensorColumnIdentifier, Qt::UserRole);
    outlineView_->expandAll();
}

// Sets nothing but texts, so it can be called again at any time after construction. For segment 1
// the keys are "file-logging-screen-reset-mode-on-app-startup-title" and the same stem with
// "-tool-tip".
void KRLogSettingViewController::localizeUI() {
    fileLoggingSectionField_->setText(text("file-logging-screen-file-logging-section-field"));
    sensorsSectionField_->setText(text("file-logging-screen-sensors-section-field"));
    filePathTitleField_->setText(text("file-logging-screen-file-path-title-field"));
    resetModeTitleField_->setText(text("file-logging-screen-reset-mode-title-field"));
    for (int segment = 0; segment < kResetModeCount; ++segment) {
        const QString stem =
            QStringLiteral("file-logging-screen-reset-mode-%1").arg(kResetModeKeys[segment]);
        resetLogFileSegmentedControl_->setLabel(
            KRLocalized::string(stem + QStringLiteral("-title")), segment);
        resetLogFileSegmentedControl_->setToolTipForSegment(
            KRLocalized::string(stem + QStringLiteral("-tool-tip")), segment);
    }
    openFileButton_->setText(text("file-logging-screen-open-file-button"));
    revealButton_->setText(text("file-logging-screen-reveal-button"));
    chooseFolderButton_->setText(text("file-logging-screen-choose-folder-button"));
    model_->setHeaderData(0, Qt::Horizontal, text("file-logging-screen-sensors-header"));
    model_->setHeaderData(1, Qt::Horizontal, text("file-logging-screen-enable-logging-header"));
}

void KRLogSettingViewController::updateUI() {
    reloadData();
}

// Takes a fresh snapshot in the order of the sensor view model. A category whose filterSensors()
// is empty is kept and becomes a row without children.
QList<KRLogSettingViewController::Shown> KRLogSettingViewController::shownCategories() const {
    QList<Shown> shown;
    for (const auto& category : sensorViewModel_->categories()) {
        shown.append({category, category->filterSensors()});
    }
    return shown;
}

// Entities are compared by pointer, so a data set with recreated entities counts as different even
// if its names are the same; lists of different length differ too. Keeping equal rows matters
// during a click: storing the keys leads back here while the clicked cell is still calling its
// delegate, and a rebuild would replace that very cell.
void KRLogSettingViewController::reloadData() {
    QList<Shown> shown = shownCategories();
    const bool sameRows = std::equal(shown.begin(), shown.end(), shown_.begin(), shown_.end(),
                                     [](const Shown& a, const Shown& b) {
                                         return a.category == b.category && a.sensors == b.sensors;
                                     });
    if (!sameRows) {
        rebuildRows(shown);
    }
    updateEnabledCells();
}

// Replaces all rows and their cells. The new cells have no check state yet, so updateEnabledCells
// must follow, as it does in reloadData.
void KRLogSettingViewController::rebuildRows(const QList<Shown>& shown) {
    // What the user folded stays folded.
    QSet<QString> collapsed;
    // Has to run before the rows are removed and shown_ is replaced, since it matches the old rows
    // with the old snapshot. Folding is remembered by category name and so survives recreated
    // entities. On the first build shown_ is empty, nothing counts as folded and every category
    // opens.
    for (int row = 0; row < shown_.size() && row < model_->rowCount(); ++row) {
        if (!outlineView_->isExpanded(model_->index(row, 0))) {
            collapsed.insert(shown_.at(row).category->name());
        }
    }
    model_->removeRows(0, model_->rowCount());
    shown_ = shown;
    for (const Shown& entry : shown_) {
        // The sensors are added to the category item first, so the whole branch enters the model
        // in one insertion.
        QStandardItem* categoryItem = titleItem(entry.category->name());
        for (const auto& sensor : entry.sensors) {
            categoryItem->appendRow({titleItem(sensor->name()), titleItem()});
        }
        model_->appendRow({categoryItem, titleItem()});
    }
    const auto delegate = delegateHandle_.as<KRLogCategoryEnabledCellViewDelegate>(this);
    const auto sensorDelegate = delegateHandle_.as<KRLogSensorEnabledCellViewDelegate>(this);
    // A second pass, because a widget can only be set for an index that is already in the model.
    // release() gives up ownership of each cell, and setIndexWidget makes the view its owner.
    for (int row = 0; row < shown_.size(); ++row) {
        auto* cell = KRTwoPhase::make<KRLogCategoryEnabledCellView>().release();
        cell->setObjectName(kCategoryEnabledCellId);
        cell->setCategory(shown_.at(row).category);
        cell->setDelegate(delegate);
        outlineView_->setIndexWidget(indexFor(row, -1, 1), cell);
        for (int child = 0; child < shown_.at(row).sensors.size(); ++child) {
            auto* sensorCell = KRTwoPhase::make<KRLogSensorEnabledCellView>().release();
            sensorCell->setObjectName(kSensorEnabledCellId);
            sensorCell->setSensor(shown_.at(row).sensors.at(child));
            sensorCell->setDelegate(sensorDelegate);
            outlineView_->setIndexWidget(indexFor(row, child, 1), sensorCell);
        }
        outlineView_->setExpanded(indexFor(row),
                                  !collapsed.contains(shown_.at(row).category->name()));
    }
}

// Brings each cell in line with the view model without touching the rows. With sensors A and B
// shown in a category and only A in the keys, A is active while B and the category are not.
void KRLogSettingViewController::updateEnabledCells() {
    const bool enabled = logViewModel_->fileLoggingEnabled();
    const QStringList& keys = logViewModel_->fileLoggingSensorKeys();
    for (int row = 0; row < shown_.size(); ++row) {
        if (auto* cell = enabledCellFor<KRLogCategoryEnabledCellView>(row)) {
            cell->setLoggingEnabled(enabled);
            cell->setIsActive(isCategoryActive(*cell->category(), keys));
            cell->updateUI();
        }
        for (int child = 0; child < shown_.at(row).sensors.size(); ++child) {
            if (auto* cell = enabledCellFor<KRLogSensorEnabledCellView>(row, child)) {
                cell->setLoggingEnabled(enabled);
                cell->setIsActive(keys.contains(cell->sensor()->key()));
                cell->updateUI();
            }
        }
    }
}

// A negative row means the category itself. Sensor rows hang below column 0 of their category,
// whichever column is asked for: indexFor(2, 0, 1) is the check-box index of the first sensor in
// the third category. For a sensor, categoryRow must exist, because an invalid parent stands for
// the root and would yield a top-level index.
QModelIndex KRLogSettingViewController::indexFor(int categoryRow, int row, int column) const {
    if (row < 0) {
        return model_->index(categoryRow, column);
    }
    return model_->index(row, column, model_->index(categoryRow, 0));
}

// Answers from shown_, whose order is that of the model's rows after each rebuild.
std::shared_ptr<KRSensorCategoryEntity> KRLogSettingViewController::categoryForRow(int row) const {
    return row >= 0 && row < shown_.size() ? shown_.at(row).category : nullptr;
}

std::shared_ptr<KRSensorEntity> KRLogSettingViewController::sensorForRow(int categoryRow,
                                                                         int row) const {
    if (categoryRow < 0 || categoryRow >= shown_.size()) {
        return nullptr;
    }
    const auto& sensors = shown_.at(categoryRow).sensors;
    return row >= 0 && row < sensors.size() ? sensors.at(row) : nullptr;
}

QWidget* KRLogSettingViewController::enabledCellFor(int categoryRow, int row) const {
    const QModelIndex index = indexFor(categoryRow, row, 1);
    return index.isValid() ? outlineView_->indexWidget(index) : nullptr;
}

// Asks the category for its current filterSensors(), so a sensor left out there does not keep the
// category from being active.
bool KRLogSettingViewController::isCategoryActive(const KRSensorCategoryEntity& category,
                                                  const QStringList& keys) {
    const auto sensors = category.filterSensors();
    return std::all_of(sensors.begin(), sensors.end(),
                       [&keys](const auto& sensor) { return keys.contains(sensor->key()); });
}

// With keys [a, b] and sensorKeys [b, c], logging gives [a, b, c] and not logging gives [a].
// Existing entries keep their order and none is added twice, so a call that changes nothing
// returns a list equal to keys; storeSensorKeys depends on that, as list comparison heeds order.
QStringList KRLogSettingViewController::keysWithSensors(const QStringList& keys,
                                                        const QStringList& sensorKeys,
                                                        bool logged) {
    QStringList result = keys;
    for (const QString& key : sensorKeys) {
        if (logged && !result.contains(key)) {
            result.append(key);
        } else if (!logged) {
            result.removeAll(key);
        }
    }
    return result;
}

void KRLogSettingViewController::logCategoryEnabledCellCheckButtonTapped(
    KRLogCategoryEnabledCellView* cell, QAbstractButton* button) {
    if (!cell->category()) {
        return;
    }
    // The button already shows its new state. Ticking a partly logged category adds only the
    // missing keys; unticking removes those of its filtered sensors and leaves other keys in the
    // list. A category without sensors yields an unchanged list, so its box is simply drawn as
    // active again.
    storeSensorKeys(keysWithSensors(logViewModel_->fileLoggingSensorKeys(),
                                    keysOf(cell->category()->filterSensors()),
                                    button->isChecked()));
}

void KRLogSettingViewController::logSensorEnabledCellCheckButtonTapped(
    KRLogSensorEnabledCellView* cell, QAbstractButton* button) {
    if (!cell->sensor()) {
        return;
    }
    storeSensorKeys(keysWithSensors(logViewModel_->fileLoggingSensorKeys(), {cell->sensor()->key()},
                                    button->isChecked()));
}

void KRLogSettingViewController::storeSensorKeys(const QStringList& keys) {
    // An unchanged list tells no binding, yet the clicked box has turned itself over: it shows
    // the stored state again.
    if (keys == logViewModel_->fileLoggingSensorKeys()) {
        updateEnabledCells();
        return;
    }
    // No redraw is needed here: the setter fires the key binding, which runs reloadData, so a
    // category's box also follows a click on one of its sensors.
    logViewModel_->setFileLoggingSensorKeys(keys);
}

// The event is logged for switching off as well as on. The other controls follow through the
// binding.
void KRLogSettingViewController::loggingEnabledSwitchValueChanged() {
    logViewModel_->setFileLoggingEnabled(loggingEnabledSwitch_->isChecked());
    KRAnalyticsHelper::logEvent(kTapEnableEvent);
}

void KRLogSettingViewController::chooseFolderButtonTapped() {
    // Read again first, so that both the dialog's starting folder and the kept file name come from
    // the stored path.
    const QFileInfo current(logViewModel_->reloadFileLoggingPath());
    const QString folder = environment_.chooseFolder(this, current.absolutePath());
    if (folder.isEmpty()) {
        return;
    }
    // Choosing "/b" while the log is "/a/Kelvara_Log.csv" stores "/b/Kelvara_Log.csv". Only the
    // setting changes; the existing file is not moved.
    logViewModel_->setFileLoggingPath(QDir(folder).filePath(current.fileName()));
}

// Reading the path again also updates the path control if it changed, so the screen shows the file
// that is opened. Whether the file exists is not checked here.
void KRLogSettingViewController::openButtonTapped() {
    environment_.openFile(logViewModel_->reloadFileLoggingPath());
}

void KRLogSettingViewController::revealInFinderButtonTapped() {
    environment_.revealFile(logViewModel_->reloadFileLoggingPath());
}

void KRLogSettingViewController::resetLogFileSegmentedControlValueChanged(int segment) {
    logViewModel_->setFileLoggingResetMode(static_cast<quint32>(segment));
}
