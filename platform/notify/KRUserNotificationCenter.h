#pragma once

#include "platform/notify/KRUserNotification.h"
#include "platform/notify/KRUserNotificationCategory.h"
#include "platform/notify/KRUserNotificationCenterDelegate.h"
#include "platform/notify/KRUserNotificationRequest.h"
#include "platform/notify/KRUserNotificationSettings.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The user notifications of this application, shown by the desktop's notification server
// (org.freedesktop.Notifications on the session bus). The server knows nothing of our request
// identifiers, categories or userInfo: the centre keeps them for each id the server hands back,
// and turns the server's ActionInvoked into a response for the delegate. What the server
// offers decides whether actions are sent and whether bodies are escaped as markup. Without a
// server, requests fail quietly: the completion carries the error. Main thread only.
class KRUserNotificationCenter : public QObject {
    Q_OBJECT
public:
    enum AuthorizationOption : unsigned {
        AuthorizationBadge = 1u << 0,
        AuthorizationSound = 1u << 1,
        AuthorizationAlert = 1u << 2,
    };
    enum PresentationOption : unsigned {
        PresentationSound = 1u << 1,
        PresentationList = 1u << 3,
        PresentationBanner = 1u << 4,
    };

    static const QString kServiceName;
    static const QString kObjectPath;
    static const QString kInterfaceName;
    // The response to a click on the notification itself.
    static const QString kDefaultActionIdentifier;
    // The sound-name hint of a notification with sound.
    static const QString kSoundName;
    // Notifications whose answers are still awaited; older ones are forgotten beyond that.
    static constexpr std::size_t kMaxTrackedNotifications = 128;

    // `error` is null when the server answered.
    using AuthorizationCompletion = std::function<void(bool granted, const QString& error)>;
    using AddCompletion = std::function<void(const QString& error)>;
    using SettingsCompletion = std::function<void(const KRUserNotificationSettings&)>;
    using FrontmostQuery = std::function<bool()>;

    // Made on first use; lives as long as the application object.
    static KRUserNotificationCenter& current();

    // Held weakly.
    void setDelegate(const std::shared_ptr<KRUserNotificationCenterDelegate>& delegate);
    std::shared_ptr<KRUserNotificationCenterDelegate> delegate() const { return delegate_.lock(); }

    // A freedesktop server asks the user nothing: granted while a server answers.
    void requestAuthorization(unsigned options, AuthorizationCompletion completion);
    void setNotificationCategories(const QList<KRUserNotificationCategory>& categories);
    const QList<KRUserNotificationCategory>& notificationCategories() const { return categories_; }
    // Shows the notification at once; the completion (optional) follows the server's answer.
    void addNotificationRequest(const KRUserNotificationRequest& request,
                                AddCompletion completion = {});
    void getNotificationSettings(SettingsCompletion completion);

    // Whether the application is the one the user works in; while it is, the delegate decides
    // how a new notification is presented. Never, when unset.
    void setFrontmostQuery(FrontmostQuery query) { frontmost_ = std::move(query); }

    // The text with the characters a markup-reading server would interpret escaped.
    static QString escapedMarkup(const QString& text);

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);
    void serverOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    explicit KRUserNotificationCenter(QObject* parent);

    using ServerHandler = std::function<void(const QString& error)>;
    // Runs the handler once the server's capabilities are known (asked once per server), or
    // with the error when no server answers.
    void withServer(ServerHandler handler);
    void capabilitiesArrived(const QStringList& capabilities, const QString& owner,
                             const QString& error);
    void present(const KRUserNotification& notification, const AddCompletion& completion);
    void notify(const KRUserNotification& notification, bool sound,
                const AddCompletion& completion);
    void track(uint id, const KRUserNotification& notification);
    void closeNotification(uint id);
    QVariantList notifyArguments(const KRUserNotification& notification, bool sound) const;

    enum class ServerState { Unknown, Asking, Known };

    std::weak_ptr<KRUserNotificationCenterDelegate> delegate_;
    QList<KRUserNotificationCategory> categories_;
    FrontmostQuery frontmost_;
    ServerState serverState_ = ServerState::Unknown;
    // The unique bus name of the server whose capabilities and ids are held, and the latest
    // owner of the server's name the bus announced.
    QString serverOwner_;
    QString announcedOwner_;
    bool ownerAnnouncedWhileAsking_ = false;
    QStringList capabilities_;
    std::vector<ServerHandler> waiting_;
    std::map<uint, KRUserNotification> delivered_;
    std::deque<uint> deliveryOrder_;
    bool reportedMissingServer_ = false;
};
