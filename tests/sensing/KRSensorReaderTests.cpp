/*
 * Drives a sensor reader against a scripted SMC device and checks the list it builds, how it
 * refreshes that list and how it delivers it. A test fills the device, creates a reader and calls
 * getAllSensors(), which fixes the set of sensors; later calls to read() change values inside
 * those same objects. Deliveries wait on the main queue until KRMainQueue::drain() runs, so tests
 * drain before they look at the recorder. The fixture installs a fresh device for each test and
 * removes it afterwards.
 */
#include "core/sensing/KRSensorReader.h"

#include "core/sensing/HIDWrapper.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/iokit/KRIOService.h"
#include "tests/sensing/KRTestSMCDevice.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <thread>

namespace {

using SensorList = KRSensorReader::SensorList;

// Counts the deliveries and keeps the last one with the thread it came on.
class Recorder : public KRBaseReaderDelegate {
public:
    // Compares against the thread of the application object, so a QCoreApplication must exist. The
    // cast needs the exact type, a shared pointer to a const list, and throws std::bad_any_cast
    // for anything else.
    void readerDidReadWithResult(KRBaseReader& reader, const std::any& result) override {
        ++deliveries;
        lastReader = &reader;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        list = std::any_cast<std::shared_ptr<const SensorList>>(result);
    }

    int deliveries = 0;
    const KRBaseReader* lastReader = nullptr;
    bool onMainThread = false;
    std::shared_ptr<const SensorList> list;
};

// Returns a pointer owned by the list, or null if the key is absent. Tests use the null result to
// show that a sensor was left out.
const KRSensor* find(const SensorList& sensors, const QString& key) {
    for (const auto& sensor : sensors) {
        if (sensor->key() == key) {
            return sensor.get();
        }
    }
    return nullptr;
}

QStringList keysOf(const SensorList& sensors) {
    QStringList keys;
    for (const auto& sensor : sensors) {
        keys << sensor->key();
    }
    return keys;
}

class KRSensorReaderTest : public testing::Test {
protected:
    void SetUp() override {
        smc = std::make_shared<KRTestSMCDevice>();
        KRIOService::setSMCDevice(smc);
    }
    // Drains first, so that a delivery still waiting from this test runs now and not in the middle
    // of the next one.
    void TearDown() override {
        KRMainQueue::drain();
        KRIOService::setSMCDevice(nullptr);
    }

    // An Intel machine with two fans and a few sensors the catalogue knows and one it does not.
    void setUpIntelMachine() {
        // The numbers of a fan are its speed, minimum and maximum, in that order.
        smc->setFans({{1200, 1000, 6000}, {1800, 1500, 5000}});
        smc->setTemperature("TXYZ", 33);
        smc->setTemperature("TC2C", 50);
        smc->setTemperature("TC5C", 60);
        smc->setTemperature("TC0c", 52);
        smc->setTemperature("TC1c", 54);
        smc->setTemperature("Ts0P", 31);
        // This 0 and the 120 below lie outside the accepted range, above 0 and up to 110, so
        // neither key gets a sensor when the list is built.
        smc->setTemperature("TA0P", 0);
        smc->setTemperature("TB0T", 120);
        smc->setTemperature("TC0P", 40);
        smc->setFloat("VD0R", 12.1f);
    }

    // Passes no HID providers, so the lists hold SMC and computed sensors only. A platform of 0
    // matches no processor family and keeps the catalogue rows of all of them.
    static std::shared_ptr<KRSensorReader>
    makeReader(unsigned long platform = KRSensorPlatformIntel) {
        return KRSensorReader::create({platform, {}}, {});
    }

    std::shared_ptr<KRTestSMCDevice> smc;
};

} // namespace

TEST_F(KRSensorReaderTest, BuildsNamedSortedListWithComputedSensors) {
    setUpIntelMachine();
    const auto reader = makeReader();
    // The returned pointer is gone after this line, but the reference stays valid because the
    // reader holds the same list, as the last check of this test confirms.
    const SensorList& sensors = *reader->getAllSensors();

    // CPU (exact rows, then patterns numbered in index order, then computed), mainboard, power
    // supply, fans, and the unknown sensor last. Readings of 0 and 120 are left out.
    EXPECT_EQ(keysOf(sensors),
              QStringList({"TC0P", "TC2C", "TC5C", "TC0c", "TC1c", "AverageCPU", "HottestCPU",
                           "Ts0P", "VD0R", "0", "1", "FastestFan", "TXYZ"}));
    // TC2C and TC5C become cores 1 and 2 because numbering follows the keys found, not their
    // indexes. TC0c and TC1c belong to another pattern, spelled with a small "core", and start
    // again at 1.
    const struct {
        const char* key;
        const char* name;
        KRSensorGroup group;
        bool average;
    } named[] = {
        {"TC0P", "CPU Proximity", KRSensorGroupCPU, false},
        {"TC2C", "CPU Core 1", KRSensorGroupCPU, true},
        {"TC5C", "CPU Core 2", KRSensorGroupCPU, true},
        {"TC0c", "CPU core 1", KRSensorGroupCPU, true},
        {"TC1c", "CPU core 2", KRSensorGroupCPU, true},
        {"Ts0P", "Palm Rest", KRSensorGroupMainboard, false},
        {"VD0R", "DC In", KRSensorGroupPowerSupply, false},
        {"TXYZ", "TXYZ", KRSensorGroupOther, false},
    };
    for (const auto& row : named) {
        const KRSensor* sensor = find(sensors, row.key);
        ASSERT_NE(sensor, nullptr) << row.key;
        EXPECT_EQ(sensor->name(), row.name);
        EXPECT_EQ(sensor->fullName(), row.name);
        EXPECT_EQ(sensor->group(), row.group);
        EXPECT_EQ(sensor->average(), row.average);
        EXPECT_EQ(sensor->sourceType(), KRSensorSourceSMC);
    }
    EXPECT_TRUE(find(sensors, "TXYZ")->isUnknownSensor());
    EXPECT_EQ(find(sensors, "VD0R")->type(), KRSensorTypeVoltage);

    const KRSensor* average = find(sensors, "AverageCPU");
    EXPECT_EQ(average->name(), "Average CPU");
    // The mean of the four sensors flagged for averaging: (50 + 60 + 52 + 54) / 4 = 54. TC0P reads
    // 40 but has no flag, so it stays out.
    EXPECT_DOUBLE_EQ(average->value(), 54);
    EXPECT_EQ(average->maxLimitValue(), 110);
    EXPECT_EQ(average->sourceType(), KRSensorSourceComputed);
    EXPECT_DOUBLE_EQ(find(sensors, "HottestCPU")->value(), 60);
    EXPECT_EQ(find(sensors, "AverageGPU"), nullptr);
    EXPECT_EQ(find(sensors, "HottestGPU"), nullptr);

    const KRSensor* fastest = find(sensors, "FastestFan");
    EXPECT_EQ(fastest->name(), "Fastest Fan");
    // Speed and limits all come from the same fan, the second one, which turns at 1800 against
    // 1200.
    EXPECT_DOUBLE_EQ(fastest->value(), 1800);
    EXPECT_DOUBLE_EQ(fastest->minLimitValue(), 1500);
    EXPECT_DOUBLE_EQ(fastest->maxLimitValue(), 5000);
    EXPECT_EQ(fastest->group(), KRSensorGroupFan);
    EXPECT_EQ(fastest->type(), KRSensorTypeFan);

    EXPECT_EQ(reader->getAllSensors(), reader->allSensors());
}

TEST_F(KRSensorReaderTest, ComputedSensorsNeedValuesAboveZeroAndTwoFans) {
    // The number of fans decides, not their speed: one running fan gives no fastest fan, while two
    // stopped fans do.
    const struct {
        std::vector<KRTestSMCDevice::Fan> fans;
        bool fastestFan;
    } cases[] = {{{}, false}, {{{1200, 1000, 6000}}, false}, {{{0, 0, 0}, {0, 0, 0}}, true}};
    for (const auto& c : cases) {
        // Each case needs its own device and reader, because a reader keeps the set of sensors it
        // found first.
        smc = std::make_shared<KRTestSMCDevice>();
        KRIOService::setSMCDevice(smc);
        smc->setFans(c.fans);
        // A GPU reading that takes no part in the averages makes no computed GPU sensor.
        smc->setTemperature("TG0D", 50);
        const auto sensors = makeReader()->getAllSensors();
        EXPECT_EQ(find(*sensors, "FastestFan") != nullptr, c.fastestFan) << c.fans.size();
        for (const char* key : {"AverageCPU", "HottestCPU", "AverageGPU", "HottestGPU"}) {
            EXPECT_EQ(find(*sensors, key), nullptr) << key;
        }
    }
}

TEST_F(KRSensorReaderTest, RefreshesBySettingsAndDeliversTheSameObjects) {
    setUpIntelMachine();
    const auto reader = makeReader();
    const auto recorder = std::make_shared<Recorder>();
    reader->setDelegate(recorder);
    const auto sensors = reader->getAllSensors();
    // Copies the pointers, so that after the refreshes the test can tell whether the list still
    // holds the same objects or has had some replaced.
    const std::vector<std::shared_ptr<KRSensor>> objects(sensors->begin(), sensors->end());

    smc->setTemperature("TC0P", 41);
    smc->setTemperature("TC2C", 70);
    smc->setTemperature("TXYZ", 35);
    // TA0P read 0 when the list was built and would be valid now, which shows that a refresh
    // doesn't add sensors.
    smc->setTemperature("TA0P", 45);
    smc->setFans({{1200, 1000, 6000}, {2400, 1500, 5000}});
    reader->read();
    EXPECT_EQ(recorder->deliveries, 0) << "delivered on the main queue, not at once";
    KRMainQueue::drain();
    ASSERT_EQ(recorder->deliveries, 1);
    EXPECT_TRUE(recorder->onMainThread);
    EXPECT_EQ(recorder->lastReader, reader.get());
    EXPECT_EQ(recorder->list, sensors);
    // The list was fetched before read(), so a new value here means the sensor objects were
    // updated in place.
    EXPECT_DOUBLE_EQ(find(*sensors, "TC0P")->value(), 41);
    EXPECT_DOUBLE_EQ(find(*sensors, "1")->value(), 2400);
    // Unknown and computed sensors keep their values while they are not shown; a key left out
    // at build time stays out.
    EXPECT_DOUBLE_EQ(find(*sensors, "TXYZ")->value(), 33);
    EXPECT_DOUBLE_EQ(find(*sensors, "AverageCPU")->value(), 54);
    EXPECT_DOUBLE_EQ(find(*sensors, "FastestFan")->value(), 1800);
    EXPECT_EQ(find(*sensors, "TA0P"), nullptr);

    // Both settings are changed before the next read(), which is the call that acts on them. The
    // device isn't touched in between, so the new values below are those the first read() passed
    // over.
    reader->setShowUnknownSensors(true);
    reader->setShowComputedSensors(true);
    reader->read();
    KRMainQueue::drain();
    ASSERT_EQ(recorder->deliveries, 2);
    EXPECT_EQ(recorder->list, sensors);
    // Comparing shared pointers compares addresses, and with both end iterators given, a
    // difference in length fails too.
    EXPECT_TRUE(std::equal(objects.begin(), objects.end(), sensors->begin(), sensors->end()));
    EXPECT_DOUBLE_EQ(find(*sensors, "TXYZ")->value(), 35);
    // Computed from the values refreshed in the same pass.
    EXPECT_DOUBLE_EQ(find(*sensors, "AverageCPU")->value(), (70 + 60 + 52 + 54) / 4.0);
    // TC2C went from 50 to 70 and passes TC5C, which still reads 60.
    EXPECT_DOUBLE_EQ(find(*sensors, "HottestCPU")->value(), 70);
    EXPECT_DOUBLE_EQ(find(*sensors, "FastestFan")->value(), 2400);
    EXPECT_EQ(find(*sensors, "TA0P"), nullptr);

    // A key that stops reading becomes 0 and stays in the list.
    smc->set("TC0P", "sp78", {});
    // The key now holds no bytes. A reading of 0 would have kept the sensor out at build time, but
    // a refresh doesn't repeat that check.
    reader->read();
    KRMainQueue::drain();
    EXPECT_EQ(find(*sensors, "TC0P")->value(), 0);
}

TEST_F(KRSensorReaderTest, ReleasedReaderOrMissingDelegateGetsNoDelivery) {
    setUpIntelMachine();
    const auto recorder = std::make_shared<Recorder>();
    auto reader = makeReader();
    reader->setDelegate(recorder);
    reader->read();
    // Releases the reader while its delivery can only be waiting, since nothing has drained the
    // queue yet. The waiting delivery must neither reach the recorder nor depend on the reader
    // being alive.
    reader.reset();
    KRMainQueue::drain();
    EXPECT_EQ(recorder->deliveries, 0);

    // Without a delegate, read() and the drain must simply finish, and the list must still be
    // there.
    const auto withoutDelegate = makeReader();
    withoutDelegate->read();
    KRMainQueue::drain();
    EXPECT_FALSE(withoutDelegate->getAllSensors()->empty());
}

TEST_F(KRSensorReaderTest, ListIsBuiltOnceWhenThreadsAskTogether) {
    setUpIntelMachine();
    const auto reader = makeReader();
    // allSensors() only reports what exists and is null before the first build, while
    // getAllSensors() builds the list on demand. Starting from null makes the threads below
    // compete for that first build.
    EXPECT_EQ(reader->allSensors(), nullptr);
    std::vector<std::shared_ptr<const SensorList>> lists(8);
    std::vector<std::thread> threads;
    for (auto& list : lists) {
        // The vector has its full size from the start, so each thread writes to its own slot and
        // no slot moves. The slots are read only after the joins.
        threads.emplace_back([&reader, &list] { list = reader->getAllSensors(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& list : lists) {
        EXPECT_EQ(list, lists.front());
    }
    // The same 13 sensors that the first test names for this machine. A second build running into
    // the first could leave duplicates.
    EXPECT_EQ(lists.front()->size(), 13u);
}

TEST_F(KRSensorReaderTest, SMCThatCannotBeOpenedGivesEmptyList) {
    setUpIntelMachine();
    smc->setOpenFails(true);
    const auto reader = makeReader();
    // The failure shows as an empty list and not as a null pointer, so callers can walk the result
    // without a check. The read() that follows must cope with the empty list too.
    EXPECT_TRUE(reader->getAllSensors()->empty());
    reader->read();
}

// With platform 0 the catalogue has two rows for each of these keys. The earlier row names the
// sensor, so Tp0P is a CPU core here and not "Powerboard Proximity", and neither key appears
// twice.
TEST_F(KRSensorReaderTest, FirstOfTwoRowsWithOneKeyNamesTheSensorOnce) {
    smc->setTemperature("Tp09", 44);
    smc->setTemperature("Tp0P", 46);
    const auto sensors = makeReader(0)->getAllSensors();
    ASSERT_EQ(keysOf(*sensors), QStringList({"Tp09", "Tp0P", "AverageCPU", "HottestCPU"}));
    EXPECT_EQ(find(*sensors, "Tp09")->name(), "CPU Efficiency Core 1");
    EXPECT_EQ(find(*sensors, "Tp0P")->name(), "CPU Performance Core 6");
}
