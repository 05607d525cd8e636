#pragma once

#include "platform/foundation/KRWeakList.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// Base of every store delegate interface. A class that serves several stores derives from
// their interfaces, each of which derives virtually from this one.
class KRDataStoreDelegate {
public:
    virtual ~KRDataStoreDelegate() = default;
};

// Base of every data store: a weak, duplicate-free delegate list in the order added, and the
// rule every store follows when one of its change notifications arrives:
// - the sender's "appMode" is compared with this process's (missing matches no process);
// - from another mode, the store forgets what it caches for that setting;
// - whatever the mode, the delegates are told;
// - except the two menu-enabled notifications, which a process ignores when it sent them
//   itself, so only the other processes' delegates hear of the change.
// Delegates are added to and called on the main thread.
class KRDataStore {
public:
    KRDataStore();
    virtual ~KRDataStore();

    KRDataStore(const KRDataStore&) = delete;
    KRDataStore& operator=(const KRDataStore&) = delete;

    // Ignored for null or for an object already among the live delegates. There is no removal:
    // a delegate leaves the list by going away.
    virtual void addDelegate(const std::shared_ptr<KRDataStoreDelegate>& delegate);
    // Resets the store's own settings; the base has none.
    virtual void clearData();
    // The live delegates, in the order they were added.
    virtual std::vector<std::shared_ptr<KRDataStoreDelegate>> delegates() const;

    static bool isHeardOnlyByOtherProcesses(const QString& notificationName);

    // Applies the receiving rule to one arrival; the distributed notification centre calls it.
    void notificationReceived(const QString& name, const QVariantMap& userInfo);

protected:
    // Registers for one of the store's change notifications. `forgetCache` (may be empty, for a
    // setting the store does not cache) runs when another mode sent it; `tellDelegates` runs
    // on every arrival the rule lets through.
    void observe(const QString& name, std::function<void()> forgetCache,
                 std::function<void()> tellDelegates);

    // Calls every live delegate that implements the given interface, in order.
    template <typename Delegate>
    void forEachDelegate(const std::function<void(Delegate&)>& call) const {
        for (const auto& delegate : delegates_.snapshot()) {
            if (auto* target = dynamic_cast<Delegate*>(delegate.get())) {
                call(*target);
            }
        }
    }

private:
    class Receiver;
    struct Observation {
        std::function<void()> forgetCache;
        std::function<void()> tellDelegates;
    };

    std::shared_ptr<Receiver> receiver_;
    KRWeakList<KRDataStoreDelegate> delegates_;
    std::map<QString, Observation> observations_;
};
