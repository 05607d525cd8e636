#include "platform/notify/KRUserNotificationCenter.h"

#include "platform/foundation/KRBundle.h"
#include "platform/process/KRSharedStateReset.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusServiceWatcher>

#include <cstdio>
#include <mutex>

const QString KRUserNotificationCenter::kServiceName =
    QStringLiteral("org.freedesktop.Notifications");
const QString KRUserNotificationCenter::kObjectPath =
    QStringLiteral("/org/freedesktop/Notifications");
const QString KRUserNotificationCenter::kInterfaceName =
    QStringLiteral("org.freedesktop.Notifications");
const QString KRUserNotificationCenter::kDefaultActionIdentifier = QStringLiteral("default");
const QString KRUserNotificationCenter::kSoundName = QStringLiteral("message-new-instant");

namespace {

// Compared exactly with the strings GetCapabilities returns, so the spelling and case matter.
const QString kActionsCapability = QStringLiteral("actions");
const QString kBodyMarkupCapability = QStringLiteral("body-markup");
const QString kSoundCapability = QStringLiteral("sound");
// The server picks how long a notification stays.
constexpr int kServerDefaultTimeout = -1;

// Guards the making of the instance in current(); the centre's own members have no lock. The
// QPointer turns null when the application object deletes the centre, so a later call makes a new
// one instead of returning a dead object.
std::mutex centerMutex;
QPointer<KRUserNotificationCenter> centerInstance;

// The name the server shows as the sender: the bundle's ("Kelvara Menu"), else the program's.
QString applicationName() {
    const KRBundle& bundle = KRBundle::mainBundle();
    // Only the last suffix is dropped: a bundle path ending in "Kelvara Menu.app" gives "Kelvara
    // Menu", and "Tool 1.2.app" would give "Tool 1.2".
    return bundle.isValid() ? QFileInfo(bundle.bundlePath()).completeBaseName()
                            : QCoreApplication::applicationName();
}

// Calls a method of the notification server without waiting; the handler gets the reply, or
// the error, on the context's thread.
void callServer(QObject* context, const QString& method, const QVariantList& arguments,
                std::function<void(const QDBusMessage& reply)> handler) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        KRUserNotificationCenter::kServiceName, KRUserNotificationCenter::kObjectPath,
        KRUserNotificationCenter::kInterfaceName, method);
    call.setArguments(arguments);
    // The context is both the watcher's parent and the receiver of the connection, so once it is
    // destroyed the handler no longer runs. That is what lets handlers capture a plain this when
    // they pass this as the context.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, handler = std::move(handler)] {
                         // The watcher is still emitting finished here, so it may only be deleted
                         // later; the handler below also still reads its reply.
                         watcher->deleteLater();
                         handler(watcher->reply());
                     });
}

// A null string means success, and callers test with isNull(). A failure must therefore never come
// back null, which is why an error with neither message nor name gets a fixed text.
QString errorText(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return QString();
    }
    const QString text = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return text.isEmpty() ? QStringLiteral("no answer from the notification server") : text;
}

} // namespace

KRUserNotificationCenter& KRUserNotificationCenter::current() {
    std::lock_guard lock(centerMutex);
    if (!centerInstance) {
        QCoreApplication* app = QCoreApplication::instance();
        auto* center = new KRUserNotificationCenter(nullptr);
        if (app) {
            // The server's signals are dispatched on the main thread, whoever made the centre.
            center->moveToThread(app->thread());
            center->setParent(app);
        }
        centerInstance = center;
        KRSharedStateReset::add([] {
            std::lock_guard lock(centerMutex);
            if (centerInstance) {
                std::exchange(centerInstance, nullptr)->deleteLater();
            }
        });
    }
    return *centerInstance;
}

KRUserNotificationCenter::KRUserNotificationCenter(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    // The slots are found by their text signatures, which must match the arguments of the D-Bus
    // signals: an unsigned id with a string, and two unsigned numbers. Changing a parameter type
    // in the header without changing it here still compiles, but the connection fails at run time.
    bus.connect(kServiceName, kObjectPath, kInterfaceName, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(kServiceName, kObjectPath, kInterfaceName, QStringLiteral("NotificationClosed"),
                this, SLOT(notificationClosed(uint, uint)));
    auto* watcher =
        new QDBusServiceWatcher(kServiceName, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &KRUserNotificationCenter::serverOwnerChanged);
}

void KRUserNotificationCenter::setDelegate(
    const std::shared_ptr<KRUserNotificationCenterDelegate>& delegate) {
    delegate_ = delegate;
}

// The options are ignored, and the outcome depends only on whether the server answers. Even
// without a completion the call is useful, as it fetches the capabilities ahead of the first
// notification.
void KRUserNotificationCenter::requestAuthorization(unsigned, AuthorizationCompletion completion) {
    withServer([completion = std::move(completion)](const QString& error) {
        if (completion) {
            completion(error.isNull(), error);
        }
    });
}

// Replaces the whole list. It is read when the Notify arguments are built, so a request still
// waiting for the server gets the categories set by then, and notifications already shown keep
// their buttons.
void KRUserNotificationCenter::setNotificationCategories(
    const QList<KRUserNotificationCategory>& categories) {
    categories_ = categories;
}

void KRUserNotificationCenter::addNotificationRequest(const KRUserNotificationRequest& request,
                                                      AddCompletion completion) {
    // The date is the moment of the request, taken before the delegate or the server has answered.
    present({request, QDateTime::currentDateTime()}, completion);
}

void KRUserNotificationCenter::getNotificationSettings(SettingsCompletion completion) {
    if (!completion) {
        return;
    }
    withServer([this, completion = std::move(completion)](const QString& error) {
        KRUserNotificationSettings settings;
        if (!error.isNull()) {
            // Nothing can be shown.
            settings.authorizationStatus = KRUserNotificationSettings::AuthorizationDenied;
            completion(settings);
            return;
        }
        settings.authorizationStatus = KRUserNotificationSettings::AuthorizationAuthorized;
        settings.alertEnabled = true;
        settings.soundEnabled = capabilities_.contains(kSoundCapability);
        settings.actionsSupported = capabilities_.contains(kActionsCapability);
        settings.bodyMarkupSupported = capabilities_.contains(kBodyMarkupCapability);
        // The name takes a second round trip. If that one fails, the completion still runs with
        // the settings found so far and a null serverName.
        callServer(this, QStringLiteral("GetServerInformation"), {},
                   [settings, completion](const QDBusMessage& reply) mutable {
                       if (errorText(reply).isNull() && !reply.arguments().isEmpty()) {
                           settings.serverName = reply.arguments().first().toString();
                       }
                       completion(settings);
                   });
    });
}

// Works in a single pass, so the ampersands it writes are not escaped again: "a<b & c" becomes
// "a&lt;b &amp; c". Passing text that is already escaped would escape it twice.
QString KRUserNotificationCenter::escapedMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&') {
            escaped += QStringLiteral("&amp;");
        } else if (c == u'<') {
            escaped += QStringLiteral("&lt;");
        } else if (c == u'>') {
            escaped += QStringLiteral("&gt;");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// With the state Known the handler runs before this method returns; otherwise it runs later, from
// capabilitiesArrived. Callers must cope with both. Requests made while a question is under way
// only join the queue, so three early notifications cause one GetCapabilities call and then run in
// the order they were added.
void KRUserNotificationCenter::withServer(ServerHandler handler) {
    if (serverState_ == ServerState::Known) {
        handler(QString());
        return;
    }
    waiting_.push_back(std::move(handler));
    if (serverState_ == ServerState::Asking) {
        return;
    }
    serverState_ = ServerState::Asking;
    ownerAnnouncedWhileAsking_ = false;
    callServer(this, QStringLiteral("GetCapabilities"), {}, [this](const QDBusMessage& reply) {
        const QString error = errorText(reply);
        capabilitiesArrived(error.isNull() && !reply.arguments().isEmpty()
                                ? reply.arguments().first().toStringList()
                                : QStringList(),
                            reply.service(), error);
    });
}

void KRUserNotificationCenter::capabilitiesArrived(const QStringList& capabilities,
                                                   const QString& owner, const QString& error) {
    capabilities_ = capabilities;
    const QString answered = error.isNull() ? owner : QString();
    if (answered != serverOwner_) {
        // Another server, or none: the ids of the old one mean nothing now.
        delivered_.clear();
        deliveryOrder_.clear();
        serverOwner_ = answered;
    }
    // Without a server, or when another one took the name meanwhile, the next request asks
    // again.
    const bool current = !ownerAnnouncedWhileAsking_ || announcedOwner_ == answered;
    serverState_ = error.isNull() && current ? ServerState::Known : ServerState::Unknown;
    if (!error.isNull() && !reportedMissingServer_) {
        std::fprintf(stderr, "Kelvara: no notification server answers (%s); nothing is shown\n",
                     qPrintable(error));
    }
    // Limits the message above to one per outage: repeated failures stay silent, and a successful
    // answer arms it again.
    reportedMissingServer_ = !error.isNull();
    std::vector<ServerHandler> waiting;
    // The queue is emptied before any handler runs because a handler may call withServer again.
    // That would append to the vector being looped over; with the swap it lands in the fresh queue
    // or, with the state already set above, runs at once.
    waiting.swap(waiting_);
    for (const ServerHandler& handler : waiting) {
        handler(error);
    }
}

// Decides whether a request is shown at all. Outside the foreground, or with no query set, it goes
// straight to the server with the sound its content asks for. In the foreground the delegate's
// options decide, and a notification that is withheld still completes with a null error, because
// nothing failed.
void KRUserNotificationCenter::present(const KRUserNotification& notification,
                                       const AddCompletion& completion) {
    const bool sound = notification.request.content.sound;
    if (!frontmost_ || !frontmost_()) {
        notify(notification, sound, completion);
        return;
    }
    const auto delegate = delegate_.lock();
    if (!delegate) {
        if (completion) {
            completion(QString());
        }
        return;
    }
    QPointer<KRUserNotificationCenter> self(this);
    // The delegate may answer late, more than once, or after the centre is gone. The flag is
    // shared because copies of a std::function copy their captures, and each copy must see that an
    // answer was already given. A delegate that never answers leaves the request neither shown nor
    // completed.
    auto answered = std::make_shared<bool>(false);
    delegate->userNotificationCenterWillPresentNotification(
        *this, notification, [self, notification, completion, sound, answered](unsigned options) {
            if (!self || *answered) {
                return;
            }
            *answered = true;
            // A freedesktop server plays no sound without showing the notification.
            if (options & (PresentationBanner | PresentationList)) {
                // Sound needs the consent of both sides: the content must ask for it and the
                // options must include PresentationSound. Options of 18 (banner and sound) show
                // and play, 16 shows silently, and 2 alone shows nothing.
                self->notify(notification, sound && (options & PresentationSound), completion);
            } else if (completion) {
                completion(QString());
            }
        });
}

// Reads the capabilities, so it must run inside a withServer handler; before that the list is
// empty, and the body would go out unescaped and without actions.
QVariantList KRUserNotificationCenter::notifyArguments(const KRUserNotification& notification,
                                                       bool sound) const {
    const KRUserNotificationContent& content = notification.request.content;
    // The protocol has no field for a subtitle, so it becomes the first line of the body. Joining
    // comes before escaping so that both parts are escaped.
    QString body = content.subtitle.isEmpty() ? content.body
                                              : content.subtitle + QLatin1Char('\n') + content.body;
    if (capabilities_.contains(kBodyMarkupCapability)) {
        body = escapedMarkup(body);
    }
    QStringList actions;
    if (capabilities_.contains(kActionsCapability) && !content.categoryIdentifier.isEmpty()) {
        for (const KRUserNotificationCategory& category : categories_) {
            if (category.identifier != content.categoryIdentifier) {
                continue;
            }
            for (const KRUserNotificationAction& action : category.actions) {
                // The server expects one flat list of identifier and title in turn, so two actions
                // make four strings. The identifier is what comes back as actionKey in
                // actionInvoked.
                actions << action.identifier << action.title;
            }
            break;
        }
    }
    QVariantMap hints;
    if (sound) {
        hints.insert(QStringLiteral("sound-name"), kSoundName);
    } else {
        hints.insert(QStringLiteral("suppress-sound"), true);
    }
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout).
    QVariantList arguments;
    // D-Bus checks argument types, so the zero must be unsigned and the timeout a plain int. Zero
    // replaces nothing: adding two requests with the same identifier shows two notifications.
    arguments << applicationName() << uint(0) << QString() << content.title << body << actions
              << hints << kServerDefaultTimeout;
    return arguments;
}

void KRUserNotificationCenter::notify(const KRUserNotification& notification, bool sound,
                                      const AddCompletion& completion) {
    // The arguments are built inside the handler, not before, because they depend on capabilities
    // that may not have arrived yet. The notification is tracked before the completion runs.
    withServer([this, notification, sound, completion](const QString& error) {
        if (!error.isNull()) {
            if (completion) {
                completion(error);
            }
            return;
        }
        callServer(this, QStringLiteral("Notify"), notifyArguments(notification, sound),
                   [this, notification, completion](const QDBusMessage& reply) {
                       const QString error = errorText(reply);
                       if (error.isNull() && !reply.arguments().isEmpty()) {
                           track(reply.arguments().first().toUInt(), notification);
                       }
                       if (completion) {
                           completion(error);
                       }
                   });
    });
}

void KRUserNotificationCenter::track(uint id, const KRUserNotification& notification) {
    // An id is queued only when it is new to the map, which keeps both containers on the same ids,
    // each queued once. An id that comes back gets the new notification but keeps its old place in
    // the order. The 129th id pushes out the oldest one.
    if (delivered_.insert_or_assign(id, notification).second) {
        deliveryOrder_.push_back(id);
    }
    while (deliveryOrder_.size() > kMaxTrackedNotifications) {
        delivered_.erase(deliveryOrder_.front());
        deliveryOrder_.pop_front();
    }
}

void KRUserNotificationCenter::actionInvoked(uint id, const QString& actionKey) {
    const auto found = delivered_.find(id);
    if (found == delivered_.end()) {
        // Another application's notification, or one we no longer track.
        return;
    }
    // The response takes its own copy because the entry is erased next. Erasing before the
    // delegate is told means a second action signal for the same id finds nothing, so a
    // notification yields at most one response.
    const KRUserNotificationResponse response{found->second, actionKey};
    delivered_.erase(found);
    std::erase(deliveryOrder_, id);
    const auto delegate = delegate_.lock();
    if (!delegate) {
        closeNotification(id);
        return;
    }
    // Once answered, the notification leaves the screen, also where the server keeps it.
    QPointer<KRUserNotificationCenter> self(this);
    delegate->userNotificationCenterDidReceiveNotificationResponse(*this, response, [self, id] {
        if (self) {
            self->closeNotification(id);
        }
    });
}

// The reason is ignored: expired, dismissed or closed by our own call, the id can no longer be
// answered. Ids of other applications are not in the map and leave the order alone.
void KRUserNotificationCenter::notificationClosed(uint id, uint) {
    if (delivered_.erase(id) > 0) {
        std::erase(deliveryOrder_, id);
    }
}

// The new owner is empty when the server leaves the bus. While a question is under way only the
// announcement is recorded, and capabilitiesArrived judges it against the server that answered;
// changing the state here could start a second question beside the first.
void KRUserNotificationCenter::serverOwnerChanged(const QString&, const QString&,
                                                  const QString& newOwner) {
    announcedOwner_ = newOwner;
    if (serverState_ == ServerState::Asking) {
        ownerAnnouncedWhileAsking_ = true;
        return;
    }
    if (newOwner == serverOwner_) {
        // The announcement of the server already asked.
        return;
    }
    // A new server knows none of the old one's ids and may offer other capabilities.
    delivered_.clear();
    deliveryOrder_.clear();
    serverState_ = ServerState::Unknown;
}

void KRUserNotificationCenter::closeNotification(uint id) {
    callServer(this, QStringLiteral("CloseNotification"), {id}, [](const QDBusMessage&) {});
}
