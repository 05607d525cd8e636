#include "core/data/KRDataManager.h"

#include "core/data/KRCPUDataStore.h"
#include "core/data/KRCPUMenuDataStore.h"
#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDatabaseBuilder.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorMenuDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/sensing/KRSensorReader.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/process/KRSharedInstance.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<unsigned> currentAppMode{0};

// The model is embedded in the core library, so every process opens the same schema.
const QString kModelURL = QStringLiteral(":/Database.momd");
const QString kStoreName = QStringLiteral("Database.sqlite");

// Set on the thread that builds the instance, so a call back into shared() from the build fails
// loudly instead of deadlocking.
thread_local bool buildingShared = false;

QString containerPath() {
    const QUrl container = KRFileManagerExtension::appGroupURL();
    return container.isLocalFile() ? container.toLocalFile() : QString();
}

} // namespace

unsigned KRDataManager::appMode() {
    return currentAppMode.load(std::memory_order_relaxed);
}

void KRDataManager::setAppMode(unsigned mode) {
    if (currentAppMode.exchange(mode, std::memory_order_relaxed) == 0 && mode != 0) {
        KRSharedStateReset::add([] { currentAppMode.store(0, std::memory_order_relaxed); });
    }
}

void KRDataManager::setupWithAppMode(unsigned mode) {
    setAppMode(mode);
}

KRDataManager& KRDataManager::shared() {
    if (buildingShared) {
        qFatal("KRDataManager::shared() was called while the data manager was being built");
    }
    static KRSharedInstance<KRDataManager> instance(
        [] { return std::shared_ptr<KRDataManager>(new KRDataManager()); });
    return *instance.get();
}

KRDataManager::KRDataManager() {
    buildingShared = true;
    // The parts are made in this order; the delegate list is a member and starts empty.
    prefData_ = std::make_shared<KRPrefData>();
    // Only the helper writes the samples.
    const bool writeOnly = appMode() == KRAppModeHelper;
    // The main application replaces legacy store files before anything opens the store.
    if (appMode() == KRAppModeMain) {
        KRDatabaseBuilder::backwardCompability();
    }
    // Without a container there is no store: never one in the working directory or in memory.
    const QString container = containerPath();
    const QString storeURL =
        container.isEmpty() ? QString() : container + QLatin1Char('/') + kStoreName;
    coreDataStack_ = std::make_shared<KRCoreDataStack>(kModelURL, storeURL, writeOnly);
    // Registering for the view context's saves opens the store.
    sensorDataStore_ = std::make_shared<KRSensorDataStore>(coreDataStack_, prefData_);
    // The other stores are handed what they need rather than reaching back here.
    sensorMenuDataStore_ = std::make_shared<KRSensorMenuDataStore>(prefData_, sensorDataStore_);
    cpuDataStore_ = std::make_shared<KRCPUDataStore>(prefData_);
    cpuMenuDataStore_ = std::make_shared<KRCPUMenuDataStore>(prefData_);
    notificationDataStore_ = std::make_shared<KRNotificationDataStore>(prefData_, sensorDataStore_);
    settingsDataStore_ = std::make_shared<KRSettingsDataStore>(prefData_, sensorDataStore_);
    // Objects of the view context are read again once they are older than one sample.
    coreDataStack_->setStalenessInterval(static_cast<double>(settingsDataStore_->updateInterval()));
    // A reader of its own, for the database build.
    sensorReader_ = KRSensorReader::create();
    buildingShared = false;
}

KRDataManager::~KRDataManager() = default;

void KRDataManager::addDelegate(const std::shared_ptr<KRDataManagerDelegate>& delegate) {
    delegates_.add(delegate);
}

std::vector<std::shared_ptr<KRDataManagerDelegate>> KRDataManager::delegates() const {
    return delegates_.snapshot();
}

KRSerialQueue& KRDataManager::internalQueue() {
    std::call_once(internalQueueOnce_, [this] {
        internalQueue_ = std::make_unique<KRSerialQueue>("com.KRDataManager.internalQueue");
    });
    return *internalQueue_;
}

void KRDataManager::buildDatabase() {
    buildDataSet();
}

void KRDataManager::buildDataSet() {
    // The instance lives until the process ends; the queue is joined before it goes.
    internalQueue().async([this] {
        const auto sensors = sensorReader_ ? sensorReader_->getAllSensors() : nullptr;
        KRDatabaseBuilder::buildDataSet(*sensorDataStore_, sensorDataStore_->newContext(),
                                        sensors ? *sensors : KRSensorReader::SensorList());
        KRMainQueue::asyncAfter(std::chrono::seconds(1), [this] {
            dataSetReady_ = true;
            sensorMenuDataStore_->setDropdownItems(std::nullopt);
            for (const auto& delegate : delegates_.snapshot()) {
                delegate->dataManagerDataSetReady();
            }
        });
    });
}

bool KRDataManager::clearData() {
    sensorDataStore_->clearData();
    sensorMenuDataStore_->clearData();
    cpuDataStore_->clearData();
    cpuMenuDataStore_->clearData();
    notificationDataStore_->clearData();
    settingsDataStore_->clearData();
    // The store files go only after this process let go of them, so no open connection writes
    // into deleted files or brings them back.
    coreDataStack_->closeStore();
    const QString container = containerPath();
    if (container.isEmpty()) {
        return true;
    }
    // A container that is a link leads to a folder that is not the store's alone.
    const int folder = ::open(QFile::encodeName(container).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return errno == ENOENT;
    }
    bool removed = true;
    for (const QString& name : KRDatabaseBuilder::kStoreFileNames) {
        // A link in the store's place goes itself; what it points at stays.
        if (::unlinkat(folder, QFile::encodeName(name).constData(), 0) != 0 && errno != ENOENT) {
            removed = false;
        }
    }
    ::close(folder);
    return removed;
}
