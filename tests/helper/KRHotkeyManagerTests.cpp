/*
 * Drives the hotkey manager without real key presses, by handing items straight to its handler and
 * collecting what it posts through an injected callback. One part covers actions: fan hotkeys
 * change the stored mode and announce it, panel hotkeys only post a request. The other part covers
 * the sender, which copies shortcuts from an application's own defaults into the shared
 * preferences and posts each change. The sender notices later changes asynchronously, so those
 * tests wait for a post before they read the preferences.
 */
#include "app/shell/KRHotkeyManager.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRFanController.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/hotkeys/KRHotkeyBinder.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Post {
    QString name;
    QVariantMap userInfo;
};

class KRHotkeyManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        settings = std::make_shared<KRSettingsDataStore>(process.prefs, process.store);
        // The manager is given a plain pointer to ownDefaults, which is declared before it and so
        // is destroyed after the fixture's reference to the manager.
        manager = KRHotkeyManager::create({process.store, settings, process.prefs, &ownDefaults,
                                           std::make_shared<KRHotkeyBinder>(QString()),
                                           [this](const QString& name, const QVariantMap& info) {
                                               posts.push_back({name, info});
                                           }});
    }

    // Creates "Set 0", "Set 1" and so on, saves them once at the end and returns them in creation
    // order, so a list index matches the number in the name.
    QList<std::shared_ptr<KRFanSetEntity>> makeFanSets(int count) {
        QList<std::shared_ptr<KRFanSetEntity>> sets;
        for (int i = 0; i < count; ++i) {
            sets.append(process.store->createFanSetWithName(QStringLiteral("Set %1").arg(i), {}));
        }
        process.store->save();
        return sets;
    }

    // Calls the handler directly, so neither a display nor a grab is involved.
    void pressNextManual() {
        manager->handleHotkeyAction(KRHotkeyItem(KRHotkeyManager::kFanControlNextManualKey, 0, {}));
    }

    // Supplies the bus, the preferences and the store that the other members are built on, so it
    // comes first.
    KRTestSensorStore process{KRAppModeHelper};
    KRUserDefaults ownDefaults{QStringLiteral("com.quellar.caldrix.hotkeytest")};
    std::shared_ptr<KRSettingsDataStore> settings;
    std::shared_ptr<KRHotkeyManager> manager;
    std::vector<Post> posts;
};

TEST_F(KRHotkeyManagerTest, NextManualFanSetStepsThroughTheStoredSets) {
    const auto sets = makeFanSets(3);
    struct Case {
        int chosen; // -1: none
        QString expectedName;
    };
    // With three sets, no choice leads to the first, index 1 to index 2, and index 2 wraps round
    // to 0.
    for (const Case& c : {Case{-1, QStringLiteral("Set 0")}, Case{1, QStringLiteral("Set 2")},
                          Case{2, QStringLiteral("Set 0")}}) {
        process.store->setManualFanSetId(c.chosen < 0 ? QString()
                                                      : sets.at(c.chosen)->identifier());
        // Cleared in each round, so the count of one below belongs to a single press.
        posts.clear();
        pressNextManual();
        ASSERT_EQ(posts.size(), 1u) << c.chosen;
        EXPECT_EQ(posts[0].name, KRFanController::kFanControllerShouldUpdateNotification);
        EXPECT_EQ(posts[0].userInfo.value(QStringLiteral("mode")).toUInt(), 1u);
        EXPECT_EQ(posts[0].userInfo.value(QStringLiteral("fanSetName")).toString(), c.expectedName);
        EXPECT_EQ(process.store->manualFanSet()->name(), c.expectedName);
        EXPECT_EQ(process.store->fanControlMode(), 1u);
    }
}

// With nothing to step to, the mode still becomes 1 and the announcement carries "--" in place of
// a set name.
TEST_F(KRHotkeyManagerTest, NextManualWithoutFanSetsSwitchesToManualWithoutASet) {
    pressNextManual();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(process.store->fanControlMode(), 1u);
    EXPECT_TRUE(posts[0].userInfo.value(QStringLiteral("modeChanged")).toBool());
    EXPECT_EQ(posts[0].userInfo.value(QStringLiteral("fanSetName")).toString(),
              QStringLiteral("--"));
}

TEST_F(KRHotkeyManagerTest, SystemHotkeyInSystemModeOnlyAnnounces) {
    process.store->setFanControlMode(0);
    // Set as a marker: if it is still true after the press, the handler left the stored state
    // alone, although it did post with modeChanged false. The boost hotkey below really changes
    // the mode, to 2, and clears the marker.
    process.store->setDidAutoBoost(true);
    manager->handleHotkeyAction(KRHotkeyItem(KRHotkeyManager::kFanControlSystemKey, 0, {}));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].userInfo.value(QStringLiteral("mode")).toUInt(), 0u);
    EXPECT_FALSE(posts[0].userInfo.value(QStringLiteral("modeChanged")).toBool());
    EXPECT_EQ(posts[0].userInfo.value(QStringLiteral("fanSetName")).toString(),
              QStringLiteral("--"));
    EXPECT_TRUE(process.store->didAutoBoost());

    posts.clear();
    manager->handleHotkeyAction(KRHotkeyItem(KRHotkeyManager::kFanControlAutoBoostKey, 0, {}));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(posts[0].userInfo.value(QStringLiteral("modeChanged")).toBool());
    EXPECT_EQ(process.store->fanControlMode(), 2u);
    EXPECT_FALSE(process.store->didAutoBoost());
}

TEST_F(KRHotkeyManagerTest, PanelHotkeysAskTheMenuBarApplication) {
    manager->handleHotkeyAction(KRHotkeyItem(KRHotkeyManager::kOpenCloseMenuKey, 0, {}));
    manager->handleHotkeyAction(KRHotkeyItem(KRHotkeyManager::kOpenCloseCPUMenuKey, 1, {}));
    // An unknown key must be ignored without a post, which is why three calls leave just two
    // posts.
    manager->handleHotkeyAction(KRHotkeyItem(QStringLiteral("somethingElse"), 0, {}));
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].name, KRHotkeyManager::kSensorMenuShouldOpenPopupNotification);
    EXPECT_EQ(posts[1].name, KRHotkeyManager::kCPUMenuShouldOpenPopupNotification);
}

TEST_F(KRHotkeyManagerTest, SenderCopiesRecordedShortcutsAndFollowsChanges) {
    // Recorded before the sender is set up, so they test the initial copy. Two shortcuts give two
    // posts: keys with nothing recorded are not announced.
    ownDefaults.setObject(QStringLiteral("Ctrl+Alt+S"), KRHotkeyManager::kFanControlSystemKey);
    ownDefaults.setObject(QStringLiteral("Ctrl+Alt+M"), KRHotkeyManager::kOpenCloseMenuKey);
    manager->setupSender();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(process.prefs->stringForKey(KRHotkeyManager::kFanControlSystemKey),
              QStringLiteral("Ctrl+Alt+S"));
    EXPECT_EQ(process.prefs->stringForKey(KRHotkeyManager::kOpenCloseMenuKey),
              QStringLiteral("Ctrl+Alt+M"));
    for (const Post& post : posts) {
        EXPECT_EQ(post.name, KRHotkeyManager::kHotkeyDidChangeNotification);
        // Each post carries a single key, so a receiver can rebind that one shortcut alone.
        EXPECT_EQ(post.userInfo.size(), 1);
    }

    // A recorded change is seen through the defaults file; unchanged keys are not sent again.
    posts.clear();
    // Written straight to the defaults, with no call to the manager; the sender has to notice it
    // by itself.
    ownDefaults.setObject(QStringLiteral("Ctrl+Alt+B"), KRHotkeyManager::kFanControlSystemKey);
    ASSERT_TRUE(krWaitUntil([&] { return !posts.empty(); }));
    EXPECT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].userInfo.value(KRHotkeyManager::kFanControlSystemKey).toString(),
              QStringLiteral("Ctrl+Alt+B"));

    // A cleared shortcut leaves the shared suite, so the helper unbinds it.
    posts.clear();
    ownDefaults.removeObject(KRHotkeyManager::kOpenCloseMenuKey);
    ASSERT_TRUE(krWaitUntil([&] { return !posts.empty(); }));
    EXPECT_FALSE(process.prefs->objectForKey(KRHotkeyManager::kOpenCloseMenuKey).isValid());
    // The key is still named in the post although its value is gone, which tells the receiver
    // which shortcut to drop.
    EXPECT_TRUE(posts[0].userInfo.contains(KRHotkeyManager::kOpenCloseMenuKey));
}

// On a first run the defaults folder does not exist until the first shortcut is recorded.
TEST_F(KRHotkeyManagerTest, SenderFollowsChangesFromAnEmptyConfigHome) {
    // Declared before the defaults and the sender, so the temporary folder is removed only after
    // both are gone.
    QTemporaryDir configHome;
    ASSERT_TRUE(configHome.isValid());
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // The variable is redirected just while the defaults object is constructed and put back at
    // once. The object has to keep the path it worked out then, because the later write happens
    // under the restored value.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    KRUserDefaults firstRun(QStringLiteral("com.quellar.caldrix.firstrun"));
    qputenv("XDG_CONFIG_HOME", previous);
    // Confirms the starting point: if the folder already existed, the test would not cover a watch
    // set up before there is anything to watch.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(firstRun.path()).absolutePath()));
    auto sender = KRHotkeyManager::create({process.store, settings, process.prefs, &firstRun,
                                           std::make_shared<KRHotkeyBinder>(QString()),
                                           [this](const QString& name, const QVariantMap& info) {
                                               posts.push_back({name, info});
                                           }});
    sender->setupSender();
    // With nothing recorded, set-up posts nothing, so the next post must come from the write
    // below.
    EXPECT_TRUE(posts.empty());

    // This first write creates the folder and the file, and the sender has to pick up both
    // although neither existed when it started.
    firstRun.setObject(QStringLiteral("Ctrl+Alt+S"), KRHotkeyManager::kFanControlSystemKey);
    ASSERT_TRUE(krWaitUntil([&] { return !posts.empty(); }));
    EXPECT_EQ(process.prefs->stringForKey(KRHotkeyManager::kFanControlSystemKey),
              QStringLiteral("Ctrl+Alt+S"));
}

} // namespace
