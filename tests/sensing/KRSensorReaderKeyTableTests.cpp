/*
 * Checks, for each model KRTestKeyTables lists, that the sensor list a reader builds from a
 * simulated SMC agrees with one worked out here from the same key table. The test puts the
 * simulated device in KRIOService, lets a reader build its list, then reads the table's keys back
 * through that reader's own SMC client to find which ones should appear. The helpers turn those
 * keys into expected names, groups and average flags by walking the default catalogue rows. Last
 * come the computed sensors, the total count and the group order. The device is shared state, so
 * it is set first and removed at the end.
 */
#include "core/sensing/KRSensorReader.h"

#include "core/sensing/KRSensorReaderValues.h"
#include "platform/iokit/KRIOService.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSMCValueCodec.h"
#include "platform/iokit/KRSimulatedSMC.h"
#include "tests/support/KRTestKeyTables.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>

#include <limits>

namespace {

// The pairs of data type and size the SMC client decodes.
bool isDecodable(const KRTestKeyTables::Key& key) {
    // The unsigned types are accepted at any size up to 4 bytes, whatever width the type name
    // suggests.
    if (key.type == "ui8 " || key.type == "ui16" || key.type == "ui32") {
        return key.size <= 4;
    }
    // A size of 0 passes with any type. That settles nothing by itself, because the test still
    // needs the client to return a value for the key.
    return (key.size == 4 && key.type == "flt ") || (key.size == 1 && key.type == "si8 ") ||
           (key.size == 2 && (key.type == "{pwm" || key.type == "si16")) ||
           KRSMCValueCodec::fixedPoint(key.type, key.size) || key.size == 0;
}

// Needs a key that isn't empty. Current is the default case because the caller has already dropped
// keys that don't start with T, V, P or I.
KRSensorType typeOfKey(const QString& key) {
    switch (key.at(0).toLatin1()) {
    case 'T':
        return KRSensorTypeTemperature;
    case 'V':
        return KRSensorTypeVoltage;
    case 'P':
        return KRSensorTypePower;
    default:
        return KRSensorTypeCurrent;
    }
}

struct Expected {
    QString name;
    KRSensorGroup group;
    bool average;
};

// What the catalogue's three passes make of a set of readable keys: exact rows first, then each
// pattern numbering its keys by index; every other key stays unknown.
QHash<QString, Expected> expectedNames(const QStringList& keys) {
    // Built for the same platform as the reader under test, since both the set of rows and the
    // name given to a key depend on it.
    const auto rows = KRSensorReaderValues::getDefaultSMCSensors(KRSensorPlatformIntel, {}, {});
    QHash<QString, Expected> named;
    for (const auto& row : rows) {
        // The first row with a key wins, so a later row with the same key can't rename it.
        if (keys.contains(row->key()) && !named.contains(row->key())) {
            named.insert(row->key(), {row->name(), row->group(), row->average()});
        }
    }
    for (const auto& row : rows) {
        if (!row->key().contains('%')) {
            continue;
        }
        // The number counts the keys a pattern claims and is not their index. If one pattern finds
        // only indexes 2 and 5, those sensors get the numbers 1 and 2. A key already named by an
        // exact row is skipped without using up a number, and the count starts again for the next
        // pattern.
        int number = 1;
        for (int index = 0; index < 64; ++index) {
            const QString key = QString(row->key()).replace('%', QString::number(index));
            if (keys.contains(key) && !named.contains(key)) {
                named.insert(key, {QString(row->name()).replace('%', QString::number(number++)),
                                   row->group(), row->average()});
            }
        }
    }
    for (const QString& key : keys) {
        if (!named.contains(key)) {
            named.insert(key, {key, KRSensorGroupOther, false});
        }
    }
    return named;
}

// The pointer belongs to the list and is good only while the list lives. It is null when no sensor
// has the key.
const KRSensor* find(const KRSensorReader::SensorList& sensors, const QString& key) {
    for (const auto& sensor : sensors) {
        if (sensor->key() == key) {
            return sensor.get();
        }
    }
    return nullptr;
}

} // namespace

class KRSensorReaderKeyTable : public testing::TestWithParam<std::string> {};

TEST_P(KRSensorReaderKeyTable, ListAgreesWithTheKeyTable) {
    const std::string model = GetParam();
    std::string error;
    auto profile =
        KRMachineProfile::load(KELVARA_SOURCE_DIR "/resources/machines/" + model + ".json", error);
    ASSERT_TRUE(profile) << error;
    const auto shared = std::make_shared<const KRMachineProfile>(std::move(*profile));
    // Set before the reader exists, so the reader finds the simulated SMC at whatever point it
    // opens the device.
    KRIOService::setSMCDevice(std::make_shared<KRSimulatedSMC>(shared, KRSimulatedSMC::Options{}));

    const auto reader = KRSensorReader::create({KRSensorPlatformIntel, {}},
                                               HIDEventSystemClient::defaultProviders());
    const auto sensors = reader->getAllSensors();

    // The readable sensor keys by the table: a sensor prefix, a decodable type and a value the
    // sensor's type accepts.
    QStringList readable;
    for (const KRTestKeyTables::Key& tableKey : KRTestKeyTables::read(model)) {
        const QString key = QString::fromStdString(tableKey.name);
        if (!QStringLiteral("TVPI").contains(key.at(0)) || !isDecodable(tableKey)) {
            continue;
        }
        const auto value = reader->smc().rawValueByKey(key);
        const KRSensorType type = typeOfKey(key);
        // A throwaway sensor applies the validity rule of KRSensor itself, so the rule isn't
        // copied here. Only temperatures are judged against the limits passed in: a reading of 0
        // or 120 fails 0 to 110, and 35 passes. The other types have fixed ranges, so their
        // maximum can stay 0.
        if (value && KRSensor::instanceWithKey(
                         key, key, key, *value, 0, type == KRSensorTypeTemperature ? 110 : 0, type,
                         KRSensorGroupOther, KRSensorPlatformAll, KRSensorSourceSMC, false)
                         ->isValidValue()) {
            readable << key;
        }
    }
    // With no readable keys the loop below would check nothing and still pass.
    ASSERT_FALSE(readable.isEmpty());

    const QHash<QString, Expected> expected = expectedNames(readable);
    for (const QString& key : readable) {
        const KRSensor* sensor = find(*sensors, key);
        ASSERT_NE(sensor, nullptr) << key.toStdString();
        // Indexing a const hash returns a copy, which this reference keeps alive to the end of the
        // loop body. The last pass of expectedNames gave each readable key an entry, so no default
        // value turns up here.
        const Expected& want = expected[key];
        EXPECT_EQ(sensor->name(), want.name) << key.toStdString();
        EXPECT_EQ(sensor->group(), want.group) << key.toStdString();
        EXPECT_EQ(sensor->average(), want.average) << key.toStdString();
        EXPECT_EQ(sensor->type(), typeOfKey(key)) << key.toStdString();
    }

    const unsigned long fans = reader->smc().numberOfFans();
    double cpuSum = 0;
    int cpuCount = 0;
    for (const auto& sensor : *sensors) {
        if (sensor->group() == KRSensorGroupCPU && sensor->type() == KRSensorTypeTemperature &&
            sensor->average()) {
            cpuSum += sensor->value();
            ++cpuCount;
        }
    }
    const KRSensor* averageCPU = find(*sensors, "AverageCPU");
    // Checks both directions, and also guarantees that the division below has a count above zero.
    ASSERT_EQ(averageCPU != nullptr, cpuCount > 0);
    if (averageCPU) {
        EXPECT_NEAR(averageCPU->value(), cpuSum / cpuCount, 1e-9);
    }
    EXPECT_EQ(find(*sensors, "FastestFan") != nullptr, fans >= 2);
    // Counted from the list itself, so the total below tests the other sources: one surplus SMC or
    // HID sensor makes the sizes differ.
    int computed = 0;
    for (const auto& sensor : *sensors) {
        computed += sensor->sourceType() == KRSensorSourceComputed ? 1 : 0;
    }
    // Nothing else: the fans, the readable keys and the computed sensors.
    EXPECT_EQ(sensors->size(), fans + readable.size() + computed);

    // Ranks may repeat but not fall along the list. Unknown sensors get the highest possible rank,
    // which forces them to the end whatever number their group has.
    unsigned previous = 0;
    for (const auto& sensor : *sensors) {
        const unsigned rank = sensor->group() == KRSensorGroupOther
                                  ? std::numeric_limits<unsigned>::max()
                                  : static_cast<unsigned>(sensor->group());
        EXPECT_GE(rank, previous) << sensor->key().toStdString();
        previous = rank;
    }
    KRIOService::setSMCDevice(nullptr);
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so the model goes
// through testName first.
INSTANTIATE_TEST_SUITE_P(RealMacs, KRSensorReaderKeyTable,
                         testing::ValuesIn(KRTestKeyTables::models()),
                         [](const auto& info) { return KRTestKeyTables::testName(info.param); });
