/*
 * Feeds sensor samples to a monitor and checks what reaches the store, the delegates and the
 * timer. Most samples are handed over directly on the test's thread with a clock the test sets, so
 * an hour of history runs without waiting. The last two tests start the real timer and drain the
 * main queue by hand, which lets them decide when a pending delivery or restart runs. Stored rows
 * have to be saved before a sample is delivered, since several checks compare saved with unsaved
 * state. Rows and readings are matched by sensor key.
 */
#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRGraphPointEntity.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRSensorMonitor.h"
#include "core/monitoring/KRSensorMonitorDelegate.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/store/KRStoreContext.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/monitoring/KRTestUpdateInterval.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using SensorList = KRSensorReader::SensorList;

// A Saturday noon, far from any boundary of the axis labels.
const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

qint16 categoryType(KRSensorType type) {
    return static_cast<qint16>(type);
}

// Writes one line per callback, such as "fans:1:saved": its name, the number of sensors, and
// whether the watched row still had unsaved changes at that moment. The order of calls and the
// order of save and callback can both be read from the log.
class Recorder : public KRSensorMonitorDelegate {
public:
    Recorder(QStringList& log, QString name, std::shared_ptr<KRSensorEntity> watched)
        : log_(log), name_(std::move(name)), watched_(std::move(watched)) {}
    void sensorMonitorDidReadSensors(const SensorList& sensors) override {
        log_.append(
            QStringLiteral("%1:%2:%3")
                .arg(name_)
                .arg(sensors.size())
                .arg(watched_->hasChanges() ? QStringLiteral("unsaved") : QStringLiteral("saved")));
    }

private:
    // The log is shared by reference, so several recorders append to one list and their relative
    // order shows. The list must outlive them.
    QStringList& log_;
    QString name_;
    std::shared_ptr<KRSensorEntity> watched_;
};

// Gives each test its own store, settings, reader and monitor, wired together by hand. The clock
// is a plain member, so a test moves time by assigning to it.
class KRSensorMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends the setup, and GoogleTest then skips the test body, which
        // would otherwise use a null monitor.
        ASSERT_TRUE(process.bus.isValid());
        settings = std::make_shared<KRSettingsDataStore>(process.prefs, process.store);
        reader = KRSensorReader::create(KRSensorReader::Machine{}, {});
        // The clock function reads clockTime at the time of the call, so later assignments reach a
        // monitor that already exists.
        monitor = KRSensorMonitor::create(
            {process.store, settings, reader, [this] { return clockTime; }});
    }

    KRSensorDataStore& store() { return *process.store; }
    std::shared_ptr<KRStoreContext> view() { return store().coreDataStack()->viewContext(); }

    // Takes 2, 5 or 10. The preference holds an index, not seconds, so reading it back through the
    // settings proves that the two agree. The write sends no notification, so a running monitor
    // does not hear of it from here.
    void setInterval(int seconds) {
        krWriteUpdateInterval(*process.prefs, seconds);
        ASSERT_EQ(settings->updateInterval(), seconds);
    }

    // Adds a sensor row with its category to the view context. Nothing is saved here: a test calls
    // store().save() once its rows are complete.
    std::shared_ptr<KRSensorEntity> row(const QString& key, KRSensorType type,
                                        KRSensorSourceType source = KRSensorSourceSMC) {
        const QString names[] = {QStringLiteral("Temperature"), QStringLiteral("Fan"),
                                 QStringLiteral("Voltage"), QStringLiteral("Current"),
                                 QStringLiteral("Power")};
        // The type value is the index into names, so the list has to stay in the order of the
        // KRSensorType values, and a type beyond the five listed must not be passed.
        auto category = store().createOrUpdateCategoryWithName(names[type], view());
        category->setType(categoryType(type));
        auto sensor = store().createSensorWithKey(key, view());
        sensor->setName(key + QStringLiteral(" name"));
        sensor->setFullName(key + QStringLiteral(" full"));
        sensor->setGroup(1);
        sensor->setSourceType(static_cast<qint16>(source));
        sensor->setCategory(category);
        return sensor;
    }

    // Makes the live counterpart of a stored row: the same key, with names formed in the same way.
    // Its limits are 0 and 200, so they differ from the bounds that tests set on rows.
    static std::shared_ptr<KRSensor> reading(const QString& key, KRSensorType type, double value,
                                             KRSensorSourceType source = KRSensorSourceSMC) {
        return KRSensor::instanceWithKey(key, key + QStringLiteral(" name"),
                                         key + QStringLiteral(" full"), value, 0, 200, type,
                                         KRSensorGroupCPU, KRSensorPlatformAll, source, false);
    }

    // One delivery of the monitor's own reader, as the main queue hands it over.
    void deliver(const SensorList& sensors) {
        // The list is copied but its sensors are shared pointers, so a test can change a sensor's
        // value and deliver the same object again. The call runs to its end on this thread, so
        // results can be checked straight after it.
        monitor->readerDidReadWithResult(*reader, std::make_shared<const SensorList>(sensors));
    }

    // Members are destroyed in reverse order, so the monitor's pointer goes first, then those of
    // the reader and settings, and the store comes last.
    KRTestSensorStore process{KRAppModeHelper};
    std::shared_ptr<KRSettingsDataStore> settings;
    std::shared_ptr<KRSensorReader> reader;
    std::shared_ptr<KRSensorMonitor> monitor;
    QDateTime clockTime = kStart;
};

// Runs 3600 simulated seconds at three update intervals and expects the same number of stored
// points from each, because the ticks count seconds and not samples.
TEST_F(KRSensorMonitorTest, OneSimulatedHourStoresPointsPerRangeOnTheirTicks) {
    struct Case {
        int interval;
        qsizetype hour, day, week;
    };
    // Hour points every 10 s, day points every 240 s, week points every 1800 s.
    for (const Case c : {Case{2, 360, 15, 2}, Case{5, 360, 15, 2}, Case{10, 360, 15, 2}}) {
        setInterval(c.interval);
        // A new monitor starts with fresh tick counters; the one from the round before would carry
        // its counts into this interval.
        monitor = KRSensorMonitor::create(
            {process.store, settings, reader, [this] { return clockTime; }});
        // A key per interval gives each round a row with an empty history, so the counts below do
        // not add up across rounds.
        const QString key = QStringLiteral("TC%1P").arg(c.interval);
        const auto stored = row(key, KRSensorTypeTemperature);
        store().save();
        const auto sensor = reading(key, KRSensorTypeTemperature, 40);
        clockTime = kStart;
        int firstHourSample = -1;
        // This makes 1800, 720 or 360 samples. The first is taken at kStart itself, so the last
        // one falls one interval short of the full hour.
        for (int sample = 0; sample < 3600 / c.interval; ++sample) {
            sensor->setValue(40 + sample % 7);
            deliver({sensor});
            // Remembers the one-based number of the sample that stored the first hour point.
            if (firstHourSample < 0 && !stored->hourGraphPoints().isEmpty()) {
                firstHourSample = sample + 1;
            }
            clockTime = clockTime.addSecs(c.interval);
        }
        // The point comes when 10 s worth of samples have been counted: the fifth sample at 2 s,
        // the second at 5 s, the first at 10 s.
        EXPECT_EQ(firstHourSample, 10 / c.interval) << c.interval;
        // 3600 s divided by 10, 240 and 1800 gives 360, 15 and 2 points.
        EXPECT_EQ(stored->hourGraphPoints().size(), c.hour) << c.interval;
        EXPECT_EQ(stored->dayGraphPoints().size(), c.day) << c.interval;
        EXPECT_EQ(stored->weekGraphPoints().size(), c.week) << c.interval;
        // The last sample of the hour was a day and a week tick too: three points of one time.
        const auto points = stored->graphPoints();
        // Stops the test before the index below could fall outside the list.
        ASSERT_GE(points.size(), 3);
        const double last = points.last()->pointX();
        EXPECT_EQ(points[points.size() - 3]->pointX(), last);
        // At an interval of 2 s this is kStart plus 3598 s, the time of sample 1800.
        EXPECT_EQ(last, kStart.toSecsSinceEpoch() + 3600 - c.interval);
        EXPECT_FALSE(stored->hasChanges());
    }
}

TEST_F(KRSensorMonitorTest, OneSampleStoresValuesExtremesAndAxisBoundsOfItsRows) {
    // At 10 s a single sample already completes an hour tick, so one delivery is enough to store a
    // graph point.
    setInterval(10);
    store().setShowHIDSensors(false);
    const auto voltage = row(QStringLiteral("VD0R"), KRSensorTypeVoltage);
    // A flat recorded range: minimum and maximum are both 12, which on their own would leave the
    // axis without any height.
    voltage->setRecordedMinValue(12.0);
    voltage->setRecordedMaxValue(12.0);
    const auto power = row(QStringLiteral("PSTR"), KRSensorTypePower);
    // The sample of 9.5 lies inside this range, so the expected bounds follow from these two
    // extremes alone.
    power->setRecordedMinValue(3.4);
    power->setRecordedMaxValue(17.2);
    const auto temperature = row(QStringLiteral("TC0P"), KRSensorTypeTemperature);
    temperature->setMinValue(0);
    temperature->setMaxValue(110);
    temperature->setRecordedMinValue(KRSensorEntity::kUnsetRecordedValue);
    temperature->setRecordedMaxValue(45);
    const auto hid = row(QStringLiteral("PMU tdie1"), KRSensorTypeTemperature, KRSensorSourceHID);
    hid->setValue(33);
    store().save();

    // Three readings have visible rows, one belongs to a hidden HID row, and TX9Z has no row at
    // all.
    deliver({reading(QStringLiteral("VD0R"), KRSensorTypeVoltage, 12.0),
             reading(QStringLiteral("PSTR"), KRSensorTypePower, 9.5),
             reading(QStringLiteral("TC0P"), KRSensorTypeTemperature, 52.5),
             reading(QStringLiteral("PMU tdie1"), KRSensorTypeTemperature, 61, KRSensorSourceHID),
             reading(QStringLiteral("TX9Z"), KRSensorTypeTemperature, 70)});

    // For the flat range the lower bound is 10.8, which is 90 percent of 12, while the upper bound
    // stays at 12.
    EXPECT_DOUBLE_EQ(voltage->minValue(), 10.8);
    EXPECT_DOUBLE_EQ(voltage->maxValue(), 12);
    // The bounds are whole numbers around the recorded range: 3.4 goes down to 3 and 17.2 goes up
    // to 18.
    EXPECT_DOUBLE_EQ(power->minValue(), 3);
    EXPECT_DOUBLE_EQ(power->maxValue(), 18);
    EXPECT_DOUBLE_EQ(temperature->value(), 52.5);
    // Axis bounds belong to voltage, current and power only.
    EXPECT_DOUBLE_EQ(temperature->minValue(), 0);
    EXPECT_DOUBLE_EQ(temperature->maxValue(), 110);
    // An unset minimum stays unset; the maximum follows the value.
    EXPECT_DOUBLE_EQ(temperature->recordedMinValue(), KRSensorEntity::kUnsetRecordedValue);
    EXPECT_DOUBLE_EQ(temperature->recordedMaxValue(), 52.5);
    // A hidden HID row and a sensor without a row leave the store alone.
    EXPECT_DOUBLE_EQ(hid->value(), 33);
    EXPECT_TRUE(hid->graphPoints().isEmpty());
    // A sample updates rows that exist and does not create one for an unknown key.
    EXPECT_EQ(store().getSensorByKey(QStringLiteral("TX9Z")), nullptr);
    EXPECT_EQ(temperature->hourGraphPoints().size(), 1);
    // The monitor's own list keeps all five readings, including the hidden one and the one without
    // a row.
    EXPECT_EQ(monitor->allSensors().size(), 5U);
}

TEST_F(KRSensorMonitorTest, DelegatesHearOfTheSampleAfterTheSaveInTheOrderAdded) {
    setInterval(2);
    const auto stored = row(QStringLiteral("TC0P"), KRSensorTypeTemperature);
    store().save();
    QStringList log;
    auto fans = std::make_shared<Recorder>(log, QStringLiteral("fans"), stored);
    auto logger = std::make_shared<Recorder>(log, QStringLiteral("logger"), stored);
    auto gone = std::make_shared<Recorder>(log, QStringLiteral("gone"), stored);
    auto alerts = std::make_shared<Recorder>(log, QStringLiteral("alerts"), stored);
    monitor->addDelegate(fans);
    monitor->addDelegate(logger);
    monitor->addDelegate(gone);
    monitor->addDelegate(alerts);
    // Adding a delegate again neither calls it twice nor moves it to the end: fans shows up once,
    // in first place.
    monitor->addDelegate(fans);
    // Drops the last reference the test holds. The expected log has no line from this recorder, so
    // the monitor must not keep its delegates alive.
    gone.reset();

    deliver({reading(QStringLiteral("TC0P"), KRSensorTypeTemperature, 50)});
    EXPECT_EQ(log, (QStringList{QStringLiteral("fans:1:saved"), QStringLiteral("logger:1:saved"),
                                QStringLiteral("alerts:1:saved")}));

    // A delivery of another reader is not the monitor's.
    auto other = KRSensorReader::create(KRSensorReader::Machine{}, {});
    // Had the monitor accepted this empty list, the three live recorders would each have added a
    // line.
    monitor->readerDidReadWithResult(*other, std::make_shared<const SensorList>());
    EXPECT_EQ(log.size(), 3);
}

// Each range has its own cut-off: 3600 s for range 0, 86400 s for range 1 and 604800 s for range
// 2. A point exactly that old stays, and one a millisecond older goes.
TEST_F(KRSensorMonitorTest, PurgeDeletesPointsOlderThanTheirCutOffAndSavesOnlyThen) {
    const auto stored = row(QStringLiteral("TC0P"), KRSensorTypeTemperature);
    const double now = kStart.toSecsSinceEpoch();
    const struct {
        qint16 range;
        double age;
        bool kept;
    } points[] = {
        {0, 3600, true},   {0, 3600.001, false},   {1, 86400, true}, {1, 86400.001, false},
        {2, 604800, true}, {2, 604800.001, false}, {0, 10, true},
    };
    for (const auto& p : points) {
        auto point = store().createGraphPoint();
        point->setPointX(now - p.age);
        // The age doubles as the point's value, so the survivors can be told apart after the
        // purge.
        point->setPointY(p.age);
        point->setTimeRange(p.range);
        point->setSensor(stored);
    }
    store().save();

    monitor->removeOutOfDateGraphPoints();
    QList<double> ages;
    for (const auto& point : stored->graphPoints()) {
        ages.append(point->pointY());
    }
    // The survivors keep the order in which they were added; the 10 s point was added last.
    EXPECT_EQ(ages, (QList<double>{3600, 86400, 604800, 10}));
    EXPECT_FALSE(stored->hasChanges());
    // Counting the entity in the whole store shows that the purged points were deleted, not just
    // detached from their sensor.
    EXPECT_EQ(store().coreDataStack()->objectsOf(KRGraphPointEntity::kEntityName).size(), 4U);

    // The kept points keep their places: the purge deletes, it never renumbers.
    const auto places = [this] {
        sqlite3* db = nullptr;
        // Reads the order column through a separate SQLite connection, so the check sees what was
        // written to the file and not the objects in memory.
        sqlite3_open(store().coreDataStack()->storeURL().toUtf8().constData(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT \"_order_sensor\" FROM \"GraphPoint\" ORDER BY 1", -1,
                           &statement, nullptr);
        QList<qint64> result;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            result.append(sqlite3_column_int64(statement, 0));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return result;
    };
    // Places start at 1 in the order of adding. The second, fourth and sixth points were deleted,
    // and their places stay empty.
    EXPECT_EQ(places(), (QList<qint64>{1, 3, 5, 7}));

    // Nothing out of date: an unrelated change stays unsaved.
    stored->setName(QStringLiteral("renamed"));
    // With no point to delete the purge must not save, or it would write changes that belong to
    // someone else.
    monitor->removeOutOfDateGraphPoints();
    EXPECT_TRUE(stored->hasChanges());
}

// The monitor keeps its rows from one sample to the next; what another process writes in between
// (a new row, a row it removed) still reaches the next sample.
TEST_F(KRSensorMonitorTest, RowsAnotherProcessAddsOrRemovesReachTheNextSample) {
    setInterval(2);
    row(QStringLiteral("TA0P"), KRSensorTypeTemperature);
    store().save();
    // Both sensors are delivered each time, though only TA0P has a row at first. What changes
    // between deliveries is the store, not the sample.
    const SensorList sensors = {reading(QStringLiteral("TA0P"), KRSensorTypeTemperature, 40),
                                reading(QStringLiteral("TB0P"), KRSensorTypeTemperature, 50)};
    deliver(sensors);
    EXPECT_EQ(monitor->storedRows().size(), 1);

    // Another process's connection to the same store file.
    KRCoreDataStack other(QStringLiteral(":/Database.momd"), store().coreDataStack()->storeURL(),
                          false);
    auto added = other.insertNewObjectOf(KRSensorEntity::kEntityName, other.viewContext());
    // The new row gets a key and nothing else, so the monitor must accept a row whose other
    // attributes were not filled in.
    added->setValue(QStringLiteral("key"), QStringLiteral("TB0P"));
    other.saveViewContext();
    deliver(sensors);
    // Fatal on purpose: value() gives a null pointer for a missing key, and the next line
    // dereferences it.
    ASSERT_TRUE(monitor->storedRows().contains(QStringLiteral("TB0P")));
    EXPECT_DOUBLE_EQ(monitor->storedRows().value(QStringLiteral("TB0P"))->value(), 50);
    // A stack opened after the delivery has no earlier objects of its own, so the value it finds
    // was saved to the file and not merely set in the monitor's context.
    KRCoreDataStack check(QStringLiteral(":/Database.momd"), store().coreDataStack()->storeURL(),
                          false);
    const auto stored =
        check.objectsOf(KRSensorEntity::kEntityName,
                        KRPredicate::equal(QStringLiteral("key"), QStringLiteral("TB0P")));
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_DOUBLE_EQ(stored.front()->doubleValue(QStringLiteral("value")), 50);

    for (const auto& gone : other.objectsOf(KRSensorEntity::kEntityName)) {
        if (gone->stringValue(QStringLiteral("key")) == QStringLiteral("TA0P")) {
            other.viewContext()->deleteObject(gone);
        }
    }
    other.saveViewContext();
    deliver(sensors);
    // TA0P is still part of the delivered sample, yet its row has to leave the kept rows once it
    // is gone from the store.
    EXPECT_FALSE(monitor->storedRows().contains(QStringLiteral("TA0P")));
}

TEST_F(KRSensorMonitorTest, StartReadsAtOnceAndSkipsATickWhileTheDeliveryIsPending) {
    setInterval(2);
    // The history points below are placed 20 s before this time, well within the shortest cut-off
    // of an hour.
    clockTime = QDateTime::currentDateTimeUtc();
    // Fills the list of sensors before start(), so the rows can be made to match it.
    monitor->setup();
    ASSERT_FALSE(monitor->allSensors().empty());
    // The database build's rows, for the sensors the simulated Mac has.
    for (const auto& sensor : monitor->allSensors()) {
        const auto stored = row(sensor->key(), sensor->type(), sensor->sourceType());
        // Both extremes are set to values the history cannot give, so a start that left them alone
        // would show.
        stored->setRecordedMinValue(500);
        stored->setRecordedMaxValue(KRSensorEntity::kUnsetRecordedValue);
        auto point = store().createGraphPoint();
        point->setPointX(clockTime.toSecsSinceEpoch() - 20);
        point->setPointY(1);
        point->setSensor(stored);
    }
    store().save();
    QStringList log;
    const auto first = store().getSensorByKey(monitor->allSensors().front()->key());
    auto recorder = std::make_shared<Recorder>(log, QStringLiteral("r"), first);
    monitor->addDelegate(recorder);

    monitor->start();
    // The extremes restart from the history.
    EXPECT_DOUBLE_EQ(first->recordedMinValue(), 1);
    // The timer's first tick comes at once, while the start's own delivery waits for this thread.
    std::this_thread::sleep_for(300ms);
    // Runs the delivery that was held back by the sleep. One log line means that the timer's tick
    // in the meantime did not add a second read.
    KRMainQueue::drain();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.front().endsWith(QStringLiteral(":saved")));
    // One sample has been counted. At 2 s the hour tick needs five, so this sample has not
    // completed one.
    EXPECT_EQ(monitor->timerCountForHour(), 1);
    EXPECT_GT(first->value(), 0);

    // A new interval re-times the loop and restarts the counters.
    setInterval(5);
    // Called by hand, because setInterval writes the preference without a notification.
    monitor->settingsDataStoreUpdateFrequencyDidChange(5);
    // The old interval is still in force right after the call: the restart is queued and not run
    // inside the notification.
    EXPECT_EQ(monitor->sensorTimer().interval(), 2);
    // The restart queued on the main queue, without what it posts in turn.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(store().coreDataStack()->stalenessInterval(), 5);
    EXPECT_EQ(monitor->sensorTimer().interval(), 5);
    // The restart has cleared the counter, and the read it began has not been delivered yet.
    EXPECT_EQ(monitor->timerCountForHour(), 0);
    // Ends the loop, so that no later tick posts a read while the fixture is taken down.
    monitor->sensorTimer().stop();
}

// Sends the notification a thousand times, first with the interval already in use and then with
// changing ones. The first flood must do nothing and the second must cause a single restart.
TEST_F(KRSensorMonitorTest, AFloodOfIntervalNotificationsRestartsOnlyForAChangeAndOnce) {
    setInterval(10);
    monitor->setup();
    const auto stored = row(monitor->allSensors().front()->key(), KRSensorTypeTemperature);
    store().save();
    QStringList log;
    auto recorder = std::make_shared<Recorder>(log, QStringLiteral("r"), stored);
    monitor->addDelegate(recorder);
    monitor->start();
    // The timer's first tick comes at once and is skipped while the start's own read waits.
    std::this_thread::sleep_for(300ms);
    KRMainQueue::drain();
    // Each start reads once at once; the timer's next read is 10 s away.
    const qsizetype samples = log.size();
    ASSERT_EQ(samples, 1);
    // A marker value: a restart sets the staleness to the update interval, so 99 survives only as
    // long as no restart runs.
    store().coreDataStack()->setStalenessInterval(99);

    // Any process of the user can send the notification, as often as it likes.
    for (int i = 0; i < 1000; ++i) {
        monitor->settingsDataStoreUpdateFrequencyDidChange(10);
    }
    KRMainQueue::drain();
    EXPECT_EQ(log.size(), samples);
    EXPECT_EQ(store().coreDataStack()->stalenessInterval(), 99);

    // Changes that arrive before the restart runs share it, at the interval stored by then.
    setInterval(5);
    for (int i = 0; i < 1000; ++i) {
        // The argument alternates between 2 and 5, starting with 2 at i = 0 and ending with 5 at i
        // = 999. The stored interval is 5 throughout.
        monitor->settingsDataStoreUpdateFrequencyDidChange(i % 2 == 0 ? 2 : 5);
    }
    // Runs the queued restart first, so the sleep that follows covers the new timer's immediate
    // tick while the restart's own read is still waiting.
    QCoreApplication::sendPostedEvents();
    std::this_thread::sleep_for(300ms);
    KRMainQueue::drain();
    // One more sample for the whole flood: a restart per notification would have read again and
    // again.
    EXPECT_EQ(log.size(), samples + 1);
    EXPECT_EQ(store().coreDataStack()->stalenessInterval(), 5);
    EXPECT_EQ(monitor->sensorTimer().interval(), 5);
    monitor->sensorTimer().stop();
}

} // namespace
