#pragma once

#include "core/data/KRDataManagerDelegate.h"
#include "platform/foundation/KRSerialQueue.h"
#include "platform/foundation/KRWeakList.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class KRCoreDataStack;
class KRCPUDataStore;
class KRCPUMenuDataStore;
class KRNotificationDataStore;
class KRPrefData;
class KRSensorDataStore;
class KRSensorMenuDataStore;
class KRSensorReader;
class KRSettingsDataStore;

// The role of this process, carried as "appMode" in every distributed notification.
enum KRAppMode : unsigned {
    KRAppModeHelper = 1,
    KRAppModeMenuBar = 2,
    KRAppModeMain = 3,
};

// The one entry point of every process to the shared data. The class-level app mode is 0 until
// the process declares its role with setupWithAppMode(), which it does before the first use of
// shared(). The instance owns the shared preferences, the object-store stack and the data stores,
// and lives until the process ends (the tests replace it between tests).
class KRDataManager {
public:
    static unsigned appMode();
    static void setAppMode(unsigned mode);
    static void setupWithAppMode(unsigned mode);

    // The process's instance, made on the first call from any thread. Nothing that the first
    // call builds may call it again.
    static KRDataManager& shared();

    KRDataManager(const KRDataManager&) = delete;
    KRDataManager& operator=(const KRDataManager&) = delete;
    ~KRDataManager();

    const std::shared_ptr<KRPrefData>& prefData() const { return prefData_; }
    // Also keeps the object-store stack, through which every other user reaches it.
    const std::shared_ptr<KRSensorDataStore>& sensorDataStore() const { return sensorDataStore_; }
    const std::shared_ptr<KRSensorMenuDataStore>& sensorMenuDataStore() const {
        return sensorMenuDataStore_;
    }
    const std::shared_ptr<KRCPUDataStore>& cpuDataStore() const { return cpuDataStore_; }
    const std::shared_ptr<KRCPUMenuDataStore>& cpuMenuDataStore() const {
        return cpuMenuDataStore_;
    }
    const std::shared_ptr<KRNotificationDataStore>& notificationDataStore() const {
        return notificationDataStore_;
    }
    const std::shared_ptr<KRSettingsDataStore>& settingsDataStore() const {
        return settingsDataStore_;
    }

    // The reader of the database build.
    const std::shared_ptr<KRSensorReader>& sensorReader() const { return sensorReader_; }
    void setSensorReader(std::shared_ptr<KRSensorReader> reader) {
        sensorReader_ = std::move(reader);
    }

    // Set once the database build has finished; nothing reads it.
    bool dataSetReady() const { return dataSetReady_; }
    void setDataSetReady(bool ready) { dataSetReady_ = ready; }

    // Ignored for null or a delegate already in the list; a delegate leaves by going away.
    void addDelegate(const std::shared_ptr<KRDataManagerDelegate>& delegate);
    std::vector<std::shared_ptr<KRDataManagerDelegate>> delegates() const;

    // The serial queue of the database build, made on first use.
    KRSerialQueue& internalQueue();

    // The main application's database build, once at each start, on the main thread. The legacy
    // store removal and the container move already ran when the main application's instance
    // was made, before the store was opened; this queues the data-set build and returns.
    void buildDatabase();
    // On the internal queue: categories and sensor rows from the reader, the first fan set,
    // repairs of old rows, the save; one second later, on the main queue, the data set is
    // ready, the sensor drop-down layout is reset to its default and the delegates are told.
    void buildDataSet();

    // The data reset: every store clears its settings, then this process closes its store
    // connection and removes the store's own files ("Database.sqlite" and its "-wal" and "-shm"
    // companions) from the application-group container, never what a link there points at.
    // False when a store file stays: the container is a link, or a removal failed.
    bool clearData();

private:
    KRDataManager();

    KRWeakList<KRDataManagerDelegate> delegates_;
    std::shared_ptr<KRPrefData> prefData_;
    std::shared_ptr<KRCoreDataStack> coreDataStack_;
    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
    std::shared_ptr<KRSensorMenuDataStore> sensorMenuDataStore_;
    std::shared_ptr<KRCPUDataStore> cpuDataStore_;
    std::shared_ptr<KRCPUMenuDataStore> cpuMenuDataStore_;
    std::shared_ptr<KRNotificationDataStore> notificationDataStore_;
    std::shared_ptr<KRSettingsDataStore> settingsDataStore_;
    std::shared_ptr<KRSensorReader> sensorReader_;
    std::atomic<bool> dataSetReady_{false};
    std::once_flag internalQueueOnce_;
    std::unique_ptr<KRSerialQueue> internalQueue_;
};
