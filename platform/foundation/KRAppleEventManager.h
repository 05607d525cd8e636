#pragma once

#include "platform/foundation/KRAppleEvent.h"

#include <QtCore/QString>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

// Hands the events other programs send (a URL to open, a request to show the application
// again) to the handler the application registered for their class and identifier. An event
// that comes before its handler waits for it, so nothing sent while the application starts is
// lost. Handlers run on the main queue, one event at a time, in the order the events came.
class KRAppleEventManager {
public:
    // Open the URL that is the direct object.
    static inline const QString kInternetEventClass = QStringLiteral("GURL");
    static inline const QString kGetURLEventID = QStringLiteral("GURL");
    // Show the application again (it was started while it ran).
    static inline const QString kCoreEventClass = QStringLiteral("aevt");
    static inline const QString kReopenApplicationEventID = QStringLiteral("rapp");

    // How many events wait for a handler at most; the oldest make way.
    static constexpr std::size_t kPendingLimit = 32;

    using Handler = std::function<void(const KRAppleEvent& event)>;

    static KRAppleEventManager& shared();

    // Replaces the handler of that class and identifier, and queues the events that waited
    // for it.
    void setEventHandler(const QString& eventClass, const QString& eventID, Handler handler);
    void removeEventHandler(const QString& eventClass, const QString& eventID);

    // From any thread.
    void dispatch(KRAppleEvent event);

    std::size_t pendingCount() const;

private:
    using Key = std::pair<QString, QString>;

    void deliver(const KRAppleEvent& event);

    mutable std::mutex mutex_;
    std::map<Key, Handler> handlers_;
    std::deque<KRAppleEvent> pending_;
};
