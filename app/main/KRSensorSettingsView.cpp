/*
 * Fills the pane's rows from the view models and sends the user's choices back to them. A change
 * in the sensors, categories, settings or main sensor refreshes the main sensor pop-up, while each
 * row's completion writes to the sensor or fan view model. The pop-up reports only an index, so
 * the list it was filled from is kept and the index is looked up there. setupUI creates the view
 * models that localizeUI, updateUI and menuViewModel dereference, so it has to run before them.
 */
#include "app/main/KRSensorSettingsView.h"

#include "app/main/KRSettingsSection.h"
#include "app/screens/KRFanViewModel.h"
#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorEntity.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QVBoxLayout>

namespace {

// The processor family bit of Intel machines.
constexpr std::uint64_t kIntelPlatform = 1;

QString orMissing(const QString& text) {
    return text.isEmpty() ? QStringLiteral("--") : text;
}

} // namespace

// Initialised for its side effect, which registers loadNib as the builder of this class's widgets.
const bool KRSensorSettingsView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRSensorSettingsView>(
        QStringLiteral("KRSensorSettingsView"), &KRSensorSettingsView::loadNib);

KRSensorSettingsView::KRSensorSettingsView(KRConstructionKey key) : KRMenuSettingsView(key) {}

KRSensorSettingsView::~KRSensorSettingsView() = default;

// The rows appear in the order they are added here, and the final stretch takes the spare height
// so that they stay at the top. The root has no parent yet and goes to the caller, while the owner
// keeps guarded pointers to the rows.
QWidget* KRSensorSettingsView::loadNib(KRSensorSettingsView& owner) {
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(14);
    addMenuBarSection(owner, column);
    const KRSectionBox::Parts rows = KRSettingsSection::add(column);
    owner.moduleSettingsField_ = rows.titleField;
    owner.mainSensorView_ = KRSettingsSection::addRow<KRPopUpSettingItemView>(rows);
    owner.showUnknownSensorsView_ = KRSettingsSection::addRow<KRSwitchSettingItemView>(rows);
    owner.showHIDSensorsView_ = KRSettingsSection::addRow<KRSwitchSettingItemView>(rows);
    owner.showComputedSensorsView_ = KRSettingsSection::addRow<KRSwitchSettingItemView>(rows);
    owner.fanValueView_ = KRSettingsSection::addRow<KRPopUpSettingItemView>(rows);
    column->addStretch(1);
    return root;
}

// Dereferences a pointer that is null until setupUI has assigned it.
KRMenuViewModel& KRSensorSettingsView::menuViewModel() const {
    return *sensorMenuViewModel_;
}

QString KRSensorSettingsView::editDropdownEvent() const {
    return QStringLiteral("[Settings] Tap Edit Sensor Dropdown");
}

void KRSensorSettingsView::setupUI() {
    sensorViewModel_ = KRSensorViewModel::create();
    fanViewModel_ = KRFanViewModel::create();
    sensorMenuViewModel_ = KRSensorMenuViewModel::create();
    // Comes after the three view models are created, since menuViewModel() needs its model to
    // exist.
    setupMenuUI();
    // The callbacks hold a guarded pointer instead of this: it turns null when the view is
    // destroyed, so a view model that outlives the pane calls into nothing.
    QPointer<KRSensorSettingsView> self(this);
    // The main sensor's list follows the sensors and the settings that choose which are shown.
    const auto refresh = [self](const auto&) {
        if (self) {
            self->updateMainSensorView(false);
        }
    };
    sensorViewModel_->sensorsBinding().bind(refresh);
    sensorViewModel_->categoriesBinding().bind(refresh);
    sensorViewModel_->settingsBinding().bind(refresh);
    sensorViewModel_->mainSensorBinding().bind(refresh);
    mainSensorView_->setCompletion([self](qint64 index) {
        if (self) {
            self->mainSensorChosen(index);
        }
    });
    showUnknownSensorsView_->setCompletion([self](bool value) {
        if (self) {
            self->sensorViewModel_->setShowUnknownSensors(value);
        }
    });
    showHIDSensorsView_->setCompletion([self](bool value) {
        if (self) {
            self->sensorViewModel_->setShowHIDSensors(value);
        }
    });
    showComputedSensorsView_->setCompletion([self](bool value) {
        if (self) {
            self->sensorViewModel_->setShowComputedSensors(value);
        }
    });
    fanValueView_->setCompletion([self](qint64 index) {
        // The range is checked before the cast, because an index of -1 would become 4294967295 as
        // a 32-bit unsigned value.
        if (self && index >= 0 && index <= KRSensorDataStore::FanValuePercent) {
            self->fanViewModel_->setFanValueType(unsigned(index));
        }
    });
}

void KRSensorSettingsView::localizeUI() {
    localizeMenuUI();
    mainSensorView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-main-sensor-field")));
    showUnknownSensorsView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-show-unknown-sensors-button")));
    showHIDSensorsView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-show-hid-sensors-button")));
    showComputedSensorsView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-show-computed-sensors-button")));
    fanValueView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-fan-value-type-field")));
    // A title's position is the value stored as the fan value type, so reordering these titles
    // would change what a choice means.
    fanValueView_->setValues(
        {KRLocalized::string(QStringLiteral("settings-screen-fan-value-rpm-title")),
         KRLocalized::string(QStringLiteral("settings-screen-fan-value-percent-title"))});
    fanValueView_->setSelectedIndex(fanViewModel_->fanValueType());
}

// Null sensors get a title too, "-- (--)", so that a title's position is also its sensor's index
// in the list.
QStringList
KRSensorSettingsView::mainSensorTitles(const QList<std::shared_ptr<KRSensorEntity>>& sensors) {
    QStringList titles;
    for (const auto& sensor : sensors) {
        // Both values go into one arg call, which replaces the markers in a single pass; with
        // chained calls, a "%2" inside a sensor's name would be replaced as well.
        titles.append(QStringLiteral("%1 (%2)").arg(orMissing(sensor ? sensor->name() : QString()),
                                                    orMissing(sensor ? sensor->key() : QString())));
    }
    return titles;
}

void KRSensorSettingsView::updateMainSensorView(bool force) {
    const auto sensors = sensorViewModel_->tempSensors();
    const QStringList titles = mainSensorTitles(sensors);
    // Stored even when the titles are unchanged, because the list may hold new sensor objects
    // under the same names and keys, and a later choice has to pick from the current ones.
    mainSensorChoices_ = sensors;
    // Every sample refreshes the sensors: the open pop-up is rebuilt only when its list changed.
    if (force || titles != mainSensorTitles_) {
        mainSensorTitles_ = titles;
        mainSensorView_->setValues(titles);
    }
    // Entry 0 stays selected when there is no main sensor or the list lacks it. Sensors are
    // matched by key and not by pointer, so a replaced object is still found: with keys A, B, C
    // and main sensor B, the result is 1.
    qint64 selected = 0;
    const auto& main = sensorViewModel_->mainSensor();
    for (qsizetype i = 0; main && i < sensors.size(); ++i) {
        if (sensors.at(i) && sensors.at(i)->key() == main->key()) {
            selected = i;
            break;
        }
    }
    mainSensorView_->setSelectedIndex(selected);
}

void KRSensorSettingsView::mainSensorChosen(qint64 index) {
    // The index is one of the list as offered; one it no longer has changes nothing.
    if (index < 0 || index >= mainSensorChoices_.size() || !mainSensorChoices_.at(index)) {
        return;
    }
    // A copy: the choice's binding fires at once and refreshes the list it came from.
    const std::shared_ptr<KRSensorEntity> sensor = mainSensorChoices_.at(index);
    sensorViewModel_->setMainSensor(sensor);
}

void KRSensorSettingsView::updateUI() {
    updateMenuUI();
    // Forced, so the pop-up gets its values again even if the titles match the last ones.
    updateMainSensorView(true);
    showUnknownSensorsView_->setValue(sensorViewModel_->showUnknownSensors());
    showHIDSensorsView_->setValue(sensorViewModel_->showHIDSensors());
    const auto cpu = KRSystemDevice::device().cpuInfo();
    // The row is hidden only when the processor is known to be Intel; without processor
    // information it stays visible.
    showHIDSensorsView_->setHidden(cpu && cpu->platform == kIntelPlatform);
    showComputedSensorsView_->setValue(sensorViewModel_->showComputedSensors());
    fanValueView_->setSelectedIndex(fanViewModel_->fanValueType());
    updateMenuBarView();
}
