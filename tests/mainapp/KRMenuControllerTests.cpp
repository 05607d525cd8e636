/*
 * Checks the application menu and the main window from the controllers' own interface. The
 * language test follows one choice from menu action to stored setting and back to the menu's check
 * mark and title. The uninstall test swaps the confirmation and the removal for lambdas that count
 * calls. Tests that need the shared data manager set it up first, since the controllers work over
 * it.
 */
#include "app/main/KRMenuController.h"
#include "app/main/KRStoryboardExtension.h"
#include "app/main/KRWindowController.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRSettingsDataStore.h"
#include "tests/foundation/KRTestWait.h"

#include <QtWidgets/QMenuBar>
#include <gtest/gtest.h>

namespace {

// Folds text and check mark into one string, so a single list comparison covers both: a checked
// French entry reads "French *".
QStringList titles(const QMenu& menu) {
    QStringList list;
    for (const QAction* action : menu.actions()) {
        list << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
    }
    return list;
}

} // namespace

TEST(KRMenuController, ListsTheTwelveLanguagesInEnglishAndSwitchesToTheChosenOne) {
    KRDataManager::setupWithAppMode(KRAppModeMain);
    const auto settings = KRDataManager::shared().settingsDataStore();
    // Set before the menu is built, so the mark is expected on index 4 and the submenu title in
    // French.
    settings->setCurrentLanguage("fr");
    KRMenuController controller;
    QMenuBar bar;
    controller.setupApplicationMenu(bar);
    ASSERT_TRUE(controller.languageMenu());
    controller.updateUI();
    EXPECT_EQ(titles(*controller.languageMenu()),
              QStringList({"English", "Vietnamese", "Chinese (Simplified)", "Chinese (Traditional)",
                           "French *", "German", "Italian", "Japanese", "Korean",
                           "Portuguese (Portugal)", "Spanish", "Turkish"}));

    EXPECT_EQ(controller.languageMenu()->title(), "Langue");

    controller.languageMenu()->actions().at(5)->trigger();
    // The setting changes within trigger(), while the menu's mark arrives later and has to be
    // waited for.
    EXPECT_EQ(settings->currentLanguage(), "de");
    // The broadcast comes back to this process and the menu follows it.
    EXPECT_TRUE(
        krWaitUntil([&] { return titles(*controller.languageMenu()).at(5) == "German *"; }));
    // The broadcast's return retitles the submenu.
    controller.languageDidChangeNotification();
    EXPECT_EQ(controller.languageMenu()->title(), "Sprache");
    EXPECT_EQ(titles(*controller.languageMenu()).at(4), "French");
    // Choosing the language in use again keeps it checked.
    controller.languageMenu()->actions().at(5)->trigger();
    // Triggering a checkable QAction outside an exclusive group toggles it, which would clear the
    // mark here.
    EXPECT_EQ(titles(*controller.languageMenu()).at(5), "German *");
    QAction outside;
    // The twelve languages have indices 0 to 11, so 12 is the first one out of range and must
    // leave "de" in place.
    outside.setData(12);
    controller.languageSubMenuItemTapped(&outside);
    EXPECT_EQ(settings->currentLanguage(), "de");
}

TEST(KRMenuController, UninstallsOnlyWhenTheUserConfirms) {
    KRDataManager::setupWithAppMode(KRAppModeMain);
    bool answer = false;
    int asked = 0;
    int uninstalled = 0;
    KRMenuController::Environment environment;
    // Captures by reference, so changing answer later affects the controller already built.
    environment.confirmUninstall = [&](QWidget*) {
        ++asked;
        return answer;
    };
    environment.uninstall = [&] { ++uninstalled; };
    KRMenuController controller(environment);
    controller.uninstallItemTapped();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(uninstalled, 0);
    answer = true;
    controller.uninstallItemTapped();
    EXPECT_EQ(uninstalled, 1);
}

TEST(KRWindowController, IsTheMainStoryboardsWindowWithTheSplitViewAsContent) {
    KRDataManager::setupWithAppMode(KRAppModeMain);
    std::unique_ptr<QWidget> made =
        KRStoryboardExtension::main().newControllerWithId("windowController");
    auto* window = qobject_cast<KRWindowController*>(made.get());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->centralWidget(), window->contentViewController());
    EXPECT_EQ(window->windowTitle(), "Kelvara");
    EXPECT_EQ(window->size(), KRWindowController::kDefaultSize);
    EXPECT_EQ(window->contentViewController()->count(), 2);
}
