/*
 * Routes each change notification that reaches a store to the callbacks registered for its name. A
 * store calls observe() once per setting, the distributed centre delivers to a small receiver
 * object, and the receiver hands the arrival back to the store, which looks up the name and
 * compares the sender's mode with its own. The receiver is shared with the centre but points back
 * to the store with a plain pointer, so the two are parted in the destructor.
 */
#include "core/data/KRDataStore.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRNotificationUtils.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"

class KRDataStore::Receiver : public KRDistributedNotificationObserver {
public:
    explicit Receiver(KRDataStore* store) : store(store) {}
    void distributedNotificationReceived(const QString& name,
                                         const QVariantMap& userInfo) override {
        if (store) {
            store->notificationReceived(name, userInfo);
        }
    }
    KRDataStore* store;
};

KRDataStore::KRDataStore() : receiver_(std::make_shared<Receiver>(this)) {}

KRDataStore::~KRDataStore() {
    // Cleared first, so an arrival through a receiver that someone else still holds finds no store
    // and does nothing.
    receiver_->store = nullptr;
    // At process exit the centre may already be gone with the application object.
    if (auto* center = KRDistributedNotificationCenter::existingCenter()) {
        center->removeObserver(receiver_.get());
    }
}

void KRDataStore::addDelegate(const std::shared_ptr<KRDataStoreDelegate>& delegate) {
    delegates_.add(delegate);
}

void KRDataStore::clearData() {}

std::vector<std::shared_ptr<KRDataStoreDelegate>> KRDataStore::delegates() const {
    return delegates_.snapshot();
}

bool KRDataStore::isHeardOnlyByOtherProcesses(const QString& notificationName) {
    return notificationName == QLatin1String("KRSensorMenuDataEnabledDidChangeNotification") ||
           notificationName == QLatin1String("KRCPUMenuDataEnabledDidChangeNotification");
}

void KRDataStore::observe(const QString& name, std::function<void()> forgetCache,
                          std::function<void()> tellDelegates) {
    // Observing a name again replaces both callbacks but does not register the receiver a second
    // time.
    const bool first = !observations_.contains(name);
    observations_[name] = Observation{std::move(forgetCache), std::move(tellDelegates)};
    if (first) {
        KRDistributedNotificationCenter::defaultCenter().addObserver(receiver_, name);
    }
}

void KRDataStore::notificationReceived(const QString& name, const QVariantMap& userInfo) {
    const auto found = observations_.find(name);
    if (found == observations_.end()) {
        return;
    }
    // A copy, so a callback that observes the same name again cannot replace the functions while
    // they run.
    const Observation observation = found->second;
    bool numeric = false;
    const qlonglong senderMode =
        userInfo.value(QString::fromLatin1(KRNotificationUtils::appModeKey)).toLongLong(&numeric);
    // A missing or unset mode matches no process.
    const bool fromThisMode = numeric && senderMode != 0 &&
                              senderMode == static_cast<qlonglong>(KRDataManager::appMode());
    if (fromThisMode && isHeardOnlyByOtherProcesses(name)) {
        return;
    }
    // The cache goes before the delegates are told, so a delegate that reads the setting back does
    // not get the old value. In the process of mode 3, an arrival from mode 2 drops the cache and
    // one from mode 3 keeps it.
    if (!fromThisMode && observation.forgetCache) {
        observation.forgetCache();
    }
    if (observation.tellDelegates) {
        observation.tellDelegates();
    }
}
