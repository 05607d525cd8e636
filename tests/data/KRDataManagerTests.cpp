/*
 * Drives the shared data manager and checks what clearing deletes in the app group container, how
 * delegates are kept, and how the app mode shapes the storage stack. Where a test depends on a
 * mode, it sets the mode before it first asks for the shared manager, because the store is opened
 * when the manager is created.
 */
#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <gtest/gtest.h>

namespace {

struct Delegate : KRDataManagerDelegate {
    int ready = 0;
    void dataManagerDataSetReady() override { ++ready; }
};

// Creates missing parent folders first, which "sub/Database.sqlite" needs. A failed ASSERT_TRUE
// leaves this helper but not the calling test.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

} // namespace

// Each test runs in a process of its own, so each builds its own data manager.

TEST(DataManager, ClearDataRemovesTheStoreFilesAndNothingElse) {
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRDataManager& manager = KRDataManager::shared();
    const QString container = KRFileManagerExtension::appGroupURL().toLocalFile();
    ASSERT_FALSE(container.isEmpty());
    // The expected rule goes by the end of the name: "Other.sqlite" is removed though the stack
    // does not use it, while "Database.sqlite.bak" stays. The file in a subfolder stays too.
    const QStringList removed = {"Database.sqlite-wal", "Database.sqlite-shm", "Other.sqlite"};
    const QStringList kept = {"notes.txt", "db.realm", "Database.sqlite.bak",
                              "sub/Database.sqlite"};
    // The store was opened at creation; its live journal files are left as they are.
    ASSERT_TRUE(QFile::exists(container + QStringLiteral("/Database.sqlite")));
    for (const QString& name : removed + kept) {
        if (!QFile::exists(container + QLatin1Char('/') + name)) {
            touch(container + QLatin1Char('/') + name);
        }
    }
    // Same file name one level up, to catch a clean-up that reaches beyond the container.
    const QString outside = QFileInfo(container).path() + QStringLiteral("/Database.sqlite");
    touch(outside);
    const auto stack = manager.sensorDataStore()->coreDataStack();
    // Leaves a row unsaved across clearData, so clearing is tested with a change pending.
    stack->insertNewObjectOf(QStringLiteral("Sensor"), stack->viewContext());
    manager.clearData();
    // The process let go of its store: saving afterwards brings no file back.
    stack->insertNewObjectOf(QStringLiteral("Sensor"), stack->viewContext());
    stack->saveViewContext();
    for (const QString& name : removed + QStringList{"Database.sqlite"}) {
        EXPECT_FALSE(QFile::exists(container + QLatin1Char('/') + name)) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFile::exists(container + QLatin1Char('/') + name)) << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(outside));
}

TEST(DataManager, DelegatesAreHeldWeaklyOncePerObject) {
    KRDataManager& manager = KRDataManager::shared();
    auto first = std::make_shared<Delegate>();
    auto second = std::make_shared<Delegate>();
    manager.addDelegate(first);
    manager.addDelegate(nullptr);
    // Neither the null nor the repeated entry counts, so the list holds two.
    manager.addDelegate(first);
    manager.addDelegate(second);
    ASSERT_EQ(manager.delegates().size(), 2u);
    EXPECT_EQ(manager.delegates()[0], first);
    // Drops the last strong reference, as the lists returned above were temporaries; the entry
    // disappears without a call to remove it.
    first.reset();
    ASSERT_EQ(manager.delegates().size(), 1u);
    EXPECT_EQ(manager.delegates()[0], second);
    EXPECT_EQ(manager.internalQueue().label(), "com.KRDataManager.internalQueue");
}

TEST(DataManager, TheHelperGetsAWriteOnlyStackInTheContainer) {
    KRDataManager::setupWithAppMode(KRAppModeHelper);
    const auto stack = KRDataManager::shared().sensorDataStore()->coreDataStack();
    EXPECT_TRUE(stack->writeOnly());
    EXPECT_EQ(stack->storeURL(), KRFileManagerExtension::appGroupURL().toLocalFile() +
                                     QStringLiteral("/Database.sqlite"));
    EXPECT_TRUE(stack->persistentStoreCoordinator()->hasStore());
    EXPECT_DOUBLE_EQ(
        stack->stalenessInterval(),
        static_cast<double>(KRDataManager::shared().settingsDataStore()->updateInterval()));
    // A write-only stack keeps the update interval to itself: its view context reports -1, while
    // the normal stack in the next test passes the interval on.
    EXPECT_DOUBLE_EQ(stack->viewContext()->stalenessInterval(), -1);
}

TEST(DataManager, TheMenuBarApplicationGetsANormalStack) {
    KRDataManager::setupWithAppMode(KRAppModeMenuBar);
    KRDataManager& manager = KRDataManager::shared();
    const auto stack = manager.sensorDataStore()->coreDataStack();
    EXPECT_FALSE(stack->writeOnly());
    EXPECT_DOUBLE_EQ(stack->viewContext()->stalenessInterval(),
                     static_cast<double>(manager.settingsDataStore()->updateInterval()));
    EXPECT_TRUE(manager.sensorReader());
    EXPECT_EQ(KRSensorDataStore::current(), manager.sensorDataStore().get());
}
