/*
 * Pins the numbers and texts derived from a sensor row: status codes, converted values, graph
 * bounds, descriptions and formatter strings. SetUp creates one category for each type from 0 to
 * 4, and the helpers build rows and graph points in the view context; the type of a row's category
 * decides which rules apply to it. Unit and fan display settings come from the store when a value
 * is asked for, so the same row answers differently after a setting changes. The last tests follow
 * fan sets, conditions and graph points through the deletion of what they refer to.
 */
#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRGraphPointEntity.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/sensing/KRSensor.h"
#include "platform/store/KRStoreContext.h"

#include "tests/data/KRTestSensorStore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rows in the view context of this test process's own store.
class KRSensorEntityTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        // The loop index is both the position in names and the category type, so the order of the
        // names defines the type numbers that tests pass to sensor.
        for (qint16 type = 0; type < 5; ++type) {
            static const char* const names[] = {"Temperature", "Fan", "Voltage", "Current",
                                                "Power"};
            auto category =
                store().createOrUpdateCategoryWithName(QString::fromLatin1(names[type]), context());
            ASSERT_TRUE(category);
            category->setType(type);
        }
    }

    KRSensorDataStore& store() { return *process.store; }
    std::shared_ptr<KRStoreContext> context() { return store().coreDataStack()->viewContext(); }

    // Builds a row with the texts and limits the tests need. Limits left at 0 give it no range,
    // which matters for fan percentages. A key already in use returns its existing row, whose
    // fields are then overwritten.
    std::shared_ptr<KRSensorEntity> sensor(const QString& key, int type, double value,
                                           double minimum = 0, double maximum = 0) {
        auto row = store().createSensorWithKey(key, context());
        row->setName(key + QStringLiteral(" name"));
        row->setFullName(key + QStringLiteral(" full name"));
        row->setGroup(1);
        row->setValue(value);
        row->setMinValue(minimum);
        row->setMaxValue(maximum);
        if (type >= 0) {
            row->setCategory(store().getCategoryWithType(static_cast<qint16>(type)));
        }
        return row;
    }

    // The range picks the series the point belongs to: 0 for the hour, 1 for the day, 2 for the
    // week. The x position is fixed because the tests look only at y.
    std::shared_ptr<KRGraphPointEntity> point(const std::shared_ptr<KRSensorEntity>& owner,
                                              double y, qint16 range = 0) {
        auto p = store().createGraphPoint();
        p->setPointX(1000);
        p->setPointY(y);
        p->setTimeRange(range);
        p->setSensor(owner);
        return p;
    }

    KRTestSensorStore process{KRAppModeMain};
};

struct StatusCase {
    const char* key;
    int type; // -1: no category
    double value;
    int expected;
};

TEST_F(KRSensorEntityTest, StatusTable) {
    // TC0P and AverageCPU reach status 2 at 70, TA0P at 90 and then 3 at 100; the limit itself
    // belongs to the higher band. The whole values -124 to -128 each have a code of their own,
    // while -124.5 and -130 give 14, as does NaN. Voltage, current and power rows give 8, but a
    // voltage below zero gives 14.
    const StatusCase cases[] = {
        {"TC0P", 0, 69.9, 1},
        {"TC0P", 0, 70, 2},
        {"AverageCPU", 0, 70, 2},
        {"TA0P", 0, 89.9, 1},
        {"TA0P", 0, 90, 2},
        {"TA0P", 0, 100, 3},
        {"TA0P", 0, -124, 13},
        {"TA0P", 0, -124.5, 14},
        {"TA0P", 0, -130, 14},
        {"TA0P", 0, -128, 10},
        {"TA0P", 0, -127, 9},
        {"TA0P", 0, -126, 11},
        {"TA0P", 0, -125, 12},
        {"TA0P", -1, 95, 2},
        {"VD0R", 2, 0, 8},
        {"VD0R", 2, -0.1, 14},
        {"IC0R", 3, 1.5, 8},
        {"PSTR", 4, 12, 8},
        {"TA0P", 0, std::nan(""), 14},
        {"VD0R", 2, std::nan(""), 14},
    };
    for (const StatusCase& c : cases) {
        const auto row = sensor(QString::fromLatin1(c.key), c.type, c.value);
        EXPECT_EQ(row->statusEnum(), c.expected) << c.key << " " << c.value;
    }
}

TEST_F(KRSensorEntityTest, FanStatusUsesTheRangeMarks) {
    // The marks lie at 75% and 90% of the span above the minimum: 1200 + 0.75 × 4800 = 4800 and
    // 1200 + 0.9 × 4800 = 5520. A value on a mark belongs to the higher band. Zero has its own
    // code 4, although it is below the minimum.
    const std::pair<double, int> cases[] = {{0, 4},    {4799, 5}, {4800, 6},
                                            {5519, 6}, {5520, 7}, {std::nan(""), 14}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(sensor(QStringLiteral("F0Ac"), 1, value, 1200, 6000)->statusEnum(), expected)
            << value;
        // A maximum below the minimum uses the absolute range.
        EXPECT_EQ(sensor(QStringLiteral("F1Ac"), 1, value, 1200, -3600)->statusEnum(), expected)
            << value;
    }
}

TEST_F(KRSensorEntityTest, CustomSensorsAtZeroHaveNoStatus) {
    auto row = sensor(QStringLiteral("CUST"), 2, 0);
    // An ordinary voltage row gives 8 at zero, as in the status table. The custom flag turns just
    // that reading into "no status"; at 0.5 the usual code is back.
    row->setIsCustom(true);
    EXPECT_EQ(row->statusEnum(), 0);
    EXPECT_EQ(KRSensorFormatter::statusDisplayFromSensor(*row), QStringLiteral("--"));
    row->setValue(0.5);
    EXPECT_EQ(row->statusEnum(), 8);
}

TEST_F(KRSensorEntityTest, PercentModeConvertsShares) {
    store().setFanValueType(KRSensorDataStore::FanValuePercent);
    const auto fan = sensor(QStringLiteral("F0Ac"), 1, 3600, 1200, 6000);
    // A row's value is its share of the span, (3600 - 1200) / (6000 - 1200) = 0.5, whereas a graph
    // point is a share of the maximum, 3600 / 6000 = 0.6. The two must not be swapped.
    EXPECT_DOUBLE_EQ(fan->convertedValue(), 0.5);
    EXPECT_DOUBLE_EQ(point(fan, 3600)->convertedPointY(), 0.6);
    EXPECT_DOUBLE_EQ(fan->convertedMinValue(), 0);
    EXPECT_DOUBLE_EQ(fan->convertedMaxValue(), 1);
    EXPECT_DOUBLE_EQ(fan->graphMinValue(), 0);
    EXPECT_DOUBLE_EQ(fan->graphMaxValue(), 1);
    // Beyond the maximum the share would be 5800 / 4800, about 1.21; it is capped at 1.
    fan->setValue(7000);
    EXPECT_DOUBLE_EQ(fan->convertedValue(), 1);

    // Without a range or a maximum there is no share: 0, never NaN or infinity.
    const auto flat = sensor(QStringLiteral("F1Ac"), 1, 3600, 0, 0);
    EXPECT_DOUBLE_EQ(flat->convertedValue(), 0);
    EXPECT_DOUBLE_EQ(point(flat, 3600)->convertedPointY(), 0);
    // The first fan still stands at 7000, so the capped share of 1 is printed.
    EXPECT_EQ(KRSensorFormatter::tidyStringValueFromSensor(*fan), QStringLiteral("100%"));
}

TEST_F(KRSensorEntityTest, TemperaturesFollowTheChosenUnit) {
    const auto row = sensor(QStringLiteral("TC0P"), 0, 45.6, 0, 100);
    row->setRecordedMinValue(35);
    row->setRecordedMaxValue(105);
    EXPECT_EQ(KRSensorFormatter::tidyStringValueFromSensor(*row), QStringLiteral("46°"));
    EXPECT_EQ(KRSensorFormatter::fullStringValueFromSensor(*row), QStringLiteral("46°C"));
    // Graph bounds take the wider of limits and recorded extremes: the limit 0 lies below the
    // recorded 35, and the recorded 105 lies above the limit 100.
    EXPECT_DOUBLE_EQ(row->graphMinValue(), 0);
    EXPECT_DOUBLE_EQ(row->graphMaxValue(), 105);
    store().setTempUnitCelsius(false);
    // The raw value is converted and only then rounded: 45.6 × 1.8 + 32 = 114.08 gives 114.
    // Converting the displayed 46 would give 114.8 and so 115.
    EXPECT_EQ(KRSensorFormatter::fullStringValueFromSensor(*row), QStringLiteral("114°F"));
    // The bounds are converted as well: 0 °C becomes 32 and 105 °C becomes 221.
    EXPECT_DOUBLE_EQ(row->graphMinValue(), 32);
    EXPECT_DOUBLE_EQ(row->graphMaxValue(), 221);
    EXPECT_EQ(point(row, 100)->valueString(), QStringLiteral("212°F"));
}

TEST_F(KRSensorEntityTest, RowToSensorValue) {
    auto row = sensor(QStringLiteral("F0Ac"), 1, 2400, 1200, 6000);
    row->setPlatform(2);
    row->setSourceType(1);
    row->setAverage(true);
    // The row's plain integers come back as enum values: category type 1 as a fan, source type 1
    // as HID. The limits are taken from the row's minimum and maximum.
    const auto value = row->toSensor();
    EXPECT_EQ(value->key(), QStringLiteral("F0Ac"));
    EXPECT_EQ(value->fullName(), QStringLiteral("F0Ac full name"));
    EXPECT_EQ(value->type(), KRSensorTypeFan);
    EXPECT_DOUBLE_EQ(value->minLimitValue(), 1200);
    EXPECT_DOUBLE_EQ(value->maxLimitValue(), 6000);
    EXPECT_EQ(value->platform(), KRSensorPlatform(2));
    EXPECT_EQ(value->sourceType(), KRSensorSourceHID);
    EXPECT_TRUE(value->average());
}

TEST_F(KRSensorEntityTest, GraphBoundsAndRecordedExtremes) {
    const auto volts = sensor(QStringLiteral("VD0R"), 2, 12, 11, 13);
    EXPECT_DOUBLE_EQ(volts->graphMinValue(), 11); // recorded minimum unset (-1)
    EXPECT_DOUBLE_EQ(volts->graphMaxValue(), 13);
    volts->setRecordedMinValue(10.5);
    volts->setRecordedMaxValue(12.5);
    // The recorded 10.5 widens the lower bound, while the recorded 12.5 lies inside the limit of
    // 13 and changes nothing.
    EXPECT_DOUBLE_EQ(volts->graphMinValue(), 10.5);
    EXPECT_DOUBLE_EQ(volts->graphMaxValue(), 13);

    // Without graph points the recorded fields are the answer.
    EXPECT_DOUBLE_EQ(volts->finalRecordedMaxValue(), 12.5);
    EXPECT_DOUBLE_EQ(volts->finalRecordedMinValue(), 10.5);
    point(volts, 12.1, 0);
    point(volts, 12.9, 1);
    point(volts, 11.7, 2);
    // Once points exist, the extremes come from the points of all three ranges together: 12.9 from
    // the day and 11.7 from the week. The recorded 10.5 no longer counts, although it is lower.
    EXPECT_DOUBLE_EQ(volts->finalRecordedMaxValue(), 12.9);
    EXPECT_DOUBLE_EQ(volts->finalRecordedMinValue(), 11.7);
    EXPECT_EQ(volts->hourGraphPoints().size(), 1);
    EXPECT_EQ(volts->dayGraphPoints().size(), 1);
    EXPECT_DOUBLE_EQ(volts->weekGraphPoints().first()->pointY(), 11.7);
}

TEST_F(KRSensorEntityTest, FilterSensorsFollowsTheShowSettings) {
    const auto temperature = store().getCategoryWithType(0);
    auto computed = sensor(QStringLiteral("AverageCPU"), 0, 40);
    computed->setSourceType(2);
    auto hid = sensor(QStringLiteral("PMU tdie1"), 0, 40);
    hid->setSourceType(1);
    auto unknown = sensor(QStringLiteral("TZ9Z"), 0, 40);
    // Name and full name equal to the key, together with group 0, make this row an unknown sensor;
    // the helper's texts and group 1 make TC0P a known one.
    unknown->setName(QStringLiteral("TZ9Z"));
    unknown->setFullName(QStringLiteral("TZ9Z"));
    unknown->setGroup(0);
    auto known = sensor(QStringLiteral("TC0P"), 0, 40);
    // Sets the order explicitly, since the expected key lists below depend on it and filtering
    // keeps it.
    temperature->setSensors({computed, hid, unknown, known});

    // Filters anew on each call, so a setting changed between two calls takes effect.
    const auto keys = [&] {
        QStringList result;
        for (const auto& row : temperature->filterSensors()) {
            result.append(row->key());
        }
        return result;
    };
    // By default computed sensors are shown, while HID and unknown ones are hidden.
    EXPECT_EQ(keys(), QStringList({"AverageCPU", "TC0P"}));
    store().setShowComputedSensors(false);
    EXPECT_EQ(keys(), QStringList({"TC0P"}));
    store().setShowHIDSensors(true);
    store().setShowUnknownSensors(true);
    EXPECT_EQ(keys(), QStringList({"PMU tdie1", "TZ9Z", "TC0P"}));

    const auto fans = store().getCategoryWithType(1);
    auto fastest = sensor(QStringLiteral("FastestFan"), 1, 0);
    fastest->setSourceType(2);
    fans->setSensors({fastest});
    // Showing computed sensors is still switched off, and the category's one fan is computed, so
    // nothing remains.
    EXPECT_TRUE(fans->filterSensors().isEmpty());
}

TEST_F(KRSensorEntityTest, StatusExplanations) {
    // The text names the mark that bounds the current band: at 75 the mark of 70 has been reached,
    // and at 50 the same mark is still ahead.
    const auto cpu = sensor(QStringLiteral("TC0P"), 0, 75);
    EXPECT_EQ(KRSensorFormatter::statusExplanationFromSensor(*cpu),
              QStringLiteral("Sensor Temperature >= 70°C"));
    cpu->setValue(50);
    EXPECT_EQ(KRSensorFormatter::statusExplanationFromSensor(*cpu),
              QStringLiteral("Sensor Temperature < 70°C"));
    const auto other = sensor(QStringLiteral("TA0P"), 0, 101);
    EXPECT_EQ(KRSensorFormatter::statusExplanationFromSensor(*other),
              QStringLiteral("Sensor Temperature >= 100°C"));
    // A reading with a special status code has no threshold to explain, so the text is null. The
    // voltage row below has none either.
    other->setValue(-127);
    EXPECT_TRUE(KRSensorFormatter::statusExplanationFromSensor(*other).isNull());
    EXPECT_TRUE(
        KRSensorFormatter::statusExplanationFromSensor(*sensor(QStringLiteral("VD0R"), 2, 12))
            .isNull());

    const auto fan = sensor(QStringLiteral("F0Ac"), 1, 2000, 1200, 6000);
    EXPECT_EQ(KRSensorFormatter::statusExplanationFromSensor(*fan),
              QStringLiteral("Sensor Fan Speed < 4800rpm"));
    // 5600 is past both fan marks, so the higher one, 5520, is quoted.
    fan->setValue(5600);
    EXPECT_EQ(KRSensorFormatter::statusExplanationFromSensor(*fan),
              QStringLiteral("Sensor Fan Speed >= 5520rpm"));
    fan->setValue(0);
    EXPECT_EQ(KRSensorFormatter::statusExplanationFromSensor(*fan),
              QStringLiteral("Sensor Fan Speed = 0"));

    // Thresholds follow the display settings too: 70 °C is shown as 158 °F, and the fan mark of
    // 4800 rpm as 75% of the span.
    store().setTempUnitCelsius(false);
    store().setFanValueType(KRSensorDataStore::FanValuePercent);
    cpu->setValue(75);
    EXPECT_EQ(KRSensorFormatter::statusExplanationFromSensor(*cpu),
              QStringLiteral("Sensor Temperature >= 158°F"));
    // (5000 - 1200) / 4800 is about 0.79, past the 75% mark but short of the 90% one.
    fan->setValue(5000);
    EXPECT_EQ(KRSensorFormatter::statusExplanationFromSensor(*fan),
              QStringLiteral("Sensor Fan Speed >= 75%"));
}

TEST_F(KRSensorEntityTest, DescriptionsAndNames) {
    // A translated key is the base; otherwise the category's pattern around the full name.
    EXPECT_EQ(sensor(QStringLiteral("TC0P"), 0, 40)->sensorDescription(),
              QStringLiteral("CPU Proximity (TC0P)"));
    EXPECT_EQ(sensor(QStringLiteral("TZ9Z"), 0, 40)->sensorDescription(),
              QStringLiteral("TZ9Z full name temperature (TZ9Z)"));
    // Fans look up their name and do not repeat the key.
    EXPECT_EQ(sensor(QStringLiteral("F0Ac"), 1, 40)->sensorDescription(),
              QStringLiteral("F0Ac full name fan"));
    EXPECT_EQ(store().getCategoryWithType(1)->localizedName(), QStringLiteral("Fan"));
    // 40 lies below TA0P's first mark of 90, which gives the normal text.
    EXPECT_EQ(KRSensorFormatter::statusDisplayFromSensor(*sensor(QStringLiteral("TA0P"), 0, 40)),
              QStringLiteral("Normal temperature"));
}

TEST_F(KRSensorEntityTest, FanSetSpeedsAndConditions) {
    const auto fan = sensor(QStringLiteral("F0Ac"), 1, 2000, 1200, 6000);
    const auto cpu = sensor(QStringLiteral("TC0P"), 0, 50);
    const auto set =
        store().createFanSetWithName(QStringLiteral("Quiet"), {{QStringLiteral("F0Ac"), 2500}});
    ASSERT_TRUE(set);
    const auto speeds = set->valueDict();
    ASSERT_TRUE(speeds);
    EXPECT_EQ(speeds->value(QStringLiteral("F0Ac")).toInt(), 2500);
    // The speeds are kept as encoded bytes. Bytes that cannot be decoded and an empty array both
    // give no dictionary, so callers have to test the result before using it.
    set->setValue(QByteArray("not an archive"));
    EXPECT_FALSE(set->valueDict());
    set->setValue(QByteArray());
    EXPECT_FALSE(set->valueDict());

    // Being the manual set is no property of the set itself; it follows from the store's manual
    // identifier matching this one.
    EXPECT_FALSE(set->isManualFanSet());
    store().setManualFanSetId(set->identifier());
    EXPECT_TRUE(set->isManualFanSet());

    // A condition needs both a fan set and a sensor; with either one null, none is created.
    EXPECT_FALSE(store().createFanConditionWithFanSet(set, nullptr, 80, 0, false));
    EXPECT_FALSE(store().createFanConditionWithFanSet(nullptr, cpu, 80, 0, false));
    // The fraction of the threshold is cut off, not rounded: 80.9 is described as 80 below.
    const auto condition = store().createFanConditionWithFanSet(set, cpu, 80.9, 2, true);
    ASSERT_TRUE(condition);
    EXPECT_EQ(condition->sensor(), cpu);
    EXPECT_EQ(condition->description(),
              QStringLiteral("Fan set: Quiet\nSensor: TC0P\nThreshold: 80\nBattery State: 2\n"
                             "External Display: 1"));
    // The sensor is looked up by this key. "any-sensor" matches no row, so callers must expect
    // null here.
    condition->setSensorKey(QStringLiteral("any-sensor"));
    EXPECT_FALSE(condition->sensor());

    // Deleting the set leaves its conditions without one at once, before any save.
    store().deleteObject(set);
    EXPECT_FALSE(condition->fanSet());
}

TEST_F(KRSensorEntityTest, GraphPointsGoWithTheirSensor) {
    const auto row = sensor(QStringLiteral("TC0P"), 0, 50);
    const auto p = point(row, 50);
    // Saved first, so that the deletion below acts on a row and a point already in the store.
    store().save();
    store().deleteObject(row);
    store().save();
    // Two end states are accepted for an object still held after its deletion was saved.
    EXPECT_TRUE(p->isDeleted() || p->isGone());
    // The fetch confirms that the point has left the store too, and not merely its in-memory
    // object.
    EXPECT_TRUE(context()->fetch(KRGraphPointEntity::fetchRequest())->empty());
}

} // namespace
