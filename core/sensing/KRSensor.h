#pragma once

#include <QtCore/QString>

#include <atomic>
#include <memory>

// Kind of reading; the same numbers as the stored sensor categories.
enum KRSensorType : unsigned long {
    KRSensorTypeTemperature = 0, // degrees Celsius
    KRSensorTypeFan = 1,         // rpm
    KRSensorTypeVoltage = 2,     // volts
    KRSensorTypeCurrent = 3,     // amperes
    KRSensorTypePower = 4,       // watts
};

// Part of the machine a sensor belongs to; also chooses its icon.
enum KRSensorGroup : unsigned long {
    KRSensorGroupOther = 0,
    KRSensorGroupCPU = 1,
    KRSensorGroupGPU = 2,
    KRSensorGroupMemory = 3,
    KRSensorGroupMainboard = 4,
    KRSensorGroupAirflow = 5,
    KRSensorGroupSSD = 6,
    KRSensorGroupDrive = 7,
    KRSensorGroupBattery = 8,
    KRSensorGroupPowerSupply = 9,
    KRSensorGroupDisplay = 10,
    KRSensorGroupFan = 11,
};

enum KRSensorSourceType : unsigned long {
    KRSensorSourceSMC = 0,
    KRSensorSourceHID = 1,
    KRSensorSourceComputed = 2,
};

// Bit mask of processor families; a machine's own value is one bit, or 0 when unrecognised.
enum KRSensorPlatform : unsigned long {
    KRSensorPlatformIntel = 1,
    KRSensorPlatformM1 = 2,
    KRSensorPlatformM1Pro = 4,
    KRSensorPlatformM1Max = 8,
    KRSensorPlatformM1Ultra = 16,
    KRSensorPlatformM2 = 32,
    KRSensorPlatformM2Pro = 64,
    KRSensorPlatformM2Max = 128,
    KRSensorPlatformM2Ultra = 256,
    KRSensorPlatformAll = 511,
    KRSensorPlatformAppleSilicon = 510,
};

// One sensor's description and latest reading. Sensors are compared by identity only: hold them
// in std::shared_ptr and compare the pointers.
class KRSensor {
public:
    static std::shared_ptr<KRSensor> instanceWithKey(const QString& key, const QString& name,
                                                     const QString& fullName, double value,
                                                     double minLimitValue, double maxLimitValue,
                                                     KRSensorType type, KRSensorGroup group,
                                                     KRSensorPlatform platform,
                                                     KRSensorSourceType sourceType, bool average);
    // Full name = name; value and limits 0; source SMC; average as given (default false).
    static std::shared_ptr<KRSensor> instanceWithKey(const QString& key, const QString& name,
                                                     KRSensorType type, KRSensorGroup group,
                                                     KRSensorPlatform platform,
                                                     bool average = false);
    // As the short factory, with source HID.
    static std::shared_ptr<KRSensor> hidSensorWithKey(const QString& key, const QString& name,
                                                      KRSensorType type, KRSensorGroup group,
                                                      KRSensorPlatform platform, bool average);

    KRSensor(const KRSensor&) = delete;
    KRSensor& operator=(const KRSensor&) = delete;

    const QString& key() const { return key_; }
    void setKey(const QString& key) { key_ = key; }
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    const QString& fullName() const { return fullName_; }
    void setFullName(const QString& fullName) { fullName_ = fullName; }
    // The reader writes the value on its timer's thread while the main thread reads it.
    double value() const { return value_.load(std::memory_order_relaxed); }
    void setValue(double value) { value_.store(value, std::memory_order_relaxed); }
    double minLimitValue() const { return minLimitValue_; }
    void setMinLimitValue(double value) { minLimitValue_ = value; }
    double maxLimitValue() const { return maxLimitValue_; }
    void setMaxLimitValue(double value) { maxLimitValue_ = value; }
    KRSensorType type() const { return type_; }
    void setType(KRSensorType type) { type_ = type; }
    KRSensorGroup group() const { return group_; }
    void setGroup(KRSensorGroup group) { group_ = group; }
    KRSensorPlatform platform() const { return platform_; }
    void setPlatform(KRSensorPlatform platform) { platform_ = platform; }
    KRSensorSourceType sourceType() const { return sourceType_; }
    void setSourceType(KRSensorSourceType sourceType) { sourceType_ = sourceType; }
    bool average() const { return average_; }
    void setAverage(bool average) { average_ = average; }

    // Whether the value is a plausible reading for the type.
    bool isValidValue() const;
    // No catalogue row has named it: key, name and full name alike and the group "other".
    bool isUnknownSensor() const;

private:
    struct Token {};

public:
    explicit KRSensor(Token) {}

private:
    QString key_;
    QString name_;
    QString fullName_;
    std::atomic<double> value_{0};
    double minLimitValue_ = 0;
    double maxLimitValue_ = 0;
    KRSensorType type_ = KRSensorTypeTemperature;
    KRSensorGroup group_ = KRSensorGroupOther;
    KRSensorPlatform platform_ = KRSensorPlatformAll;
    KRSensorSourceType sourceType_ = KRSensorSourceSMC;
    bool average_ = false;
};
