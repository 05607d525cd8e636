/*
 * Shows one drop-down section as a table row and carries the user's switch change back. Setting
 * the item only stores it; updateUI then brings its name, state and movability into the widgets,
 * so it has to follow. In the other direction, a click on the switch writes the new state into the
 * cell's item and passes it to the delegate, which is held weakly.
 */
#include "app/main/KRDropdownSettingCell.h"

#include "core/data/KRColorExtension.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRSymbolImage.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtCore/QHash>
#include <QtWidgets/QHBoxLayout>

namespace {

constexpr int kHandleSize = 16;

QString orMissing(const QString& text) {
    return text.isEmpty() ? QStringLiteral("--") : text;
}

} // namespace

const bool KRDropdownSettingCell::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRDropdownSettingCell>(
        QStringLiteral("KRDropdownSettingCell"), &KRDropdownSettingCell::loadNib);

KRDropdownSettingCell::KRDropdownSettingCell(KRConstructionKey key) : KRTableCellView(key) {}

// The widgets go into the owner's fields, which updateUI uses without a check, so this must have
// run before the first update.
QWidget* KRDropdownSettingCell::loadNib(KRDropdownSettingCell& owner) {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    owner.switchControl_ = new KRToggleSwitch(root);
    owner.nameTextField_ = new QLabel(root);
    owner.nameTextField_->setFont(KRUIMetrics::systemFont(13));
    // By default a QLabel guesses whether its text is rich text; a name with markup characters in
    // it is shown here as it is written.
    owner.nameTextField_->setTextFormat(Qt::PlainText);
    owner.reorganizeImageView_ = new QLabel(root);
    owner.reorganizeImageView_->setFixedSize(kHandleSize, kHandleSize);
    row->addWidget(owner.switchControl_, 0, Qt::AlignVCenter);
    row->addWidget(owner.nameTextField_, 1, Qt::AlignVCenter);
    row->addWidget(owner.reorganizeImageView_, 0, Qt::AlignVCenter);
    connect(owner.switchControl_, &KRToggleSwitch::clicked, &owner,
            &KRDropdownSettingCell::switchControlValueChanged);
    return root;
}

QString KRDropdownSettingCell::nameForItem(const KRDropdownItem& item) {
    const QString& identifier = item.identifier();
    if (identifier == QLatin1String("applications")) {
        return KRLocalized::string(QStringLiteral("settings-screen-menu-dropdown-apps-field"));
    }
    // The fixed sensor sections are settled before the store is asked, so a category of the same
    // name cannot replace their text. Other identifiers are looked up as categories; no store, no
    // such category or an empty name all give "--".
    if (item.sourceType() == KRMenuItemSourceSensor) {
        if (identifier == QLatin1String("main_sensor")) {
            return KRLocalized::string(
                QStringLiteral("settings-screen-menu-dropdown-main-sensor-field"));
        }
        if (identifier == QLatin1String("fan_control")) {
            return KRLocalized::string(
                QStringLiteral("settings-screen-menu-dropdown-fan-control-field"));
        }
        const auto& store = KRDataManager::shared().sensorDataStore();
        const auto category = store ? store->getCategoryWithName(identifier) : nullptr;
        return category ? orMissing(category->localizedName()) : QStringLiteral("--");
    }
    // The table is built once but holds localization keys, not finished texts, so the text is
    // looked up anew on each call. An identifier that is not listed yields a null key and falls
    // back to the item's title: "cpu_uptime" finds its key, while an unlisted section with an
    // empty title shows "--".
    static const QHash<QString, QString> cpuSections = {
        {QStringLiteral("cpu_usage"),
         QStringLiteral("settings-screen-menu-dropdown-cpu-usage-field")},
        {QStringLiteral("cpu_usage_graph"),
         QStringLiteral("settings-screen-menu-dropdown-cpu-usage-graph-field")},
        {QStringLiteral("cpu_usage_per_core"),
         QStringLiteral("settings-screen-menu-dropdown-cpu-usage-per-core-field")},
        {QStringLiteral("cpu_top_processes"),
         QStringLiteral("settings-screen-menu-dropdown-cpu-top-processes-field")},
        {QStringLiteral("cpu_load_average"),
         QStringLiteral("settings-screen-menu-dropdown-cpu-load-average-field")},
        {QStringLiteral("cpu_uptime"),
         QStringLiteral("settings-screen-menu-dropdown-cpu-uptime-field")},
    };
    const QString key = cpuSections.value(identifier);
    return key.isNull() ? orMissing(item.title()) : KRLocalized::string(key);
}

void KRDropdownSettingCell::updateUI() {
    nameTextField_->setText(nameForItem(dropdownItem_));
    switchControl_->setChecked(dropdownItem_.enabled());
    reorganizeImageView_->setVisible(dropdownItem_.canChangePosition());
    reorganizeImageView_->setPixmap(KRSymbolImage::named(
        QStringLiteral("line.3.horizontal"), kHandleSize, KRColorExtension::labelColor()));
}

// Only the cell's own item changes here; the controller's list is reached through the delegate. If
// the delegate has expired, the new state stays in this cell.
void KRDropdownSettingCell::switchControlValueChanged() {
    const bool state = switchControl_->isChecked();
    dropdownItem_.setEnabled(state);
    if (auto delegate = delegate_.lock()) {
        delegate->dropdownSettingCellSwitchValueChanged(this, state);
    }
}
