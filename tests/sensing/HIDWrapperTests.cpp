/*
 * These tests follow HID readings from the services to the sensors the application shows.
 * HIDWrapper turns services into one dictionary per sensor type and into a flat list of unnamed
 * sensors. KRSensorReader then gives those sensors names and groups, drops unusable readings, adds
 * computed sensors and refreshes the values. The reader tests are compiled only where
 * KELVARA_APPLE_SILICON is set, and the fixture puts a test SMC device in place before a reader is
 * made.
 */
#include "core/sensing/HIDWrapper.h"

#include "core/sensing/KRSensorReader.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/iokit/HIDHwmonProvider.h"
#include "platform/iokit/HIDProfileProvider.h"
#include "platform/iokit/KRIOService.h"
#include "tests/sensing/KRTestSMCDevice.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

const std::string hwmonRoot = KELVARA_SOURCE_DIR "/tests/sensing/fixtures/hwmon";

// Makes a new provider on each call, so no test shares one with another.
HIDEventSystemClient::Providers hwmonFixture() {
    return {std::make_shared<HIDHwmonProvider>(hwmonRoot)};
}

} // namespace

TEST(HIDWrapper, OneEntryPerProductLaterServiceWins) {
    const HIDWrapper hid(hwmonFixture());
    const auto temperatures = hid.getSensorsDictByType(KRSensorTypeTemperature);
    ASSERT_TRUE(temperatures);
    // No entry for the input without a label, nor for the one that cannot be read.
    EXPECT_EQ(temperatures->keys(),
              QStringList({"GPU MTR Temp Sensor0", "NAND CH0 temp", "SOC MTR Temp Sensor0",
                           "eACC MTR Temp Sensor0", "gas gauge battery", "pACC MTR Temp Sensor0",
                           "pACC MTR Temp Sensor3"}));
    // Both ways of asking must agree on the later service's 36, the dictionary as well as the
    // lookup of a single key.
    EXPECT_DOUBLE_EQ(temperatures->value("NAND CH0 temp"), 36);
    EXPECT_DOUBLE_EQ(hid.getSensorValueByKey("NAND CH0 temp", KRSensorTypeTemperature).value(), 36);
    EXPECT_DOUBLE_EQ(hid.getSensorValueByKey("VD0R bus", KRSensorTypeVoltage).value(), 12.1);
    // A key is looked up within its type only, so the voltage sensor is not found among the
    // temperatures.
    EXPECT_FALSE(hid.getSensorValueByKey("VD0R bus", KRSensorTypeTemperature));
    // There is no fan dictionary here, and the result is an empty optional, not an empty
    // dictionary.
    EXPECT_FALSE(hid.getSensorsDictByType(KRSensorTypeFan));
    EXPECT_FALSE(hid.getSensorValueByKey("NAND CH0 temp", KRSensorTypeFan));

    const auto sensors = hid.getAllSensors();
    // Seven temperatures and one voltage, with the voltage last.
    ASSERT_EQ(sensors.size(), 8u);
    EXPECT_EQ(sensors.back()->key(), "VD0R bus");
    EXPECT_EQ(sensors.back()->type(), KRSensorTypeVoltage);
    // The upper limit depends on the type: temperatures get 110, while a voltage has 0.
    EXPECT_EQ(sensors.back()->maxLimitValue(), 0);
    EXPECT_EQ(sensors.front()->maxLimitValue(), 110);
    for (const auto& sensor : sensors) {
        EXPECT_EQ(sensor->sourceType(), KRSensorSourceHID);
        // The wrapper knows only the product name, so its sensors stay marked as unknown; the
        // names are given by the reader, as the tests further down show.
        EXPECT_TRUE(sensor->isUnknownSensor());
    }

    // With no providers a dictionary request gives no value, while the sensor list is there but
    // empty.
    const HIDWrapper none(HIDEventSystemClient::Providers{});
    EXPECT_FALSE(none.getSensorsDictByType(KRSensorTypeTemperature));
    EXPECT_TRUE(none.getAllSensors().empty());
}

TEST(HIDWrapper, ProfileSectionServices) {
    // The entries cover the cases one by one: a repeated name, a missing name, a voltage, a type
    // the temperature dictionary leaves out, and a missing value.
    const HIDWrapper hid({std::make_shared<HIDProfileProvider>(nlohmann::json::parse(R"([
        {"name": "PMU tdie1", "type": 0, "value": 41.5},
        {"name": "PMU tdie1", "type": 0, "value": 42.5},
        {"type": 0, "value": 40},
        {"name": "VBAT", "type": 2, "value": 12.6},
        {"name": "fan", "type": 1, "value": 1200},
        {"name": "no value", "type": 0}
    ])"))});
    const auto temperatures = hid.getSensorsDictByType(KRSensorTypeTemperature);
    ASSERT_TRUE(temperatures);
    // Only one key is left of the four entries with type 0: two share a name, one has no name and
    // one has no value.
    EXPECT_EQ(temperatures->keys(), QStringList({"PMU tdie1"}));
    // The later of the two equal names wins, so 42.5 replaces 41.5.
    EXPECT_DOUBLE_EQ(temperatures->value("PMU tdie1"), 42.5);
    EXPECT_DOUBLE_EQ(hid.getSensorValueByKey("VBAT", KRSensorTypeVoltage).value(), 12.6);
}

#if KELVARA_APPLE_SILICON

namespace {

// Returns null for an unknown key. The pointer does not own the sensor, so the list must be kept
// while it is in use.
const KRSensor* find(const KRSensorReader::SensorList& sensors, const QString& key) {
    for (const auto& sensor : sensors) {
        if (sensor->key() == key) {
            return sensor.get();
        }
    }
    return nullptr;
}

// One temperature service whose reading a test changes.
class ChangingProvider : public HIDServiceProvider {
public:
    // The service holds a function and not a number, so every event asks for the value of that
    // moment. The function captures this, so the provider must outlive the services it hands out.
    std::vector<HIDServiceClient> services() const override {
        return {HIDServiceClient(HIDSensorKind::temperaturePage, HIDSensorKind::temperatureUsage,
                                 "PMU tdie1", HIDSensorKind::temperatureEvent,
                                 [this] { return std::optional<double>(celsius.load()); })};
    }
    // Atomic, so that the test can set it even if a reading runs on another thread. The start
    // value of 40 is what the test expects until a refresh picks up a new one.
    std::atomic<double> celsius{40};
};

} // namespace

class HIDSensorReaderTest : public testing::Test {
protected:
    // The reader also looks for SMC sensors, so a test device is installed first and the machine's
    // own is left out of it.
    void SetUp() override { KRIOService::setSMCDevice(std::make_shared<KRTestSMCDevice>()); }
    void TearDown() override {
        // Work still waiting on the main queue runs while the test device is installed; only then
        // is the device taken away.
        KRMainQueue::drain();
        KRIOService::setSMCDevice(nullptr);
    }
};

TEST_F(HIDSensorReaderTest, NamesHIDSensorsFromTheCatalogue) {
    // The platform is given explicitly, so the names do not depend on the machine that runs the
    // test.
    const auto reader = KRSensorReader::create({KRSensorPlatformM1, {}}, hwmonFixture());
    const auto sensors = reader->getAllSensors();
    const struct {
        const char* key;
        const char* name;
        KRSensorGroup group;
    } named[] = {
        {"pACC MTR Temp Sensor0", "CPU Performance Core 1", KRSensorGroupCPU},
        {"pACC MTR Temp Sensor3", "CPU Performance Core 2", KRSensorGroupCPU},
        {"eACC MTR Temp Sensor0", "CPU Efficiency Core 1", KRSensorGroupCPU},
        {"NAND CH0 temp", "Disk 1", KRSensorGroupSSD},
        {"gas gauge battery", "Battery", KRSensorGroupBattery},
        {"VD0R bus", "VD0R bus", KRSensorGroupOther},
    };
    // The core numbers follow the catalogue and not the product: Sensor3 becomes Core 2. VD0R bus
    // has no catalogue name, so its key serves as its name and its group is Other.
    for (const auto& row : named) {
        const KRSensor* sensor = find(*sensors, row.key);
        ASSERT_NE(sensor, nullptr) << row.key;
        EXPECT_EQ(sensor->name(), row.name);
        EXPECT_EQ(sensor->group(), row.group);
        EXPECT_EQ(sensor->sourceType(), KRSensorSourceHID);
    }
    // Readings of 0 and above 110 are left out.
    EXPECT_EQ(find(*sensors, "GPU MTR Temp Sensor0"), nullptr);
    EXPECT_EQ(find(*sensors, "SOC MTR Temp Sensor0"), nullptr);
    // The three core sensors make the average: 45.25, 47 and 39 add up to 131.25, and a third of
    // that is 43.75.
    EXPECT_DOUBLE_EQ(find(*sensors, "AverageCPU")->value(), (45.25 + 47 + 39) / 3);
    EXPECT_EQ(find(*sensors, "VD0R bus")->type(), KRSensorTypeVoltage);
    // A key that does not exist for the type gives 0 here, unlike the wrapper's lookup, which
    // gives an empty optional.
    EXPECT_EQ(
        reader->getSensorValueByKey("NAND CH0 temp", KRSensorTypeFan, KRSensorSourceHID, *sensors),
        0);
}

TEST_F(HIDSensorReaderTest, HIDValuesRefreshOnlyWhileShown) {
    const auto provider = std::make_shared<ChangingProvider>();
    const auto reader = KRSensorReader::create({KRSensorPlatformM1, {}}, {provider});
    const auto sensors = reader->getAllSensors();
    // This pointer is used through the whole test, which works because read() changes the sensor
    // in place and the list keeps it alive.
    const KRSensor* die = find(*sensors, "PMU tdie1");
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(die->name(), "Power Management Unit Die 1");

    provider->celsius = 55;
    reader->read();
    // The provider already says 55, but HID sensors are not shown yet, so the first reading of 40
    // stays.
    EXPECT_DOUBLE_EQ(die->value(), 40);
    reader->setShowHIDSensors(true);
    // Turning the display on is followed by a read(), and that reading brings the 55.
    reader->read();
    EXPECT_DOUBLE_EQ(die->value(), 55);
}

// The reader of the running machine takes its processor family from the machine description
// and its HID services from the simulated Mac that stands in for the SMC.
TEST(HIDSensorReader, SimulatedAppleSiliconMacByDefault) {
    // The last argument replaces a value already in the environment, so the outcome does not
    // depend on how the test was started. It is set before the reader is created.
    setenv("KELVARA_MACHINE", "MacBookPro17,1", 1);
    const auto reader = KRSensorReader::create();
    const auto sensors = reader->getAllSensors();
    const struct {
        const char* key;
        const char* name;
        KRSensorSourceType source;
    } named[] = {
        {"Tp01", "CPU Performance Core 1", KRSensorSourceSMC},
        {"Tp09", "CPU Efficiency Core 1", KRSensorSourceSMC},
        {"Tg05", "GPU 1", KRSensorSourceSMC},
        // An Intel-only row names nothing on an M1 machine.
        {"Th0H", "Th0H", KRSensorSourceSMC},
        {"PMU tdie1", "Power Management Unit Die 1", KRSensorSourceHID},
        {"PMU tdev8", "Power Management Unit Dev 8", KRSensorSourceHID},
        {"NAND CH0 temp", "Disk 1", KRSensorSourceHID},
        {"gas gauge battery", "Battery", KRSensorSourceHID},
        {"PMU vbuck0", "PMU vbuck0", KRSensorSourceHID},
        {"AverageGPU", "Average GPU", KRSensorSourceComputed},
    };
    // The table mixes sources on purpose: SMC, HID and computed sensors must end up in one list,
    // each still marked with where it came from.
    for (const auto& row : named) {
        const KRSensor* sensor = find(*sensors, row.key);
        ASSERT_NE(sensor, nullptr) << row.key;
        EXPECT_EQ(sensor->name(), row.name);
        EXPECT_EQ(sensor->sourceType(), row.source);
    }
    EXPECT_EQ(find(*sensors, "PMU vbuck0")->type(), KRSensorTypeVoltage);
    EXPECT_EQ(find(*sensors, "FastestFan"), nullptr) << "one fan";
}

#endif
