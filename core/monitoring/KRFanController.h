#pragma once

#include "core/monitoring/KRPowerMonitor.h"
#include "core/monitoring/KRSensorMonitorDelegate.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class KRFanConditionEntity;
class KRFanSetEntity;
class KRSensorDataStore;
class KRSensorEntity;
class KRSensorMonitor;
class KRSensorWriter;
class KRSettingsDataStore;

// Drives the fans in the helper, in the chosen fan control mode: left to the system (each fan at
// its minimum, automatic), a manual fan set, or automatic boost, where the user's fan conditions
// are evaluated about every 10 s of samples and the fan set of the first one that holds is
// written and announced once per engagement. It writes only while the SMC tool has its
// permission. Everything runs on the main thread; each write waits for the SMC tool.
class KRFanController : public KRSensorMonitorDelegate,
                        public KRDistributedNotificationObserver,
                        public std::enable_shared_from_this<KRFanController> {
public:
    static const QString kFanControllerShouldUpdateNotification;
    static const QString kFanControllerAutoBoostActiveNotification;
    // Seconds of samples between two evaluations of the conditions.
    static constexpr std::int32_t kEvaluationPeriod = 10;
    static constexpr std::chrono::milliseconds kShouldUpdateDelay{500};

    struct Dependencies {
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
        std::shared_ptr<KRSettingsDataStore> settingsDataStore;
        // The monitor whose samples set the pace; setup joins its delegates.
        std::shared_ptr<KRSensorMonitor> sensorMonitor;
        // Unset members are the system's own: a new writer, the power monitor, the display
        // check and the SMC tool's permission test.
        std::shared_ptr<KRSensorWriter> sensorWriter;
        std::function<KRPowerSourceState()> powerSourceState;
        std::function<bool()> isExternalDisplayConnected;
        std::function<bool()> isSMCPermissionGranted;
    };

    // The helper's controller over the data manager's stores and the sensor monitor.
    static std::shared_ptr<KRFanController> shared();
    // A controller of its own, listening for the should-update notification.
    static std::shared_ptr<KRFanController> create(Dependencies dependencies);

    // Fetches the fan rows and joins the sensor monitor's delegates.
    void setup();
    // Applies the current mode, with the fan rows fetched afresh (the helper may start before
    // the first database build has saved any).
    void start();

    // Gives every fan back to the system at its recorded minimum, whatever the mode: no manual
    // speed or raised minimum outlasts the helper, and the next database build reads the fans'
    // real minimum again. Only with the SMC tool's permission.
    void returnFansToSystem();
    // The same over the data manager's stores, for the main application once the helper has
    // ended, before a data reset or uninstall deletes the stored fans and the SMC tool.
    static void returnDataManagerFansToSystem();

    bool isMatchAutoBoostCondition(const KRFanConditionEntity& condition) const;
    // Chooses the condition that holds, then engages or releases the boost.
    void handleAutoBoostFanController();
    void checkToFireAutoBoostFanController();

    void
    sensorMonitorDidReadSensors(const std::vector<std::shared_ptr<KRSensor>>& sensors) override;
    // Schedules a start on the main queue half a second later; each notification its own.
    void fanControllerShouldUpdateNotification(const QVariantMap& userInfo);
    void distributedNotificationReceived(const QString& name, const QVariantMap& userInfo) override;

    const QList<std::shared_ptr<KRSensorEntity>>& fanSensors() const { return fanSensors_; }
    const std::shared_ptr<KRFanConditionEntity>& activeFanCondition() const {
        return activeFanCondition_;
    }
    const std::shared_ptr<KRSensorEntity>& overheatSensor() const { return overheatSensor_; }
    std::int32_t timerCount() const { return timerCount_; }

    // The fan number of a fan row's key: its decimal value when that has a key character.
    static std::optional<unsigned long> fanNumberFromKey(const QString& key);

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRFanController(Key, Dependencies dependencies);

private:
    // Every fan at its minimum, the system in control; rows with a negative minimum are left.
    void writeMinimumSpeeds();
    // The set's speed for each fan it lists that lies within the fan's limits.
    void writeFanSet(const KRFanSetEntity& fanSet);
    void writeSpeed(const KRSensorEntity& fan, double speed, bool autoMode);

    Dependencies dependencies_;
    QList<std::shared_ptr<KRSensorEntity>> fanSensors_;
    std::shared_ptr<KRFanConditionEntity> activeFanCondition_;
    std::shared_ptr<KRSensorEntity> overheatSensor_;
    std::int32_t timerCount_ = 0;
};
