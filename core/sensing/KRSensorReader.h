#pragma once

#include "core/sensing/KRBaseReader.h"
#include "core/sensing/KRGPUInfo.h"
#include "core/sensing/KRSensor.h"
#include "core/sensing/SMCWrapper.h"
#include "platform/iokit/HIDEventSystemClient.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class HIDWrapper;

// Turns the raw SMC (and HID) readings into the machine's sensor list: named from the built-in
// catalogue, implausible readings dropped, computed sensors added, sorted by group. The list is
// built once; every `read` refreshes the values of those same sensor objects on the calling
// thread and hands the same list to the delegate on the main queue, as a
// std::shared_ptr<const KRSensorReader::SensorList> in the result.
//
// A reader is owned through a std::shared_ptr (see `create`): a delivery holds it weakly and
// does nothing once the reader is gone.
class KRSensorReader : public KRBaseReader,
                       public SMCWrapperDelegate,
                       public std::enable_shared_from_this<KRSensorReader> {
public:
    using SensorList = std::vector<std::shared_ptr<KRSensor>>;

    // What the catalogue needs to know of the machine: its processor family and the names of
    // its dedicated graphics processor.
    struct Machine {
        unsigned long platform = 0;
        std::vector<KRGPUInfo> gpus;
    };

    // A reader of this machine, described by the machine description.
    static std::shared_ptr<KRSensorReader> create();
    // A reader for the given machine and HID services.
    static std::shared_ptr<KRSensorReader> create(Machine machine,
                                                  HIDEventSystemClient::Providers hidProviders);

    ~KRSensorReader() override;

    // The list, built on the first call (once, even when threads ask at the same time).
    std::shared_ptr<const SensorList> getAllSensors();
    // The list when it has been built, else null.
    std::shared_ptr<const SensorList> allSensors() const;

    void read() override;

    // The current value of one sensor; 0 when it cannot be read. Computed sensors are computed
    // from `allSensors`.
    double getSensorValueByKey(const QString& key, KRSensorType type, KRSensorSourceType sourceType,
                               const SensorList& allSensors) const;

    // Which sensors `read` refreshes (the list always holds them all); the sensor monitor copies
    // them from the sensor settings. Off by default.
    bool showUnknownSensors() const { return showUnknownSensors_; }
    void setShowUnknownSensors(bool show) { showUnknownSensors_ = show; }
    bool showHIDSensors() const { return showHIDSensors_; }
    void setShowHIDSensors(bool show) { showHIDSensors_ = show; }
    bool showComputedSensors() const { return showComputedSensors_; }
    void setShowComputedSensors(bool show) { showComputedSensors_ = show; }

    SMCWrapper& smc() { return *smc_; }
    // Null in a build without HID sensors.
    HIDWrapper* hid() { return hid_.get(); }

    // Single unreadable keys are left out or read as 0; nothing to report.
    void smcReadValueFailedWithError(const KRError& error) override;

    // The catalogue rows for this machine (see KRSensorReaderValues).
    SensorList getDefaultSMCSensors() const;
    SensorList getDefaultHIDSensors() const;
    QString dedicatedGPUName() const;
    QString dedicatedGPUShortName() const;

private:
    // Only `create` makes readers, since it also makes the reader its wrapper's delegate.
    struct Key {
        explicit Key() = default;
    };

public:
    KRSensorReader(Key, std::optional<Machine> machine,
                   HIDEventSystemClient::Providers hidProviders);

private:
    static std::shared_ptr<KRSensorReader> make(std::optional<Machine> machine,
                                                HIDEventSystemClient::Providers hidProviders);
    Machine machine() const;
    std::shared_ptr<const SensorList> buildSensors();
    void appendComputedSensors(SensorList& sensors) const;

    std::optional<Machine> machine_;
    std::unique_ptr<SMCWrapper> smc_;
    std::unique_ptr<HIDWrapper> hid_;
    std::atomic<bool> showUnknownSensors_{false};
    std::atomic<bool> showHIDSensors_{false};
    std::atomic<bool> showComputedSensors_{false};
    mutable std::mutex mutex_;
    std::shared_ptr<const SensorList> allSensors_;
};
