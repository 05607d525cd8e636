#pragma once

#include "platform/store/KRFetchRequest.h"
#include "platform/store/KRStoreObject.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class KRGraphPointEntity;
class KRSensor;
class KRSensorCategoryEntity;

// Status of a stored sensor row, read by the value texts, the CSV log, the alert rules and the
// sensor views.
enum KRSensorStatus : int {
    KRSensorStatusNone = 0, // a user-made sensor at 0 or below
    KRSensorStatusNormalTemperature = 1,
    KRSensorStatusHighTemperature = 2,
    KRSensorStatusVeryHighTemperature = 3,
    KRSensorStatusZeroSpeed = 4,
    KRSensorStatusNormalSpeed = 5,
    KRSensorStatusHighSpeed = 6,
    KRSensorStatusVeryHighSpeed = 7,
    KRSensorStatusOK = 8,
    KRSensorStatusSkipped = 9,
    KRSensorStatusCannotBeRead = 10,
    KRSensorStatusFailedToInitialize = 11,
    KRSensorStatusBelowAllowedMinimum = 12,
    KRSensorStatusUnstable = 13,
    KRSensorStatusError = 14,
};

// One stored sensor ("Sensor"): its names, latest raw value in the store's unit (degrees
// Celsius, rpm, volts, amperes, watts), limits, recorded extremes and history points. The
// computed members convert to the units the user chose and are recomputed on every read.
class KRSensorEntity : public KRStoreObject {
public:
    static const QString kEntityName;
    static constexpr double kUnsetRecordedValue = -1;
    static constexpr double kVeryHighTemperature = 100;

    static KRFetchRequest fetchRequest();

    using KRStoreObject::setValue;
    using KRStoreObject::value;

    QString key() const;
    void setKey(const QString& key);
    QString name() const;
    void setName(const QString& name);
    QString fullName() const;
    void setFullName(const QString& fullName);
    double value() const;
    void setValue(double value);
    double minValue() const;
    void setMinValue(double value);
    double maxValue() const;
    void setMaxValue(double value);
    double recordedMinValue() const;
    void setRecordedMinValue(double value);
    double recordedMaxValue() const;
    void setRecordedMaxValue(double value);
    qint16 group() const;
    void setGroup(qint16 group);
    qint16 platform() const;
    void setPlatform(qint16 platform);
    qint16 sourceType() const;
    void setSourceType(qint16 sourceType);
    bool average() const;
    void setAverage(bool average);
    bool isCustom() const;
    void setIsCustom(bool isCustom);
    std::shared_ptr<KRSensorCategoryEntity> category() const;
    void setCategory(const std::shared_ptr<KRSensorCategoryEntity>& category);
    QList<std::shared_ptr<KRGraphPointEntity>> graphPoints() const;
    void addGraphPoint(const std::shared_ptr<KRGraphPointEntity>& point);

    // The category's type; a sensor without a category counts as a temperature.
    qint16 categoryType() const;

    bool isCPUProximitySensor() const;
    // A sensor the catalogue did not name.
    bool isUnknownSensor() const;
    QString sensorDescription() const;
    int statusEnum() const;
    bool isNormalCondition() const;
    bool isNormalConditionForCategoryType(qint16 categoryType) const;
    double convertedValue() const;
    // The same for a caller that has read the category type already (a row of the CSV log reads
    // it once for all its texts), like isNormalConditionForCategoryType.
    double convertedValueForCategoryType(qint16 categoryType) const;
    double convertedMinValue() const;
    double convertedMaxValue() const;
    QList<std::shared_ptr<KRGraphPointEntity>> hourGraphPoints() const;
    QList<std::shared_ptr<KRGraphPointEntity>> dayGraphPoints() const;
    QList<std::shared_ptr<KRGraphPointEntity>> weekGraphPoints() const;
    double graphMinValue() const;
    double graphMaxValue() const;
    // Extremes among all graph points; the recorded value when there are none.
    double finalRecordedMaxValue() const;
    double finalRecordedMinValue() const;
    // The row as a sensor value (limits from the stored minimum and maximum).
    std::shared_ptr<KRSensor> toSensor() const;

    // Thresholds of the status: the high-temperature limit (70 for the processor proximity
    // sensors, 90 for others) and the fan's 75 % and 90 % marks in rpm.
    double temperatureLimit() const;
    double fanHighSpeedThreshold() const;
    double fanVeryHighSpeedThreshold() const;

    // The localisation key of a status text; null for a status without one.
    static QString statusTextKey(int status);

private:
    int statusForCategoryType(qint16 categoryType) const;
    QList<std::shared_ptr<KRGraphPointEntity>> graphPointsInRange(qint16 timeRange) const;
    bool fanPercentMode() const;
};
