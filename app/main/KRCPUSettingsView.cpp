/*
 * Builds the processor pane from the parts its base class supplies plus one pop-up of its own,
 * tied to the data store. The widgets are laid out first, then setupUI fills the pop-up and sends
 * its choice to the store, and updateUI brings the stored number back into it. The view model
 * exists only once setupUI has run.
 */
#include "app/main/KRCPUSettingsView.h"

#include "app/main/KRSettingsSection.h"
#include "app/shell/KRCPUMenuViewModel.h"
#include "core/data/KRCPUDataStore.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QVBoxLayout>

// The flag is there so that its initialiser registers the loader during static initialisation.
// Only the function pointer is handed over, since no widget may be made before the QApplication
// exists.
const bool KRCPUSettingsView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRCPUSettingsView>(QStringLiteral("KRCPUSettingsView"),
                                                           &KRCPUSettingsView::loadNib);

KRCPUSettingsView::KRCPUSettingsView(KRConstructionKey key) : KRMenuSettingsView(key) {}

KRCPUSettingsView::~KRCPUSettingsView() = default;

QWidget* KRCPUSettingsView::loadNib(KRCPUSettingsView& owner) {
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(14);
    addMenuBarSection(owner, column);
    const KRSectionBox::Parts rows = KRSettingsSection::add(column);
    owner.moduleSettingsField_ = rows.titleField;
    owner.numOfTopProcessesView_ = KRSettingsSection::addRow<KRPopUpSettingItemView>(rows);
    column->addStretch(1);
    return root;
}

KRMenuViewModel& KRCPUSettingsView::menuViewModel() const {
    return *cpuMenuViewModel_;
}

QString KRCPUSettingsView::editDropdownEvent() const {
    return QStringLiteral("[Settings] Tap Edit CPU Dropdown");
}

void KRCPUSettingsView::setupUI() {
    // menuViewModel() dereferences this pointer, so it is set before the shared set-up can ask for
    // it.
    cpuMenuViewModel_ = KRCPUMenuViewModel::create();
    setupMenuUI();
    QStringList values;
    for (const qint64 value : KRDataManager::shared().cpuDataStore()->numOfTopProcessValues()) {
        values.append(QString::number(value));
    }
    numOfTopProcessesView_->setValues(values);
    // The entries follow the store's list, so an index picks the value at the same place: if the
    // choices were 3, 5 and 10, index 1 would store 5. An index of -1 or past the end changes
    // nothing.
    numOfTopProcessesView_->setCompletion([](qint64 index) {
        const auto& store = KRDataManager::shared().cpuDataStore();
        const auto& choices = store->numOfTopProcessValues();
        if (index >= 0 && index < choices.size()) {
            store->setNumOfTopProcesses(choices.at(index));
        }
    });
}

void KRCPUSettingsView::localizeUI() {
    localizeMenuUI();
    numOfTopProcessesView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-num-of-top-processes-field")));
}

void KRCPUSettingsView::updateUI() {
    updateMenuUI();
    const auto& store = KRDataManager::shared().cpuDataStore();
    // A stored number outside the choices keeps the pop-up's selection.
    numOfTopProcessesView_->setSelectedIndex(
        store->numOfTopProcessValues().indexOf(store->numOfTopProcesses()));
    updateMenuBarView();
}
