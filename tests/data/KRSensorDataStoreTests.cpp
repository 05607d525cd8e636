#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/store/KRStoreContext.h"
#include "platform/store/KRStoreCoordinator.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"

#include <gtest/gtest.h>

namespace {

// Collects the distributed notifications of one name that reach this process.
class NotificationRecorder : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString& name, const QVariantMap& info) override {
        received.append({name, info});
    }
    QList<QPair<QString, QVariantMap>> received;
};

// Turns delegate callbacks into short strings in arrival order, so one list comparison shows which
// fired, how often and in what sequence.
class DelegateRecorder : public KRSensorDataStoreDelegate {
public:
    void sensorDataStoreMainSensorDidChange(const std::shared_ptr<KRSensorEntity>& s) override {
        calls.append(QStringLiteral("main:") + (s ? s->key() : QStringLiteral("none")));
    }
    void sensorDataStoreSensorsDidChanged(
        const QList<std::shared_ptr<KRSensorEntity>>& sensors) override {
        QStringList values;
        for (const auto& s : sensors) {
            // The value is read during the callback, so the text proves what the row held when the
            // delegate was told. QString::number writes 55.0 as "55".
            values.append(QString::number(s->value()));
        }
        calls.append(QStringLiteral("sensors:") + values.join(QLatin1Char(',')));
    }
    void sensorDataStoreSensorSettingsDidChange() override { calls.append(QStringLiteral("s")); }
    void sensorDataStoreFanSettingsDidChange() override { calls.append(QStringLiteral("f")); }
    void sensorDataStoreFanControlSettingsDidChange() override {
        calls.append(QStringLiteral("fc"));
    }
    QStringList calls;
};

class KRSensorDataStoreTest : public testing::Test {
protected:
    // Called by each test instead of SetUp because the app mode differs between them. The process
    // object comes first: its bus has to be in place before observers are registered with the
    // notification center.
    void start(unsigned mode) {
        process = std::make_unique<KRTestSensorStore>(mode);
        ASSERT_TRUE(process->bus.isValid());
        recorder = std::make_shared<NotificationRecorder>();
        for (const QString& name :
             {KRSensorDataStore::kMainSensorDidChangeNotification,
              KRSensorDataStore::kDataDidWriteNotification,
              KRSensorDataStore::kSensorSettingsDidChangeNotification,
              KRSensorDataStore::kFanControlSettingsDidChangeNotification, kMarker}) {
            // One recorder serves all these names, so its list mixes them; count separates them
            // again by name. Fan settings are not in the list, so tests see those through the
            // delegate only.
            KRDistributedNotificationCenter::defaultCenter().addObserver(recorder, name);
        }
    }

    KRSensorDataStore& store() { return *process->store; }
    KRPrefData& prefs() { return *process->prefs; }
    std::shared_ptr<KRStoreContext> view() { return store().coreDataStack()->viewContext(); }

    // Reuses the Temperature category if it is already there and puts the row in the view context.
    // No save is requested, so a test that needs the row in the file has to call save itself.
    std::shared_ptr<KRSensorEntity> temperature(const QString& key, int sourceType = 0) {
        auto category =
            store().createOrUpdateCategoryWithName(QStringLiteral("Temperature"), view());
        category->setType(0);
        auto row = store().createSensorWithKey(key, view());
        row->setName(key + QStringLiteral(" name"));
        row->setFullName(key + QStringLiteral(" full"));
        row->setGroup(1);
        row->setSourceType(static_cast<qint16>(sourceType));
        row->setCategory(category);
        return row;
    }

    // Lets every post queued so far leave and come back: a marker posted last arrives after
    // them, since one sender's signals keep their order on the bus.
    void settle() {
        // Taken before the post, so that markers from earlier calls do not end the wait and settle
        // can be used several times in one test.
        const int before = count(kMarker);
        KRNotificationUtils::postGlobalNotification(kMarker);
        ASSERT_TRUE(krWaitUntil([&] { return count(kMarker) > before; }));
    }

    // Has to be among the names registered in start; otherwise settle would wait for a marker that
    // no observer reports.
    static inline const QString kMarker = QStringLiteral("KRSensorDataStoreTestMarker");

    int count(const QString& name) const {
        int n = 0;
        for (const auto& entry : recorder->received) {
            n += entry.first == name ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<KRTestSensorStore> process;
    std::shared_ptr<NotificationRecorder> recorder;
};

TEST_F(KRSensorDataStoreTest, FreshSuiteDefaults) {
    start(KRAppModeMain);
    EXPECT_TRUE(store().tempUnitCelsius());
    EXPECT_TRUE(store().showComputedSensors());
    EXPECT_FALSE(store().showUnknownSensors());
    EXPECT_FALSE(store().showHIDSensors());
    EXPECT_EQ(store().fanValueType(), 0u);
    EXPECT_EQ(store().fanControlMode(), 0u);
    EXPECT_TRUE(store().manualLinkEnabled());
    EXPECT_FALSE(store().autoBoostNotificationEnabled());
    EXPECT_FALSE(store().didAutoBoost());
    EXPECT_TRUE(store().manualFanSetId().isNull());
    // With no identifier stored there is no set to look up, so the result is null.
    EXPECT_FALSE(store().manualFanSet());
    // Reading a default writes nothing.
    EXPECT_FALSE(prefs().objectForKey(KRSensorDataStore::kTempUnitCelsiusKey).isValid());
}

TEST_F(KRSensorDataStoreTest, SettersBroadcastAndDelegatesHear) {
    start(KRAppModeMain);
    auto delegate = std::make_shared<DelegateRecorder>();
    store().addDelegate(delegate);
    // Five settings change, but the delegate hears of three, in the order of the calls. A setting
    // that starts or stops telling the delegate alters the list compared below.
    store().setTempUnitCelsius(false);
    store().setFanValueType(1);
    store().setFanControlMode(2);
    store().setDidAutoBoost(true);
    store().setAutoBoostNotificationEnabled(true);
    settle();
    EXPECT_FALSE(store().tempUnitCelsius());
    EXPECT_EQ(store().fanValueType(), 1u);
    EXPECT_EQ(store().fanControlMode(), 2u);
    EXPECT_TRUE(store().didAutoBoost());
    EXPECT_TRUE(store().autoBoostNotificationEnabled());
    EXPECT_EQ(delegate->calls, QStringList({"s", "f", "fc"}));
    ASSERT_EQ(count(KRSensorDataStore::kSensorSettingsDidChangeNotification), 1);
    // The temperature unit was changed first and posts keep their order, so the first entry is the
    // sensor settings broadcast.
    const QVariantMap info = recorder->received.first().second;
    EXPECT_EQ(info.value(KRSensorDataStore::kTempUnitCelsiusKey).toBool(), false);
    EXPECT_EQ(info.value(QStringLiteral("appMode")).toInt(), int(KRAppModeMain));
}

TEST_F(KRSensorDataStoreTest, LegacyFanSetKeyIsCopiedQuietly) {
    start(KRAppModeMain);
    // Stored without a notification name, so the setup itself broadcasts nothing that would blur
    // the count at the end.
    prefs().setObject(QStringLiteral("1700000000"), KRSensorDataStore::kLegacyFanSetNameKey);
    auto delegate = std::make_shared<DelegateRecorder>();
    store().addDelegate(delegate);
    // The read itself does the copying: with the new key absent, the getter returns the legacy
    // value and stores it under the new key. The legacy key keeps its value.
    EXPECT_EQ(store().manualFanSetId(), QStringLiteral("1700000000"));
    EXPECT_EQ(prefs().stringForKey(KRSensorDataStore::kManualFanSetIdKey),
              QStringLiteral("1700000000"));
    EXPECT_EQ(prefs().stringForKey(KRSensorDataStore::kLegacyFanSetNameKey),
              QStringLiteral("1700000000"));
    settle();
    // Copying during a read is not a change of setting, so neither this process's delegate nor
    // other processes may hear of it.
    EXPECT_TRUE(delegate->calls.isEmpty());
    EXPECT_EQ(count(KRSensorDataStore::kFanControlSettingsDidChangeNotification), 0);
    // Once the new key exists it wins.
    store().setManualFanSetId(QStringLiteral("42"));
    // The legacy key still holds 1700000000, so reading 42 shows which of the two has precedence.
    EXPECT_EQ(store().manualFanSetId(), QStringLiteral("42"));
}

// The order of rows is the order of creation, which decides the last fallback: with neither
// AverageCPU nor TC0P present, TB1T wins over TA0P because it was created first.
struct MainSensorCase {
    const char* name;
    const char* stored; // null: no key in the suite
    QStringList rows;
    const char* expected; // null: none
};

TEST_F(KRSensorDataStoreTest, MainSensorFallbackChain) {
    start(KRAppModeMain);
    const MainSensorCase cases[] = {
        {"stored key", "TA0P", {"TC0P", "TA0P", "AverageCPU"}, "TA0P"},
        {"stale key", "GONE", {"TA0P", "AverageCPU", "TC0P"}, "AverageCPU"},
        {"proximity without average", nullptr, {"TA0P", "TC0P"}, "TC0P"},
        {"first temperature", nullptr, {"TB1T", "TA0P"}, "TB1T"},
        {"none", nullptr, {}, nullptr},
    };
    for (const MainSensorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one store, so rows of the previous case have to go before the next set
        // is created.
        for (const auto& row : store().allSensors()) {
            store().deleteObject(row);
        }
        prefs().setObject(c.stored ? QVariant(QString::fromLatin1(c.stored)) : QVariant(),
                          KRSensorDataStore::kMainSensorKey);
        for (const QString& key : c.rows) {
            temperature(key);
        }
        // Makes the store forget the main sensor of the previous case. This also removes the
        // stored key, which is why it is written again right after; the sensor rows stay.
        store().clearData();
        prefs().setObject(c.stored ? QVariant(QString::fromLatin1(c.stored)) : QVariant(),
                          KRSensorDataStore::kMainSensorKey);
        // The stored key wins if a row has it, then AverageCPU, then TC0P, then the first
        // temperature row, and otherwise the result is null. "GONE" matches no row, so AverageCPU
        // is chosen although TA0P was created earlier.
        const auto main = store().mainSensor();
        if (c.expected) {
            ASSERT_TRUE(main);
            EXPECT_EQ(main->key(), QString::fromLatin1(c.expected));
        } else {
            EXPECT_FALSE(main);
        }
        // The fallback is never written; a stale key stays.
        EXPECT_EQ(prefs().objectForKey(KRSensorDataStore::kMainSensorKey).isValid(),
                  c.stored != nullptr);
    }
}

TEST_F(KRSensorDataStoreTest, ClearDataRemovesTheMainSensorAndTheFanModeAndBroadcasts) {
    start(KRAppModeMain);
    const auto row = temperature(QStringLiteral("TA0P"));
    store().setMainSensor(row);
    EXPECT_EQ(prefs().stringForKey(KRSensorDataStore::kMainSensorKey), QStringLiteral("TA0P"));
    store().setFanControlMode(KRSensorDataStore::FanControlManual);
    store().setManualFanSetId(QStringLiteral("Manual"));
    prefs().setObject(QStringLiteral("Manual"), KRSensorDataStore::kLegacyFanSetNameKey);
    store().clearData();
    // Back in system mode, with no fan set chosen that went with the store.
    for (const QString& key :
         {KRSensorDataStore::kMainSensorKey, KRSensorDataStore::kFanControlModeKey,
          KRSensorDataStore::kManualFanSetIdKey, KRSensorDataStore::kLegacyFanSetNameKey}) {
        EXPECT_FALSE(prefs().objectForKey(key).isValid()) << key.toStdString();
    }
    EXPECT_EQ(store().fanControlMode(), KRSensorDataStore::FanControlSystem);
    EXPECT_TRUE(store().manualFanSetId().isNull());
    settle();
    EXPECT_EQ(count(KRSensorDataStore::kFanControlSettingsDidChangeNotification), 3);
    ASSERT_EQ(count(KRSensorDataStore::kMainSensorDidChangeNotification), 2);
    QVariantMap info;
    for (const auto& [name, userInfo] : recorder->received) {
        if (name == KRSensorDataStore::kMainSensorDidChangeNotification) {
            info = userInfo;
        }
    }
    EXPECT_EQ(info.keys(), QStringList({"appMode"}));
}

TEST_F(KRSensorDataStoreTest, HelperSavesAnnounceEveryWrite) {
    start(KRAppModeHelper);
    ASSERT_TRUE(store().coreDataStack()->writeOnly());
    const auto child = store().newContext();
    ASSERT_TRUE(child);
    // Returns only when the block has finished, so the save comes before the marker that settle
    // posts and its announcement is counted.
    child->performAndWait([&] {
        store().createSensorWithKey(QStringLiteral("TA0P"), child);
        store().saveContext(child);
    });
    settle();
    EXPECT_EQ(count(KRSensorDataStore::kDataDidWriteNotification), 1);
    // A save without changes writes nothing and announces nothing.
    store().save();
    settle();
    EXPECT_EQ(count(KRSensorDataStore::kDataDidWriteNotification), 1);
}

TEST_F(KRSensorDataStoreTest, MainApplicationSavesAnnounceNothing) {
    start(KRAppModeMain);
    temperature(QStringLiteral("TA0P"));
    // A new row is pending here, so the silence comes from the app mode and not from an empty
    // save.
    store().save();
    settle();
    EXPECT_EQ(count(KRSensorDataStore::kDataDidWriteNotification), 0);
}

TEST_F(KRSensorDataStoreTest, AnotherProcessWriteIsReadBeforeDelegatesHear) {
    start(KRAppModeMain);
    const auto row = temperature(QStringLiteral("TA0P"));
    row->setValue(40);
    // Puts the row with 40 into the file, where the second connection below can fetch it.
    store().save();
    auto delegate = std::make_shared<DelegateRecorder>();
    store().addDelegate(delegate);

    // The helper writes through its own connection to the same store file, then announces it.
    const KRStoreModel& model = view()->coordinator()->model();
    // The model belongs to the view's coordinator. A shared_ptr aliased to an empty owner points
    // at it without ever deleting it, so the first coordinator must outlive this one.
    auto coordinator = std::make_shared<KRStoreCoordinator>(
        std::shared_ptr<const KRStoreModel>(std::shared_ptr<void>(), &model));
    ASSERT_TRUE(coordinator->addStore(view()->coordinator()->storePath()));
    auto helper = KRStoreContext::create(KRStoreContext::ConcurrencyType::MainQueue, coordinator);
    KRFetchRequest request = KRSensorEntity::fetchRequest();
    const auto rows = helper->fetchAs<KRSensorEntity>(request);
    ASSERT_EQ(rows.size(), 1u);
    // Only the helper's copy changes here; the view context learns of 55 through the file and the
    // notice.
    rows.front()->setValue(55);
    ASSERT_TRUE(helper->save());
    // Carries the helper's mode because the second context plays that process.
    KRDistributedNotificationCenter::defaultCenter().postNotification(
        KRSensorDataStore::kDataDidWriteNotification,
        {{QStringLiteral("appMode"), uint(KRAppModeHelper)}});
    settle();
    // "sensors:40" would mean that the delegate was told before the new value had been read.
    EXPECT_EQ(delegate->calls, QStringList({"sensors:55"}));
    // The pointer dates from before the write, so the existing row was refreshed in place and
    // callers may keep theirs.
    EXPECT_DOUBLE_EQ(row->value(), 55);
}

TEST_F(KRSensorDataStoreTest, FanSetIdentifiersAreWholeFreeSeconds) {
    start(KRAppModeMain);
    // The clock stands still at 1000.6 s. The first identifier becomes 1001, not 1000; the second
    // call finds 1001 taken and moves on to 1002.
    store().setClock([] { return QDateTime::fromMSecsSinceEpoch(1000600); });
    const auto first = store().createFanSetWithName(QStringLiteral("A"), {});
    const auto second = store().createFanSetWithName(QStringLiteral("B"), {});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->identifier(), QStringLiteral("1001"));
    EXPECT_EQ(second->identifier(), QStringLiteral("1002"));
    EXPECT_EQ(store().getFanSetById(QStringLiteral("1002")), second);
    EXPECT_EQ(store().allFanSets().size(), 2);
}

TEST_F(KRSensorDataStoreTest, FanSensorsLeaveOutComputedOnes) {
    start(KRAppModeMain);
    auto fans = store().createOrUpdateCategoryWithName(QStringLiteral("Fan"), view());
    fans->setType(1);
    // Source type 2 stands for a computed sensor. FastestFan is therefore missing from fanSensors,
    // while allSensors counts it along with F0Ac and TA0P.
    for (const auto& [key, source] : {std::pair{"F0Ac", 0}, {"FastestFan", 2}}) {
        auto row = store().createSensorWithKey(QString::fromLatin1(key), view());
        row->setSourceType(static_cast<qint16>(source));
        row->setCategory(fans);
    }
    temperature(QStringLiteral("TA0P"));
    const auto fanRows = store().fanSensors();
    ASSERT_EQ(fanRows.size(), 1);
    EXPECT_EQ(fanRows.first()->key(), QStringLiteral("F0Ac"));
    EXPECT_EQ(store().allSensors().size(), 3);
    // Asking for a key that already has a row returns that row, so no second F0Ac appears.
    EXPECT_EQ(store().createSensorWithKey(QStringLiteral("F0Ac"), view()), fanRows.first());

    // The category is found by its type, so the Fan category must have been given type 1
    // beforehand. The custom row then counts as a fan and raises the number from one to two.
    const auto custom =
        store().createSensorWithCustomInfo({{QStringLiteral("key"), QStringLiteral("MYFN")},
                                            {QStringLiteral("name"), QStringLiteral("My fan")},
                                            {QStringLiteral("category_type"), 1}});
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustom());
    EXPECT_EQ(custom->category(), fans);
    EXPECT_EQ(store().fanSensors().size(), 2);
}

} // namespace

namespace {

// The rows and the value texts read their settings through the store the data manager made.
TEST(KRSensorDataStoreProcessTest, DataManagerStoreIsTheProcessStore) {
    // Comes ahead of the data manager because it sets the environment variable from which a
    // session bus connection takes its address.
    KRPrivateSessionBus bus;
    ASSERT_TRUE(bus.isValid());
    KRDataManager::setupWithAppMode(KRAppModeMain);
    EXPECT_EQ(KRSensorDataStore::current(), KRDataManager::shared().sensorDataStore().get());
}

} // namespace
