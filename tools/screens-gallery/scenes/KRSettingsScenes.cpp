// The settings screen of the main window on each of its panes, the General pane in Japanese too,
// the data reset's question and its word on a store that stays, the drop-down editor of either
// status item and the hotkey sheet with a recorded shortcut and a refused one.
#include "app/main/KRDropdownSettingsViewController.h"
#include "app/main/KRGeneralSettingsView.h"
#include "app/main/KRHotkeyCell.h"
#include "app/main/KRHotkeyViewController.h"
#include "app/main/KRSettingsViewController.h"
#include "app/shell/KRCPUMenuViewModel.h"
#include "app/shell/KRHotkeyManager.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/ui/KRModalAlert.h"
#include "platform/ui/KRNibRegistry.h"
#include "tools/screens-gallery/KRScreensFixture.h"
#include "tools/screens-gallery/KRScreensGallery.h"

namespace {

const QSize kPaneSize(900, 660);
const QSize kDropdownSheetSize(380, 440);
const QSize kHotkeySheetSize(480, 340);

// Every scene says its language, so the Japanese one leaves none behind.
void useLanguage(const QString& code) {
    KRDataManager::shared().settingsDataStore()->setCurrentLanguage(code);
}

// The screen as the main window shows it after the sidebar item of the preset.
KRScreensGallery::Scene::Build settingsScreen(qint64 preferredTabIndex, const QString& language) {
    return [preferredTabIndex, language](KRScreensFixture&) -> std::unique_ptr<QWidget> {
        useLanguage(language);
        auto controller = KRNibRegistry::shared().instantiateController(
            KRSettingsViewController::storyboardName,
            KRSettingsViewController::storyboardIdentifier);
        controller->setProperty("preferredTabIndex", int(preferredTabIndex));
        controller->setAutoFillBackground(true);
        return controller;
    };
}

std::unique_ptr<QWidget> resetQuestion(KRScreensFixture&) {
    useLanguage(QStringLiteral("en"));
    return KRGeneralSettingsView::resetAlert(nullptr);
}

std::unique_ptr<QWidget> resetStoreKept(KRScreensFixture&) {
    useLanguage(QStringLiteral("en"));
    return KRModalAlert::messageBox(
        nullptr, {KRModalAlert::Style::Critical,
                  KRLocalized::string(QStringLiteral("settings-screen-reset-data-button")),
                  KRLocalized::string(QStringLiteral("reset-data-store-kept-alert-message"))});
}

KRScreensGallery::Scene::Build dropdownEditor(bool sensors) {
    return [sensors](KRScreensFixture&) -> std::unique_ptr<QWidget> {
        useLanguage(QStringLiteral("en"));
        auto controller = KRNibRegistry::shared().instantiateController(
            KRDropdownSettingsViewController::storyboardName,
            KRDropdownSettingsViewController::storyboardIdentifier);
        auto* sheet = qobject_cast<KRDropdownSettingsViewController*>(controller.get());
        sheet->setDropdownItems(sensors ? KRSensorMenuViewModel::create()->dropdownItems()
                                        : KRCPUMenuViewModel::create()->dropdownItems());
        controller->setAutoFillBackground(true);
        return controller;
    };
}

// The sensors pane's hotkeys, the sensor panel's recorded.
std::unique_ptr<QWidget> hotkeySheet(KRScreensFixture&) {
    useLanguage(QStringLiteral("en"));
    KRUserDefaults::standardUserDefaults().setObject(QStringLiteral("Ctrl+Alt+S"),
                                                     KRHotkeyManager::kOpenCloseMenuKey);
    auto controller = KRNibRegistry::shared().instantiateController(
        KRHotkeyViewController::storyboardName, KRHotkeyViewController::storyboardIdentifier);
    auto* sheet = qobject_cast<KRHotkeyViewController*>(controller.get());
    QList<KRHotkeyItem> items;
    for (const KRHotkeyItem& item : KRDataManager::shared().settingsDataStore()->hotkeyItems()) {
        if (item.categoryType() == 0) {
            items.append(item);
        }
    }
    sheet->setHotkeyItems(items);
    sheet->updateUI();
    controller->setAutoFillBackground(true);
    return controller;
}

// The sensor panel's shortcut recorded again for the next fan set: refused in its row.
void refuseTheSensorPanelsShortcut(QWidget* scene, KRScreensFixture&) {
    auto* sheet = qobject_cast<KRHotkeyViewController*>(scene);
    if (KRHotkeyCell* cell = sheet ? sheet->cellForRow(3) : nullptr) {
        cell->shortcutView()->recordShortcut(QStringLiteral("Ctrl+Alt+S"));
    }
}

const bool registered = KRScreensGallery::registerScenes(
    QStringLiteral("settings"),
    {{QStringLiteral("settings-general-ja"), kPaneSize, settingsScreen(0, QStringLiteral("ja"))},
     {QStringLiteral("settings-general"), kPaneSize, settingsScreen(0, QStringLiteral("en"))},
     {QStringLiteral("settings-reset-question"), QSize(), resetQuestion},
     {QStringLiteral("settings-reset-store-kept"), QSize(), resetStoreKept},
     {QStringLiteral("settings-sensors"), kPaneSize, settingsScreen(1, QStringLiteral("en"))},
     {QStringLiteral("settings-cpu"), kPaneSize, settingsScreen(3, QStringLiteral("en"))},
     {QStringLiteral("settings-dropdown-editor-sensors"), kDropdownSheetSize, dropdownEditor(true)},
     {QStringLiteral("settings-dropdown-editor-cpu"), kDropdownSheetSize, dropdownEditor(false)},
     {QStringLiteral("settings-hotkeys"), kHotkeySheetSize, hotkeySheet,
      refuseTheSensorPanelsShortcut}});

} // namespace
