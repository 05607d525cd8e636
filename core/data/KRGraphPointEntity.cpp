/*
 * Holds one graph sample and turns it into display text. The stored numbers stay raw: title()
 * formats the time, and valueString() first converts the value by the category of the owning
 * sensor and then formats it with the same category. The temperature unit and percent mode are
 * applied on reading, so a change of either leaves stored points untouched.
 */
#include "core/data/KRGraphPointEntity.h"

#include "core/data/KRDateExtension.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRValueConverter.h"

#include <QtCore/QDateTime>

#include <cmath>

namespace {

constexpr qint16 kTemperature = 0;
constexpr qint16 kFan = 1;

} // namespace

const QString KRGraphPointEntity::kEntityName = QStringLiteral("GraphPoint");

namespace {
[[maybe_unused]] const bool registered =
    KRStoreObject::registerClass<KRGraphPointEntity>(KRGraphPointEntity::kEntityName);
} // namespace

KRFetchRequest KRGraphPointEntity::fetchRequest() {
    return KRFetchRequest(kEntityName);
}

double KRGraphPointEntity::pointX() const {
    return KRStoreObject::value(QStringLiteral("pointX")).toDouble();
}
void KRGraphPointEntity::setPointX(double pointX) {
    KRStoreObject::setValue(QStringLiteral("pointX"), pointX);
}
double KRGraphPointEntity::pointY() const {
    return KRStoreObject::value(QStringLiteral("pointY")).toDouble();
}
void KRGraphPointEntity::setPointY(double pointY) {
    KRStoreObject::setValue(QStringLiteral("pointY"), pointY);
}
qint16 KRGraphPointEntity::timeRange() const {
    return static_cast<qint16>(integerValue(QStringLiteral("timeRange")));
}
void KRGraphPointEntity::setTimeRange(qint16 timeRange) {
    KRStoreObject::setValue(QStringLiteral("timeRange"), timeRange);
}
std::shared_ptr<KRSensorEntity> KRGraphPointEntity::sensor() const {
    return std::dynamic_pointer_cast<KRSensorEntity>(object(QStringLiteral("sensor")));
}
void KRGraphPointEntity::setSensor(const std::shared_ptr<KRSensorEntity>& sensor) {
    setObject(QStringLiteral("sensor"), sensor);
}

QString KRGraphPointEntity::title() const {
    // Beyond the range of dates (or not a number) there is no time to show.
    const double msecs = pointX() * 1000;
    // Written as a negated "less than" so that NaN, which fails the comparison, ends here too;
    // casting it to an integer would be undefined. The bound is 100 million days in milliseconds,
    // on either side of 1970.
    if (!(std::fabs(msecs) < 8.64e15)) {
        return {};
    }
    return KRDateExtension::dateTimeFormatForGraph(
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs)));
}

qint16 KRGraphPointEntity::categoryType() const {
    const auto owner = sensor();
    // A point without a sensor counts as a temperature, so kFan comes from an existing sensor;
    // convertedPointY() relies on this when it uses sensor() without a null test.
    return owner ? owner->categoryType() : kTemperature;
}

double KRGraphPointEntity::convertedPointY() const {
    const qint16 type = categoryType();
    if (type == kTemperature) {
        return KRValueConverter::convertedTemp(pointY());
    }
    if (type == kFan && KRSensorDataStore::showsFanPercent()) {
        // The share is a fraction: 1500 rpm of 6000 gives 0.25, not 25.
        const double maximum = sensor()->maxValue();
        // A fan without a known maximum has no share to show.
        return maximum == 0 ? 0 : pointY() / maximum;
    }
    return pointY();
}

QString KRGraphPointEntity::valueString() const {
    return KRValueConverter::fullStringFromValue(convertedPointY(), categoryType(), false);
}
