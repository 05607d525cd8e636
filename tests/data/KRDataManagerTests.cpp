#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRDatabaseBuilder.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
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

TEST(DataManager, ClearDataRemovesTheStoresOwnFilesAndNeverThroughALink) {
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRDataManager& manager = KRDataManager::shared();
    const QString container = KRFileManagerExtension::appGroupURL().toLocalFile();
    ASSERT_FALSE(container.isEmpty());
    const QString outside = QFileInfo(container).path();
    const QStringList kept = {"notes.txt",          "db.realm",         "Database.sqlite.bak",
                              "Other.sqlite",       "Other.sqlite-wal", "Other.sqlite-shm",
                              "sub/Database.sqlite"};
    // The store was opened at creation; its live journal files are left as they are.
    ASSERT_TRUE(QFile::exists(container + QStringLiteral("/Database.sqlite")));
    for (const QString& name : kept + QStringList{"Database.sqlite-shm"}) {
        if (!QFile::exists(container + QLatin1Char('/') + name)) {
            touch(container + QLatin1Char('/') + name);
        }
    }
    touch(outside + QStringLiteral("/Database.sqlite"));
    // A link in the journal's place goes, and what it points at stays.
    touch(outside + QStringLiteral("/Elsewhere.sqlite-wal"));
    QFile::remove(container + QStringLiteral("/Database.sqlite-wal"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/Elsewhere.sqlite-wal"),
                            container + QStringLiteral("/Database.sqlite-wal")));
    const auto stack = manager.sensorDataStore()->coreDataStack();
    stack->insertNewObjectOf(QStringLiteral("Sensor"), stack->viewContext());
    EXPECT_TRUE(manager.clearData());
    // The process let go of its store: saving afterwards brings no file back.
    stack->insertNewObjectOf(QStringLiteral("Sensor"), stack->viewContext());
    stack->saveViewContext();
    for (const QString& name : KRDatabaseBuilder::kStoreFileNames) {
        const QFileInfo store(container + QLatin1Char('/') + name);
        EXPECT_FALSE(store.exists() || store.isSymLink()) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFile::exists(container + QLatin1Char('/') + name)) << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/Database.sqlite")));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/Elsewhere.sqlite-wal")));

    // A container that is a link to a folder of other databases: nothing there goes, and the
    // reset says so.
    const QString folder = outside + QStringLiteral("/Databases");
    ASSERT_TRUE(QDir().rename(container, folder));
    ASSERT_TRUE(QFile::link(folder, container));
    touch(folder + QStringLiteral("/Database.sqlite"));
    EXPECT_FALSE(manager.clearData());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Database.sqlite")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Other.sqlite")));
    QFile::remove(container);
    QDir().rename(folder, container);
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
