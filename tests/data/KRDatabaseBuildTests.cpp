/*
 * Tests how a list of sensors becomes stored rows, how the store moves out of a legacy container,
 * and how the data manager joins the two. The build tests share a fixture that writes through a
 * new context and then refreshes the store's objects, so that the assertions read the built state.
 * The migration tests work on temporary folders and judge by the files left behind and the log
 * lines captured. The last test runs the whole sequence: old store, set-up, reader, build, then
 * the delegates' call.
 */
#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRDatabaseBuilder.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorMenuDataStore.h"
#include "platform/iokit/HIDServiceProvider.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using SensorList = KRSensorReader::SensorList;

// Derives both names from the key, so a test can predict them: "F0Ac" gives "name F0Ac" and "full
// F0Ac". Group and platform are fixed because the tests do not vary them.
std::shared_ptr<KRSensor> sensor(const char* key, KRSensorType type, double value, double minLimit,
                                 double maxLimit, KRSensorSourceType source = KRSensorSourceSMC) {
    return KRSensor::instanceWithKey(QString::fromLatin1(key), QStringLiteral("name ") + key,
                                     QStringLiteral("full ") + key, value, minLimit, maxLimit, type,
                                     KRSensorGroupCPU, KRSensorPlatformIntel, source, false);
}

// A machine with two temperatures (one reported twice), a fan and a voltage.
SensorList machine() {
    // Five entries make four rows, since the second TC0P differs from the first in value and
    // source alone. The order matters: a test replaces the fan by its position, 3.
    return {sensor("TC0P", KRSensorTypeTemperature, 50, 0, 110),
            sensor("TA0P", KRSensorTypeTemperature, 30, 0, 110),
            sensor("TC0P", KRSensorTypeTemperature, 51, 0, 110, KRSensorSourceHID),
            sensor("F0Ac", KRSensorTypeFan, 2000, 1200, 6000),
            sensor("VC0C", KRSensorTypeVoltage, 1.1, 0.5, 2)};
}

// Keeps the order of the rows, so comparing the result checks the listing order as well as the
// content.
QStringList keys(const QList<std::shared_ptr<KRSensorEntity>>& rows) {
    QStringList result;
    for (const auto& row : rows) {
        result.append(row->key());
    }
    return result;
}

class KRDatabaseBuildTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a store without
    // its bus.
    void SetUp() override { ASSERT_TRUE(process.bus.isValid()); }

    void build(const SensorList& sensors) {
        // The build writes through a context of its own. The refresh afterwards lets rows a test
        // already holds, such as the repaired fan set, show what was built, and the drain runs
        // work left on the main queue.
        KRDatabaseBuilder::buildDataSet(store(), store().newContext(), sensors);
        store().refreshAllObjects();
        KRMainQueue::drain();
    }
    KRSensorDataStore& store() { return *process.store; }
    std::shared_ptr<KRStoreContext> view() { return store().coreDataStack()->viewContext(); }

    KRTestSensorStore process{KRAppModeMain};
};

// Collects the lines logged while it lives.
class LogLines {
public:
    // Messages are collected instead of being passed on to the earlier handler, which is kept so
    // that it can be put back.
    LogLines() { previous_ = qInstallMessageHandler(&LogLines::record); }
    ~LogLines() {
        qInstallMessageHandler(previous_);
        // The list outlives the object, so it is emptied here; otherwise the next case would count
        // this one's lines too.
        lines().clear();
    }
    // Static because Qt's message handler is a plain function pointer and carries no object to
    // collect into.
    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
        lines().append(message);
    }
    QtMessageHandler previous_;
};

} // namespace

TEST_F(KRDatabaseBuildTest, ASecondBuildAddsNothing) {
    build(machine());
    const auto categories = store().allCategories();
    ASSERT_EQ(categories.size(), 5);
    // A category's position equals its type number, from 0 to 4, and its name comes from the same
    // index of the builder's table.
    for (qint16 type = 0; type < 5; ++type) {
        EXPECT_EQ(categories[type]->type(), type);
        EXPECT_EQ(categories[type]->name(), KRDatabaseBuilder::kCategoryNames[type]);
    }
    // A key reported twice gives one row, listed once.
    EXPECT_EQ(keys(categories[0]->sensors()), QStringList({"TC0P", "TA0P"}));
    EXPECT_EQ(keys(categories[1]->sensors()), QStringList({"F0Ac"}));
    // The machine reports nothing of type 3, yet the category itself exists.
    EXPECT_TRUE(categories[3]->sensors().isEmpty());
    const auto fan = store().getSensorByKey("F0Ac");
    EXPECT_EQ(fan->name(), QStringLiteral("name F0Ac"));
    EXPECT_EQ(fan->fullName(), QStringLiteral("full F0Ac"));
    EXPECT_EQ(fan->group(), qint16(KRSensorGroupCPU));
    EXPECT_EQ(fan->platform(), qint16(KRSensorPlatformIntel));
    ASSERT_EQ(store().allFanSets().size(), 1);
    const auto manual = store().allFanSets()[0];
    EXPECT_EQ(manual->name(), QStringLiteral("Manual"));
    // With no fan set stored, the build makes "Manual" with an entry for the fan, set to its
    // minimum of 1200 and not to its reading of 2000.
    EXPECT_EQ(manual->valueDict(), QVariantMap({{"F0Ac", 1200.0}}));
    // Nothing makes it the manual fan set.
    EXPECT_TRUE(store().manualFanSetId().isNull());

    SensorList later = machine();
    // Same key with a new reading: the existing row must go from 2000 to 2500 without a second row
    // appearing.
    later[3] = sensor("F0Ac", KRSensorTypeFan, 2500, 1200, 6000);
    build(later);
    EXPECT_EQ(store().allSensors().size(), 4);
    EXPECT_EQ(store().allCategories().size(), 5);
    EXPECT_EQ(store().allFanSets().size(), 1);
    EXPECT_EQ(store().getSensorByKey("F0Ac")->value(), 2500);

    // A sensor no longer reported keeps its row but leaves its category.
    build({sensor("TC0P", KRSensorTypeTemperature, 50, 0, 110)});
    EXPECT_EQ(store().allSensors().size(), 4);
    EXPECT_EQ(keys(store().getCategoryWithName("Temperature")->sensors()), QStringList({"TC0P"}));
    EXPECT_TRUE(store().getCategoryWithName("Fan")->sensors().isEmpty());
}

// For a fan, each limit is settled separately: the lower minimum and the higher maximum win, but a
// stored minimum of 0 or -1 counts as unset. So 0 and 6500 against 1200 and 6000 give 1200 and
// 6500. For a voltage the reported limits replace the stored ones, even where the stored minimum
// of 0.1 is lower.
TEST_F(KRDatabaseBuildTest, FansKeepTheWiderRangeOtherLimitsAreReplaced) {
    struct Case {
        const char* name;
        qint16 type;
        double storedMin, storedMax;
        double min, max;
    };
    const Case cases[] = {
        {"wider stored range", 1, 1000, 6500, 1000, 6500},
        {"stored minimum unset", 1, 0, 6500, 1200, 6500},
        {"narrower stored range", 1, 1300, 5000, 1200, 6000},
        {"stored below zero", 1, -1, -1, 1200, 6000},
        {"voltage", 2, 0.1, 9, 1200, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = krAddSensorRow(store(), c.type, "X0Ac");
        row->setMinValue(c.storedMin);
        row->setMaxValue(c.storedMax);
        // Saved first, because the build reads through another context and would not see pending
        // changes of this one.
        store().save();
        const auto type = c.type == 1 ? KRSensorTypeFan : KRSensorTypeVoltage;
        build({sensor("X0Ac", type, 2000, 1200, 6000)});
        const auto built = store().getSensorByKey("X0Ac");
        EXPECT_EQ(built->minValue(), c.min);
        EXPECT_EQ(built->maxValue(), c.max);
        // The cases share one key, so the row must go before the next case stores its own limits
        // under it.
        store().deleteObject(built);
        store().save();
    }
}

TEST_F(KRDatabaseBuildTest, OldRowsAreRepaired) {
    const auto older = store().createFanSetWithName("Quiet", {});
    // Distinct creation times make the choice testable: the orphan condition goes to "Loud",
    // created at 2000, and not to "Quiet", created at 1000.
    older->setCreated(QDateTime::fromSecsSinceEpoch(1000));
    // An emptied identifier is what the build has to repair; it fills it from the name.
    older->setIdentifier(QString());
    const auto newer = store().createFanSetWithName("Loud", {});
    newer->setCreated(QDateTime::fromSecsSinceEpoch(2000));
    // A condition that belongs to no fan set; the build is expected to attach it to one.
    auto orphan =
        view()->insertNewObjectAs<KRFanConditionEntity>(KRFanConditionEntity::kEntityName);
    orphan->setSensorKey("TC0P");
    orphan->setCreated(QDateTime::fromSecsSinceEpoch(3000));
    store().save();

    build(machine());
    EXPECT_EQ(older->identifier(), QStringLiteral("Quiet"));
    ASSERT_TRUE(orphan->fanSet());
    EXPECT_EQ(orphan->fanSet()->name(), QStringLiteral("Loud"));
    // Fan sets exist, so no "Manual" one is added.
    EXPECT_EQ(store().allFanSets().size(), 2);
}

TEST_F(KRDatabaseBuildTest, WithoutFanSetsAnOrphanConditionStaysAlone) {
    auto orphan =
        view()->insertNewObjectAs<KRFanConditionEntity>(KRFanConditionEntity::kEntityName);
    orphan->setSensorKey("TC0P");
    store().save();
    // No sensors: every category empty, no fan set to make or attach.
    build({});
    EXPECT_EQ(store().allCategories().size(), 5);
    EXPECT_TRUE(store().allSensors().isEmpty());
    EXPECT_TRUE(store().allFanSets().isEmpty());
    // The repair needs a fan set to attach to, and without a reported fan no "Manual" set is made
    // either.
    EXPECT_FALSE(orphan->fanSet());
}

TEST(KRDatabaseMigration, MovesTheStoreFromTheLegacyContainer) {
    // One migration run: what lies in both folders beforehand, and what must be left afterwards. A
    // folder that bears a store file's name is how a case forces a copy or a removal to fail.
    struct Case {
        const char* name;
        QStringList oldFiles;
        QStringList oldFolders; // in place of a store file: it cannot be copied
        QStringList newFiles;
        QStringList newFolders; // in place of a store file: it cannot be removed
        bool newFolderMissing;
        bool oldFolderKept;
        // Listed in the name order that entryList returns, hence "-shm" before "-wal".
        QStringList newAfter;
        int copyLines;
    };
    const QString db = "Database.sqlite", wal = "Database.sqlite-wal", shm = "Database.sqlite-shm";
    // The old folder may go once its store files have been copied. If one copy fails, the database
    // already copied stays in the new folder and the old folder is kept. If a stale log cannot be
    // removed, copying does not start, so 0 lines are logged: SQLite reads a log lying beside its
    // database, and one from another store must not meet the copied file.
    const Case cases[] = {
        {"only the database", {db}, {}, {}, {}, false, false, {db}, 1},
        {"all three into a missing folder",
         {db, wal, shm},
         {},
         {},
         {},
         true,
         false,
         {db, shm, wal},
         3},
        {"a stale log is removed", {db}, {}, {db, wal, shm}, {}, false, false, {db}, 1},
        {"a failed copy keeps the old folder", {db}, {wal}, {}, {}, false, true, {db}, 1},
        {"a stale log that cannot go stops the move",
         {db},
         {},
         {db},
         {wal},
         false,
         true,
         {db, wal},
         0},
        {"no store files", {"other"}, {}, {db}, {}, false, true, {db}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString oldFolder = root.filePath("old"), newFolder = root.filePath("new/group");
        QDir().mkpath(oldFolder);
        if (!c.newFolderMissing) {
            QDir().mkpath(newFolder);
        }
        const auto write = [](const QString& path, const QByteArray& content) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        for (const QString& name : c.oldFiles) {
            // The content names its origin, so a copied file can be told from a "stale" one left
            // in place.
            write(oldFolder + "/" + name, "old " + name.toUtf8());
        }
        for (const QString& name : c.oldFolders) {
            QDir().mkpath(oldFolder + "/" + name);
        }
        for (const QString& name : c.newFiles) {
            write(newFolder + "/" + name, "stale");
        }
        for (const QString& name : c.newFolders) {
            // The inner folder keeps this one from being empty, so a plain removal of an empty
            // directory fails as well.
            QDir().mkpath(newFolder + "/" + name + "/inside");
        }
        // Created right before the call, so that the lines counted below come from the migration.
        LogLines log;
        KRDatabaseBuilder::migrateLegacyAppGroupDataIfNeeded(oldFolder, newFolder);

        EXPECT_EQ(QFileInfo(oldFolder).isDir(), c.oldFolderKept);
        EXPECT_EQ(QDir(newFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  c.newAfter);
        EXPECT_EQ(LogLines::lines().filter("✅ Copied").size(), c.copyLines);
        for (const QString& name : c.oldFiles) {
            // Compared just where copying took place: in the cases with 0 lines the new database
            // still holds "stale".
            if (c.copyLines > 0 && c.newAfter.contains(name)) {
                QFile copied(newFolder + "/" + name);
                ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
                EXPECT_EQ(copied.readAll(), "old " + name.toUtf8());
            }
        }
    }

    // Without a legacy folder nothing happens; a new folder that cannot be made stops the move.
    QTemporaryDir root;
    KRDatabaseBuilder::migrateLegacyAppGroupDataIfNeeded(root.filePath("none"), root.filePath("n"));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("n")));
    QDir().mkpath(root.filePath("old"));
    QFile(root.filePath("old/Database.sqlite")).open(QIODevice::WriteOnly);
    // A plain file named "file" makes the folder "file/new" impossible to create. The temporary
    // QFile closes at the end of the statement and leaves an empty file.
    QFile(root.filePath("file")).open(QIODevice::WriteOnly);
    LogLines log;
    KRDatabaseBuilder::migrateLegacyAppGroupDataIfNeeded(root.filePath("old"),
                                                         root.filePath("file/new"));
    EXPECT_TRUE(QFileInfo::exists(root.filePath("old/Database.sqlite")));
    EXPECT_EQ(LogLines::lines().filter("❌ Failed to create new App Group directory").size(), 1);
}

TEST(KRDatabaseMigration, RemovesTheLegacyDatabaseAndItsCompanions) {
    QTemporaryDir root;
    for (const char* name : {"db.realm", "db.realm.lock", "db.realm.note", "Database.sqlite"}) {
        QFile(root.filePath(name)).open(QIODevice::WriteOnly);
    }
    // The management entry is a folder with content, so removing it has to be recursive.
    QDir().mkpath(root.filePath("db.realm.management/inside"));
    KRDatabaseBuilder::removeRealmDatabase(root.path());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"Database.sqlite"}));
}

namespace {

// A HID temperature named like an SMC key of the simulated Mac, so the reader reports that key
// twice.
class TwinProvider : public HIDServiceProvider {
public:
    // The name matches the SMC key exactly, while the reading is a constant 45.
    std::vector<HIDServiceClient> services() const override {
        return {HIDServiceClient(HIDSensorKind::temperaturePage, HIDSensorKind::temperatureUsage,
                                 std::string("TC0P"), HIDSensorKind::temperatureEvent,
                                 [] { return std::optional<double>(45); })};
    }
};

// Takes a snapshot of the manager's state at the moment it is called. The order of the steps
// before the call can then be checked from the recorded text. Both recorders append to one list,
// which shows their order too, and the list must outlive them.
class ReadyRecorder : public KRDataManagerDelegate {
public:
    explicit ReadyRecorder(QStringList* calls, QString name)
        : calls(calls), name(std::move(name)) {}
    void dataManagerDataSetReady() override {
        KRDataManager& manager = KRDataManager::shared();
        const auto category = manager.sensorDataStore()->getCategoryWithName("Temperature");
        // A count of -1 marks a missing category, as opposed to 0 for a category without the key.
        calls->append(QStringLiteral("%1 ready=%2 dropdown=%3 TC0P=%4")
                          .arg(name)
                          .arg(manager.dataSetReady())
                          .arg(manager.prefData()
                                   ->objectForKey(KRSensorMenuDataStore::kDropdownItemsKey)
                                   .isValid())
                          .arg(category ? keys(category->sensors()).count("TC0P") : -1));
    }
    QStringList* calls;
    QString name;
};

} // namespace

TEST(KRDataManagerBuild, MainApplicationMovesTheStoreThenBuildsAndAnnouncesOneSecondLater) {
    // The bus comes first, since the manager set up further down works with it for the rest of the
    // test.
    KRPrivateSessionBus bus;
    ASSERT_TRUE(bus.isValid());
    // An earlier version's store, in the legacy container, with a fan set of the user's.
    const QString legacy =
        KRFileManagerExtension::containerURL(KRFileManagerExtension::legacyAppGroup).toLocalFile();
    ASSERT_TRUE(QDir().mkpath(legacy));
    {
        KRCoreDataStack old(":/Database.momd", legacy + "/Database.sqlite", false);
        auto fanSet =
            old.viewContext()->insertNewObjectAs<KRFanSetEntity>(KRFanSetEntity::kEntityName);
        // No identifier is set, so the build has one to fill in after the move.
        fanSet->setName("Mine");
        fanSet->setCreated(QDateTime::currentDateTime());
        old.saveViewContext();
        // Closed before set-up moves the files, so that nothing here still holds the store open.
        old.closeStore();
    }
    // Stores a dropdown layout for the build to reset; without it, "dropdown=0" below would hold
    // from the start.
    KRPrefData().setObject(QVariantList{QVariantMap{{"identifier", "fan_control"}}},
                           KRSensorMenuDataStore::kDropdownItemsKey);

    // The move happens during set-up and not in buildDatabase: the legacy folder is already gone
    // at the check below.
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRDataManager& manager = KRDataManager::shared();
    EXPECT_FALSE(QFileInfo::exists(legacy));
    // Replaces the reader between set-up and build, so the build sees the simulated Intel machine
    // plus the twin temperature.
    manager.setSensorReader(KRSensorReader::create(
        KRSensorReader::Machine{KRSensorPlatformIntel, {}}, {std::make_shared<TwinProvider>()}));
    QStringList calls;
    auto first = std::make_shared<ReadyRecorder>(&calls, "first");
    auto second = std::make_shared<ReadyRecorder>(&calls, "second");
    manager.addDelegate(first);
    manager.addDelegate(second);

    // Returns before the data set is ready; readiness and the delegates' calls come later, which
    // is why the test waits for both.
    manager.buildDatabase();
    EXPECT_FALSE(manager.dataSetReady());
    ASSERT_TRUE(krWaitUntil([&] { return calls.size() == 2; }));
    // Ready, then the layout reset, then the delegates in order; the key reported twice is one
    // row, listed once.
    EXPECT_EQ(calls,
              QStringList({"first ready=1 dropdown=0 TC0P=1", "second ready=1 dropdown=0 TC0P=1"}));
    const auto fanSets = manager.sensorDataStore()->allFanSets();
    // The moved set is the sole one: because it exists, no "Manual" set is added, and its
    // identifier has been filled from its name.
    ASSERT_EQ(fanSets.size(), 1);
    EXPECT_EQ(fanSets[0]->name(), QStringLiteral("Mine"));
    EXPECT_EQ(fanSets[0]->identifier(), QStringLiteral("Mine"));
    // Shows that fans were reported, so a lack of fans does not explain the absence of a "Manual"
    // set.
    EXPECT_FALSE(manager.sensorDataStore()->fanSensors().isEmpty());
}
