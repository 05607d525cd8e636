/*
 * Pins down the catalogue of default sensor rows: how many there are, in what order, which ones a
 * processor family keeps and how graphics rows are named. getDefaultSMCSensors() filters its table
 * by platform and puts the graphics names it is given into the GPU rows; those names come from
 * dedicatedGPUName() and dedicatedGPUShortName(). Platform 0 keeps the whole table, which lets the
 * tests check totals and positions. The counts are exact, so adding or removing a row means
 * updating them here.
 */
#include "core/sensing/KRSensorReaderValues.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace {

using Sensors = std::vector<std::shared_ptr<KRSensor>>;

// Gives the first match, which matters for platform 0, where some keys have two rows. The pointer
// lives only as long as the vector.
const KRSensor* rowWithKey(const Sensors& rows, const QString& key) {
    for (const auto& row : rows) {
        if (row->key() == key) {
            return row.get();
        }
    }
    return nullptr;
}

KRGPUInfo gpu(const QString& model, const QString& shortModel, bool dedicated) {
    KRGPUInfo info;
    info.modelName = model;
    info.shortModelName = shortModel;
    info.isDedicated = dedicated;
    return info;
}

} // namespace

TEST(KRSensorReaderValues, AllRowsInTableOrder) {
    const Sensors rows = KRSensorReaderValues::getDefaultSMCSensors(0, {}, {});
    // Stops the test on a wrong count, because the fixed positions used below would then point at
    // other rows or past the end.
    ASSERT_EQ(rows.size(), 201u);
    QHash<unsigned long, int> perType;
    int patterns = 0;
    int averages = 0;
    // The rows stand in blocks by type: 118 temperatures, 24 currents, 25 voltages and 34 powers.
    // The bounds are running totals: 118 + 24 = 142, 142 + 25 = 167, and 167 + 34 = 201. A row
    // added to one block shifts the bounds after it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const KRSensor& row = *rows[i];
        const KRSensorType expectedType = i < 118   ? KRSensorTypeTemperature
                                          : i < 142 ? KRSensorTypeCurrent
                                          : i < 167 ? KRSensorTypeVoltage
                                                    : KRSensorTypePower;
        EXPECT_EQ(row.type(), expectedType) << row.key().toStdString();
        EXPECT_EQ(row.sourceType(), KRSensorSourceSMC);
        EXPECT_EQ(row.fullName(), row.name());
        // Catalogue rows describe sensors and hold no readings, so value and upper limit are still
        // 0.
        EXPECT_EQ(row.value(), 0);
        EXPECT_EQ(row.maxLimitValue(), 0);
        ++perType[row.type()];
        patterns += row.key().contains(QLatin1Char('%')) ? 1 : 0;
        averages += row.average() ? 1 : 0;
    }
    EXPECT_EQ(patterns, 13);
    EXPECT_EQ(averages, 26);
    EXPECT_EQ(rows.front()->key(), "TC0P");
    EXPECT_EQ(rows.front()->name(), "CPU Proximity");
    // Index 117 is the last temperature row, just before the currents begin.
    EXPECT_EQ(rows[117]->key(), "TL0P");
    EXPECT_EQ(rows[117]->group(), KRSensorGroupDisplay);
    EXPECT_EQ(rows.back()->key(), "PDTR");
    EXPECT_EQ(rows.back()->name(), "DC In Total");
    EXPECT_EQ(rows.back()->group(), KRSensorGroupPowerSupply);
}

TEST(KRSensorReaderValues, RowsPerProcessorFamily) {
    // Keys that must be absent from the M2 Pro, M2 Max and M2 Ultra lists. The other families are
    // not checked against them.
    const QStringList perCoreKeys = {"Tp09", "Tp0T", "Tp01", "Tp05", "Tp0D", "Tp0H", "Tp0L",
                                     "Tp0X", "Tp0b", "Tp0j", "Tp0r", "Tp0f", "Tp0n", "Tg05",
                                     "Tg0D", "Tg0L", "Tg0T", "Tg0f", "Tg0n"};
    const struct {
        unsigned long platform;
        std::size_t rows;
    } cases[] = {
        {KRSensorPlatformIntel, 174},   {KRSensorPlatformM1, 187},
        {KRSensorPlatformM1Pro, 187},   {KRSensorPlatformM1Max, 187},
        {KRSensorPlatformM1Ultra, 187}, {KRSensorPlatformM2, 183},
        {KRSensorPlatformM2Pro, 173},   {KRSensorPlatformM2Max, 173},
        {KRSensorPlatformM2Ultra, 173},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        const Sensors rows = KRSensorReaderValues::getDefaultSMCSensors(c.platform, {}, {});
        EXPECT_EQ(rows.size(), c.rows);
        QSet<QString> keys;
        for (const auto& row : rows) {
            // Within one family a key may have only one row, since the first row names the sensor
            // and a second would never be used.
            EXPECT_FALSE(keys.contains(row->key())) << row->key().toStdString() << " repeats";
            keys.insert(row->key());
            // The platform of a row is a set of bits, one for each family it applies to. Masking
            // with the requested family must leave that bit set; the row may carry others as well.
            EXPECT_EQ(row->platform() & c.platform, c.platform);
        }
        // Relies on the numeric order of the platform constants: M2 Pro, M2 Max and M2 Ultra must
        // be larger than the rest, or the absence check would run for the wrong families.
        if (c.platform >= KRSensorPlatformM2Pro) {
            for (const QString& key : perCoreKeys) {
                EXPECT_FALSE(keys.contains(key)) << key.toStdString();
            }
        }
    }
}

// A key gets two rows when different families use it for different sensors. Filtering by one
// family leaves at most one of them, but platform 0 filters nothing, so both remain and the order
// of the table decides which comes first.
TEST(KRSensorReaderValues, UnrecognisedProcessorKeepsEveryRowWithFiveKeysTwice) {
    const Sensors rows = KRSensorReaderValues::getDefaultSMCSensors(0, {}, {});
    QHash<QString, int> count;
    for (const auto& row : rows) {
        ++count[row->key()];
    }
    QStringList twice;
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        EXPECT_LE(it.value(), 2);
        if (it.value() == 2) {
            twice << it.key();
        }
    }
    // A hash has no fixed order, so the keys are sorted before the comparison with a sorted list.
    twice.sort();
    EXPECT_EQ(twice, QStringList({"Tp01", "Tp05", "Tp09", "Tp0D", "Tp0P"}));
}

// One key, two meanings: a performance core that counts towards the CPU average on M1 machines,
// and a power supply sensor that does not on Intel. A wrong row would therefore distort the
// average as well as the label.
TEST(KRSensorReaderValues, Tp0PDependsOnTheFamily) {
    const struct {
        unsigned long platform;
        const char* name;
        KRSensorGroup group;
        bool average;
    } cases[] = {
        {KRSensorPlatformM1, "CPU Performance Core 6", KRSensorGroupCPU, true},
        {KRSensorPlatformM1Max, "CPU Performance Core 6", KRSensorGroupCPU, true},
        {KRSensorPlatformIntel, "Powerboard Proximity", KRSensorGroupPowerSupply, false},
    };
    for (const auto& c : cases) {
        const Sensors rows = KRSensorReaderValues::getDefaultSMCSensors(c.platform, {}, {});
        const KRSensor* row = rowWithKey(rows, "Tp0P");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name(), c.name);
        EXPECT_EQ(row->group(), c.group);
        EXPECT_EQ(row->average(), c.average);
    }
    // The rows are a temporary that is gone after this statement, so the pointer is only compared
    // with null and not kept.
    EXPECT_EQ(
        rowWithKey(KRSensorReaderValues::getDefaultSMCSensors(KRSensorPlatformM2, {}, {}), "Tp0P"),
        nullptr);
}

TEST(KRSensorReaderValues, GraphicsNamesFromTheDedicatedProcessor) {
    const KRGPUInfo integrated = gpu("Intel Iris Pro", {}, false);
    const KRGPUInfo radeon = gpu("AMD Radeon R9 M370X", "AMD", true);
    const KRGPUInfo nvidia = gpu("NVIDIA GeForce GT 750M", "NVIDIA", true);
    // A graphics name appears only in the cases with exactly two processors of which at least one
    // is dedicated. One processor alone, even a dedicated one, gives the plain name, and so do
    // three. Two integrated ones, or a dedicated one with empty names, give the plain name too.
    const struct {
        std::vector<KRGPUInfo> gpus;
        const char* name;
        const char* fullName;
    } cases[] = {
        {{integrated}, "GPU Proximity", "GPU Proximity"},
        {{radeon}, "GPU Proximity", "GPU Proximity"},
        {{integrated, radeon}, "GPU AMD Proximity", "GPU AMD Radeon R9 M370X Proximity"},
        // The last dedicated one of two wins.
        {{nvidia, radeon}, "GPU AMD Proximity", "GPU AMD Radeon R9 M370X Proximity"},
        {{radeon, integrated}, "GPU AMD Proximity", "GPU AMD Radeon R9 M370X Proximity"},
        {{integrated, gpu("Intel HD", {}, false)}, "GPU Proximity", "GPU Proximity"},
        {{integrated, radeon, nvidia}, "GPU Proximity", "GPU Proximity"},
        {{integrated, gpu({}, {}, true)}, "GPU Proximity", "GPU Proximity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fullName);
        const QString name = KRSensorReaderValues::dedicatedGPUName(c.gpus);
        const QString shortName = KRSensorReaderValues::dedicatedGPUShortName(c.gpus);
        const Sensors rows =
            KRSensorReaderValues::getDefaultSMCSensors(KRSensorPlatformIntel, name, shortName);
        const KRSensor* proximity = rowWithKey(rows, "TG0P");
        ASSERT_NE(proximity, nullptr);
        EXPECT_EQ(proximity->name(), c.name);
        EXPECT_EQ(proximity->fullName(), c.fullName);
        const KRSensor* peci = rowWithKey(rows, "TGDD");
        ASSERT_NE(peci, nullptr);
        // The expected text is derived from the proximity name, so "GPU AMD Proximity" becomes
        // "GPU AMD PECI" and the plain "GPU Proximity" becomes "GPU PECI". This shows that the
        // name is inserted the same way in the other graphics rows.
        EXPECT_EQ(peci->name(), QString(c.name).replace("Proximity", "PECI"));
        // The full name carries the long model name, as in "GPU AMD Radeon R9 M370X Memory
        // Proximity".
        EXPECT_EQ(rowWithKey(rows, "TGVP")->fullName(),
                  QString(c.fullName).replace("Proximity", "Memory Proximity"));
    }
}

TEST(KRSensorReaderValues, HIDRows) {
    const Sensors rows = KRSensorReaderValues::getDefaultHIDSensors();
    ASSERT_EQ(rows.size(), 11u);
    for (const auto& row : rows) {
        EXPECT_EQ(row->sourceType(), KRSensorSourceHID);
        EXPECT_EQ(row->type(), KRSensorTypeTemperature);
        EXPECT_EQ(row->platform(), KRSensorPlatformAll);
        // Compares two truth values: the battery row must have no placeholder, and the rest must
        // have one to be numbered by.
        EXPECT_EQ(row->key().contains(QLatin1Char('%')), row->key() != "gas gauge battery");
    }
    EXPECT_EQ(rows[0]->key(), "pACC MTR Temp Sensor%");
    EXPECT_EQ(rows[0]->name(), "CPU Performance Core %");
    // The average flag is checked on both sides of a boundary: row 2 still has it and row 3 does
    // not.
    EXPECT_TRUE(rows[0]->average());
    EXPECT_TRUE(rows[2]->average());
    EXPECT_FALSE(rows[3]->average());
    // The storage channels are numbered like every other pattern ("Disk 1", not "Disk 1s").
    EXPECT_EQ(rows[6]->key(), "NAND CH% temp");
    EXPECT_EQ(rows[6]->name(), "Disk %");
    EXPECT_EQ(rows[7]->group(), KRSensorGroupBattery);
    EXPECT_EQ(rows[10]->name(), "Power Management Unit Die %");
}
