/*
 * Turns one stored sensor row into typed properties and derives from them the status, display
 * values, graph bounds and description. The getters and setters go through KRStoreObject by
 * property name, so the class holds no copy of the data. Most derived members first read the
 * category type, which picks the temperature, fan or default rules. Status is judged on raw
 * values; the converted members apply the chosen temperature unit or the fan share afterwards.
 * Members ending in ForCategoryType take a type already read, so a caller with several questions
 * follows the category relationship only once.
 */
#include "core/data/KRSensorEntity.h"

#include "core/data/KRGraphPointEntity.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRValueConverter.h"
#include "core/sensing/KRSensor.h"

#include <algorithm>
#include <cmath>

namespace {

// Category type numbers as stored. They also index the format table in sensorDescription and are
// cast to KRSensorType in toSensor, so the numbering has to agree in all three places.
constexpr qint16 kTemperature = 0;
constexpr qint16 kFan = 1;

// Both limits are in degrees Celsius because they are compared with the raw reading, whatever unit
// is displayed.
constexpr double kCPUProximityLimit = 70;
constexpr double kTemperatureLimit = 90;
// Raw readings at or below this are the SMC's temperature error codes.
constexpr double kTemperatureErrorCeiling = -124;

} // namespace

const QString KRSensorEntity::kEntityName = QStringLiteral("Sensor");

namespace {
// Runs during static initialisation and ties the entity name to this class. It has to stay below
// kEntityName: objects in one source file are initialised in order of definition, so the name is
// ready when it is passed here. Nothing reads the flag, hence the attribute.
[[maybe_unused]] const bool registered =
    KRStoreObject::registerClass<KRSensorEntity>(KRSensorEntity::kEntityName);
} // namespace

KRFetchRequest KRSensorEntity::fetchRequest() {
    return KRFetchRequest(kEntityName);
}

QString KRSensorEntity::key() const {
    // The qualified call selects the base's lookup by property name; the plain value() of this
    // class is the sensor reading. An absent property gives an empty string.
    return KRStoreObject::value(QStringLiteral("key")).toString();
}
void KRSensorEntity::setKey(const QString& key) {
    KRStoreObject::setValue(QStringLiteral("key"), key);
}
QString KRSensorEntity::name() const {
    return KRStoreObject::value(QStringLiteral("name")).toString();
}
void KRSensorEntity::setName(const QString& name) {
    KRStoreObject::setValue(QStringLiteral("name"), name);
}
QString KRSensorEntity::fullName() const {
    return KRStoreObject::value(QStringLiteral("fullName")).toString();
}
void KRSensorEntity::setFullName(const QString& fullName) {
    KRStoreObject::setValue(QStringLiteral("fullName"), fullName);
}
double KRSensorEntity::value() const {
    return KRStoreObject::value(QStringLiteral("value")).toDouble();
}
void KRSensorEntity::setValue(double value) {
    KRStoreObject::setValue(QStringLiteral("value"), value);
}
double KRSensorEntity::minValue() const {
    return KRStoreObject::value(QStringLiteral("minValue")).toDouble();
}
void KRSensorEntity::setMinValue(double value) {
    KRStoreObject::setValue(QStringLiteral("minValue"), value);
}
double KRSensorEntity::maxValue() const {
    return KRStoreObject::value(QStringLiteral("maxValue")).toDouble();
}
void KRSensorEntity::setMaxValue(double value) {
    KRStoreObject::setValue(QStringLiteral("maxValue"), value);
}
double KRSensorEntity::recordedMinValue() const {
    const QVariant value = KRStoreObject::value(QStringLiteral("recordedMinValue"));
    return value.isValid() ? value.toDouble() : kUnsetRecordedValue;
}
void KRSensorEntity::setRecordedMinValue(double value) {
    KRStoreObject::setValue(QStringLiteral("recordedMinValue"), value);
}
double KRSensorEntity::recordedMaxValue() const {
    const QVariant value = KRStoreObject::value(QStringLiteral("recordedMaxValue"));
    return value.isValid() ? value.toDouble() : kUnsetRecordedValue;
}
void KRSensorEntity::setRecordedMaxValue(double value) {
    KRStoreObject::setValue(QStringLiteral("recordedMaxValue"), value);
}
qint16 KRSensorEntity::group() const {
    return static_cast<qint16>(integerValue(QStringLiteral("group")));
}
void KRSensorEntity::setGroup(qint16 group) {
    KRStoreObject::setValue(QStringLiteral("group"), group);
}
qint16 KRSensorEntity::platform() const {
    return static_cast<qint16>(integerValue(QStringLiteral("platform")));
}
void KRSensorEntity::setPlatform(qint16 platform) {
    KRStoreObject::setValue(QStringLiteral("platform"), platform);
}
qint16 KRSensorEntity::sourceType() const {
    return static_cast<qint16>(integerValue(QStringLiteral("sourceType")));
}
void KRSensorEntity::setSourceType(qint16 sourceType) {
    KRStoreObject::setValue(QStringLiteral("sourceType"), sourceType);
}
bool KRSensorEntity::average() const {
    return KRStoreObject::value(QStringLiteral("average")).toBool();
}
void KRSensorEntity::setAverage(bool average) {
    KRStoreObject::setValue(QStringLiteral("average"), average);
}
bool KRSensorEntity::isCustom() const {
    return KRStoreObject::value(QStringLiteral("isCustom")).toBool();
}
void KRSensorEntity::setIsCustom(bool isCustom) {
    KRStoreObject::setValue(QStringLiteral("isCustom"), isCustom);
}

std::shared_ptr<KRSensorCategoryEntity> KRSensorEntity::category() const {
    // Null when the row has no category or the related object is not a category entity.
    return std::dynamic_pointer_cast<KRSensorCategoryEntity>(object(QStringLiteral("category")));
}
void KRSensorEntity::setCategory(const std::shared_ptr<KRSensorCategoryEntity>& category) {
    setObject(QStringLiteral("category"), category);
}

// Builds a new list of the related objects that really are graph points and skips others. Changing
// the returned list does not change the relationship; addGraphPoint does that.
QList<std::shared_ptr<KRGraphPointEntity>> KRSensorEntity::graphPoints() const {
    QList<std::shared_ptr<KRGraphPointEntity>> points;
    for (const auto& object : objects(QStringLiteral("graphPoints"))) {
        if (auto point = std::dynamic_pointer_cast<KRGraphPointEntity>(object)) {
            points.append(std::move(point));
        }
    }
    return points;
}

void KRSensorEntity::addGraphPoint(const std::shared_ptr<KRGraphPointEntity>& point) {
    addObject(QStringLiteral("graphPoints"), point);
}

qint16 KRSensorEntity::categoryType() const {
    // Read for every value shown or logged: the owner's type straight, without the typed
    // category object.
    const auto owner = object(QStringLiteral("category"));
    return owner ? static_cast<qint16>(owner->integerValue(QStringLiteral("type"))) : kTemperature;
}

bool KRSensorEntity::isCPUProximitySensor() const {
    const QString k = key();
    return k == QLatin1String("TC0P") || k == QLatin1String("AverageCPU");
}

// The key stands in for both names and the group is 0. Setting either name to another text, or the
// group to another number, makes the sensor a known one.
bool KRSensorEntity::isUnknownSensor() const {
    const QString k = key();
    return k == name() && k == fullName() && group() == 0;
}

// Looks for a translation first, by name for fans and by key for other sensors. If there is none,
// the full name goes into the format of its category, and sensors other than fans get the key in
// brackets at the end.
QString KRSensorEntity::sensorDescription() const {
    const qint16 type = categoryType();
    const QString word = type == kFan ? name() : key();
    const QString translated = KRLocalized::string(word);
    QString base;
    // A result equal to the word looked up is taken to mean that no translation exists.
    if (translated != word) {
        base = translated;
    } else {
        static const char* const formats[] = {"Temp-%@", "Fan-%@", "Voltage-%@", "Current-%@",
                                              "Power-%@"};
        // Guards the table index: a type outside 0 to 4 has no format and falls back to the plain
        // full name.
        if (type >= 0 && type < 5) {
            base = KRLocalized::format(QString::fromLatin1(formats[type]), {fullName()});
        } else {
            base = fullName();
        }
    }
    if (type == kFan) {
        return base;
    }
    return QStringLiteral("%1 (%2)").arg(base, key());
}

double KRSensorEntity::temperatureLimit() const {
    return isCPUProximitySensor() ? kCPUProximityLimit : kTemperatureLimit;
}

// The mark lies above the minimum by a share of the span, not at a share of the maximum. For a fan
// from 1200 to 6000 rpm the span is 4800, so this gives 1200 + 3600 = 4800 and the 90 % mark is
// 1200 + 4320 = 5520.
double KRSensorEntity::fanHighSpeedThreshold() const {
    return minValue() + std::fabs(maxValue() - minValue()) * 75 / 100;
}

double KRSensorEntity::fanVeryHighSpeedThreshold() const {
    return minValue() + std::fabs(maxValue() - minValue()) * 90 / 100;
}

int KRSensorEntity::statusEnum() const {
    return statusForCategoryType(categoryType());
}

// The NaN test has to come first. Comparisons with NaN are false, so a fan would otherwise fall
// through to high speed and a user-made sensor to no status.
int KRSensorEntity::statusForCategoryType(qint16 categoryType) const {
    const double v = value();
    // A reading that is not a number is an error whatever the sensor measures.
    if (std::isnan(v)) {
        return KRSensorStatusError;
    }
    switch (categoryType) {
    case kTemperature:
        // Real temperatures are strictly above the ceiling: -123.5 is a normal reading, while -124
        // is already an error code.
        if (v > kTemperatureErrorCeiling) {
            // Tested before the sensor's own limit, which 100 also exceeds. With a limit of 90, a
            // reading of 89 is normal, 90 is high and 100 is very high.
            if (v >= kVeryHighTemperature) {
                return KRSensorStatusVeryHighTemperature;
            }
            return v < temperatureLimit() ? KRSensorStatusNormalTemperature
                                          : KRSensorStatusHighTemperature;
        }
        // Exact comparison works because these whole numbers are represented exactly in a double.
        // Values that match none of the codes, such as -130, end as a general error.
        if (v == -128) {
            return KRSensorStatusCannotBeRead;
        }
        if (v == -127) {
            return KRSensorStatusSkipped;
        }
        if (v == -126) {
            return KRSensorStatusFailedToInitialize;
        }
        if (v == -125) {
            return KRSensorStatusBelowAllowedMinimum;
        }
        if (v == -124) {
            return KRSensorStatusUnstable;
        }
        return KRSensorStatusError;
    case kFan:
        // A stopped fan is caught before the thresholds, since 0 would otherwise pass as normal
        // speed for a fan with a positive high mark.
        if (v == 0) {
            return KRSensorStatusZeroSpeed;
        }
        // With marks at 4800 and 5520 rpm, 4799 is normal, 4800 is high and 5520 is very high.
        if (v >= fanVeryHighSpeedThreshold()) {
            return KRSensorStatusVeryHighSpeed;
        }
        if (v < fanHighSpeedThreshold()) {
            return KRSensorStatusNormalSpeed;
        }
        return KRSensorStatusHighSpeed;
    default:
        // A user-made sensor has no error state here apart from NaN: 0 or below gives no status.
        // For other sensors 0 is fine and only a negative value is an error.
        if (isCustom()) {
            return v > 0 ? KRSensorStatusOK : KRSensorStatusNone;
        }
        return v >= 0 ? KRSensorStatusOK : KRSensorStatusError;
    }
}

bool KRSensorEntity::isNormalCondition() const {
    return isNormalConditionForCategoryType(categoryType());
}

// Just one status per category counts as normal, so a stopped fan and a user-made sensor at 0 are
// both reported as not normal.
bool KRSensorEntity::isNormalConditionForCategoryType(qint16 categoryType) const {
    const int status = statusForCategoryType(categoryType);
    switch (categoryType) {
    case kTemperature:
        return status == KRSensorStatusNormalTemperature;
    case kFan:
        return status == KRSensorStatusNormalSpeed;
    default:
        return status == KRSensorStatusOK;
    }
}

bool KRSensorEntity::fanPercentMode() const {
    return categoryType() == kFan && KRSensorDataStore::showsFanPercent();
}

double KRSensorEntity::convertedValue() const {
    return convertedValueForCategoryType(categoryType());
}

double KRSensorEntity::convertedValueForCategoryType(qint16 categoryType) const {
    if (categoryType == kTemperature) {
        return KRValueConverter::convertedTemp(value());
    }
    if (categoryType == kFan && KRSensorDataStore::showsFanPercent()) {
        const double range = maxValue() - minValue();
        // Without a range there is no share to show.
        if (range == 0) {
            return 0;
        }
        // The result is a fraction, not a number up to 100. For 1200 to 6000 rpm, 3600 gives 2400
        // / 4800 = 0.5; the clamp turns 1000 into 0 and 6500 into 1.
        return std::clamp((value() - minValue()) / range, 0.0, 1.0);
    }
    return value();
}

double KRSensorEntity::convertedMinValue() const {
    if (categoryType() == kTemperature) {
        return KRValueConverter::convertedTemp(minValue());
    }
    // In share mode the bounds are fixed at 0 and 1, the same scale as the clamped convertedValue.
    return fanPercentMode() ? 0 : minValue();
}

double KRSensorEntity::convertedMaxValue() const {
    if (categoryType() == kTemperature) {
        return KRValueConverter::convertedTemp(maxValue());
    }
    return fanPercentMode() ? 1 : maxValue();
}

QList<std::shared_ptr<KRGraphPointEntity>>
KRSensorEntity::graphPointsInRange(qint16 timeRange) const {
    QList<std::shared_ptr<KRGraphPointEntity>> points = graphPoints();
    // Filters the local list only; the points stay attached to the sensor.
    points.removeIf([timeRange](const auto& point) { return point->timeRange() != timeRange; });
    return points;
}

QList<std::shared_ptr<KRGraphPointEntity>> KRSensorEntity::hourGraphPoints() const {
    // The numbers 0, 1 and 2 for hour, day and week have to match the timeRange stored in the
    // points.
    return graphPointsInRange(0);
}

QList<std::shared_ptr<KRGraphPointEntity>> KRSensorEntity::dayGraphPoints() const {
    return graphPointsInRange(1);
}

QList<std::shared_ptr<KRGraphPointEntity>> KRSensorEntity::weekGraphPoints() const {
    return graphPointsInRange(2);
}

double KRSensorEntity::graphMinValue() const {
    if (fanPercentMode()) {
        return 0;
    }
    const double recorded = recordedMinValue();
    // The unset marker is tested first because -1 would otherwise win over a minimum of 0. With a
    // minimum of 20, a recorded 15 gives 15 and an unset value gives 20. Raw values are compared,
    // and only the result is converted.
    const double lowest =
        recorded == kUnsetRecordedValue ? minValue() : std::min(minValue(), recorded);
    return categoryType() == kTemperature ? KRValueConverter::convertedTemp(lowest) : lowest;
}

double KRSensorEntity::graphMaxValue() const {
    if (fanPercentMode()) {
        return 1;
    }
    // An unset -1 needs no test here as long as the maximum is not below it, because the larger
    // value is taken.
    const double highest = std::max(maxValue(), recordedMaxValue());
    return categoryType() == kTemperature ? KRValueConverter::convertedTemp(highest) : highest;
}

// Graph points take precedence over the stored record: points at 40, 55 and 50 give 55 even if 60
// was recorded. The result is not converted to the display unit.
double KRSensorEntity::finalRecordedMaxValue() const {
    double m = kUnsetRecordedValue;
    for (const auto& point : graphPoints()) {
        const double y = point->pointY();
        if (m == kUnsetRecordedValue || y > m) {
            m = y;
        }
    }
    return m == kUnsetRecordedValue ? recordedMaxValue() : m;
}

double KRSensorEntity::finalRecordedMinValue() const {
    double m = kUnsetRecordedValue;
    for (const auto& point : graphPoints()) {
        const double y = point->pointY();
        if (m == kUnsetRecordedValue || y < m) {
            m = y;
        }
    }
    return m == kUnsetRecordedValue ? recordedMinValue() : m;
}

// Passes the raw reading and limits, without unit conversion. Recorded extremes and graph points
// are not carried over.
std::shared_ptr<KRSensor> KRSensorEntity::toSensor() const {
    return KRSensor::instanceWithKey(key(), name(), fullName(), value(), minValue(), maxValue(),
                                     static_cast<KRSensorType>(categoryType()),
                                     static_cast<KRSensorGroup>(group()),
                                     static_cast<KRSensorPlatform>(platform()),
                                     static_cast<KRSensorSourceType>(sourceType()), average());
}

// The table follows the order of KRSensorStatus from 1 upwards, so status 8 reads entry 7, the
// "ok" key. A new status needs its key at the matching position, and the range check must cover
// it.
QString KRSensorEntity::statusTextKey(int status) {
    static const char* const keys[] = {
        "sensor-status-display-normal-temp",
        "sensor-status-display-high-temp",
        "sensor-status-display-very-high-temp",
        "sensor-status-display-zero-speed",
        "sensor-status-display-normal-speed",
        "sensor-status-display-high-speed",
        "sensor-status-display-very-high-speed",
        "sensor-status-display-ok",
        "sensor-status-display-skipped",
        "sensor-status-display-temperature-can-not-be-read",
        "sensor-status-display-failed-to-initialize",
        "sensor-status-display-temperature-below-allowed-minimum",
        "sensor-status-display-unstable-temperature",
        "sensor-status-display-error",
    };
    // Keeps the index inside the table; KRSensorStatusNone is 0 and therefore gets a null string.
    if (status < KRSensorStatusNormalTemperature || status > KRSensorStatusError) {
        return {};
    }
    return QString::fromLatin1(keys[status - 1]);
}
