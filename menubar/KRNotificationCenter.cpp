/*
 * Turns announcements from other processes and replies from the user into notifications and rule
 * changes. create() registers the instance for three announcement names;
 * distributedNotificationReceived routes each to a handler, which checks whether there is
 * something to say before a fire method builds the texts and passes them to sendWithTitle. The way
 * back runs through the delegate methods: an overheat alert carries its rule's identifier in
 * userInfo, so a tap on its action can find the rule again and switch it off in the store.
 * setupWith is a separate step, which the creating functions leave to the caller.
 */
#include "menubar/KRNotificationCenter.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/monitoring/KRFanController.h"
#include "platform/process/KRSharedInstance.h"

#include <QtCore/QUuid>
#include <QtGui/QGuiApplication>

const QString KRNotificationCenter::kFireOverheatNotification =
    QStringLiteral("KRNotificationsManagerFireOverheatNotification");
// This key is used twice: the helper's announcement is read with it, and the shown alert's
// userInfo is written with it for the response handler to read back. In both places the value is a
// rule's identifier.
const QString KRNotificationCenter::kSensorKeyKey = QStringLiteral("sensorKey");
const QString KRNotificationCenter::kOverheatCategoryIdentifier = QStringLiteral("overheat");
const QString KRNotificationCenter::kStopRemindActionIdentifier = QStringLiteral("stopRemind");

namespace {

const QString kMissing = QStringLiteral("--");

// A text the sender put in the userInfo, "--" where it put none.
QString textOrMissing(const QVariantMap& userInfo, const QString& key) {
    // A missing key gives an invalid QVariant, whose string is empty, so absent and empty texts
    // both end as "--".
    const QString text = userInfo.value(key).toString();
    return text.isEmpty() ? kMissing : text;
}

} // namespace

std::shared_ptr<KRNotificationCenter> KRNotificationCenter::shared() {
    // The user-notification centre is passed as null and the clock as empty, so the constructor
    // picks the process's centre and alerts are stamped with the system time.
    static KRSharedInstance<KRNotificationCenter> instance([] {
        KRDataManager& manager = KRDataManager::shared();
        return create({manager.notificationDataStore(), manager.sensorDataStore(), nullptr, {}});
    });
    return instance.get();
}

std::shared_ptr<KRNotificationCenter> KRNotificationCenter::create(Dependencies dependencies) {
    // Registration is a second step because registerNotifications calls shared_from_this, which
    // works only once a shared_ptr owns the object and so cannot run in the constructor.
    auto center = std::make_shared<KRNotificationCenter>(Key(), std::move(dependencies));
    center->registerNotifications();
    return center;
}

// The private Key lets make_shared reach this public constructor while outside code has to go
// through create(). An unset centre is replaced here, but the clock may stay empty and is tested
// where it is used.
KRNotificationCenter::KRNotificationCenter(Key, Dependencies dependencies)
    : notificationDataStore_(std::move(dependencies.notificationDataStore)),
      sensorDataStore_(std::move(dependencies.sensorDataStore)),
      userNotificationCenter_(dependencies.userNotificationCenter
                                  ? dependencies.userNotificationCenter
                                  : &KRUserNotificationCenter::current()),
      clock_(std::move(dependencies.clock)) {}

KRNotificationCenter::~KRNotificationCenter() {
    // existingCenter can give null, in which case there is nothing to remove. The raw pointer is
    // passed because shared_from_this no longer works during destruction.
    if (auto* center = KRDistributedNotificationCenter::existingCenter()) {
        center->removeObserver(this);
    }
}

void KRNotificationCenter::setupWith() {
    userNotificationCenter_->setDelegate(shared_from_this());
    // The menu-bar application counts as frontmost while one of its panels is active.
    userNotificationCenter_->setFrontmostQuery([] {
        // applicationState belongs to QGuiApplication, so the cast first makes sure that such an
        // application exists. With no application, or a plain QCoreApplication, the answer is
        // false.
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    });
    userNotificationCenter_->requestAuthorization(KRUserNotificationCenter::AuthorizationAlert |
                                                      KRUserNotificationCenter::AuthorizationSound,
                                                  [](bool, const QString&) {});
    const KRUserNotificationAction stopRemind{
        kStopRemindActionIdentifier,
        KRLocalized::string(QStringLiteral("overheat-notification-action-button"))};
    userNotificationCenter_->setNotificationCategories(
        {KRUserNotificationCategory{kOverheatCategoryIdentifier, {stopRemind}}});
}

void KRNotificationCenter::getSettingsWithCompletionHandler(
    KRUserNotificationCenter::SettingsCompletion completion) {
    userNotificationCenter_->getNotificationSettings(std::move(completion));
}

void KRNotificationCenter::sendWithTitle(const QString& title, const QString& subtitle,
                                         const QString& body, bool sound, const QString& categoryId,
                                         const QVariantMap& userInfo) {
    KRUserNotificationRequest request;
    // A fresh UUID for each request keeps two alerts of the same rule apart as separate requests.
    request.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    request.content = {title, subtitle, body, sound, categoryId, userInfo};
    userNotificationCenter_->addNotificationRequest(request);
}

void KRNotificationCenter::userNotificationCenterWillPresentNotification(
    KRUserNotificationCenter&, const KRUserNotification&,
    const std::function<void(unsigned)>& completion) {
    // The answer does not look at the notification, so the fan messages, which are sent without a
    // sound, get the same presentation options as an overheat alert.
    completion(KRUserNotificationCenter::PresentationBanner |
               KRUserNotificationCenter::PresentationSound);
}

void KRNotificationCenter::userNotificationCenterDidReceiveNotificationResponse(
    KRUserNotificationCenter&, const KRUserNotificationResponse& response,
    const std::function<void()>& completion) {
    const KRUserNotificationContent& content = response.notification.request.content;
    // Both identifiers must match. Any other response, such as one to a fan message, changes no
    // rule and goes straight to the completion.
    if (content.categoryIdentifier == kOverheatCategoryIdentifier &&
        response.actionIdentifier == kStopRemindActionIdentifier) {
        const QString key = content.userInfo.value(kSensorKeyKey).toString();
        // The list is a copy, but its pointers lead to the store's rule objects, so setActive acts
        // on the rules themselves and setNotifications then hands the list back. The loop does not
        // stop at the first match: if two rules share the identifier, both are switched off.
        QList<std::shared_ptr<KRNotification>> rules = notificationDataStore_->notifications();
        for (const auto& rule : rules) {
            if (rule->identifier() == key) {
                rule->setActive(false);
            }
        }
        notificationDataStore_->setNotifications(rules);
    }
    // Called on every path, and after the rules have been handed to the store.
    completion();
}

void KRNotificationCenter::fireOverheatNotification(const std::shared_ptr<KRNotification>& rule,
                                                    const std::shared_ptr<KRSensorEntity>& sensor) {
    // Name and value fall back separately: a sensor with an empty name shows "--" beside its real
    // value, while a null sensor shows "--" for both.
    const QString name = sensor && !sensor->name().isEmpty() ? sensor->name() : kMissing;
    const QString value = sensor ? KRSensorFormatter::tidyStringValueFromSensor(*sensor) : kMissing;
    // The alert carries the rule's identifier, not the sensor's key. For a rule on any sensor the
    // two differ, and with the sensor's key the stop action would not find that rule.
    sendWithTitle(KRLocalized::string(QStringLiteral("overheat-notification-title")), QString(),
                  KRLocalized::format(QStringLiteral("overheat-notification-informative-text"),
                                      {name, value}),
                  true, kOverheatCategoryIdentifier, {{kSensorKeyKey, rule->identifier()}});
    // The stamp changes the rule object first, and updateNotification then passes the changed rule
    // to the store. The rule must not be null.
    rule->setLastTimeFired(clock_ ? clock_() : QDateTime::currentDateTime());
    notificationDataStore_->updateNotification(rule);
}

void KRNotificationCenter::fireFanControlModeChangedNotificationWithMode(
    unsigned mode, const QString& fanSetName) {
    QString modeName;
    switch (mode) {
    case KRSensorDataStore::FanControlSystem:
        modeName = KRLocalized::string(QStringLiteral("detail-screen-fan-control-system-title"));
        break;
    case KRSensorDataStore::FanControlAuto:
        modeName =
            KRLocalized::string(QStringLiteral("detail-screen-fan-control-auto-boost-title"));
        break;
    // Every mode other than system and automatic is named by its fan set, or "--" when the sender
    // gave no name.
    default:
        modeName = fanSetName.isEmpty() ? kMissing : fanSetName;
        break;
    }
    // No category is given, so this message has no stop action, and the empty userInfo names no
    // rule.
    sendWithTitle(
        KRLocalized::string(QStringLiteral("fan-control-changed-notification-title")), QString(),
        KRLocalized::format(QStringLiteral("fan-control-changed-notification-informative-text"),
                            {modeName}),
        false, QString(), {});
}

void KRNotificationCenter::fireAutoBoostNotification(const QVariantMap& userInfo) {
    // The order of the arguments matters to the localized text: sensor name, sensor value, then
    // fan set name.
    sendWithTitle(
        KRLocalized::string(QStringLiteral("fan-control-auto-boost-notification-title")), QString(),
        KRLocalized::format(QStringLiteral("fan-control-auto-boost-notification-informative-text"),
                            {textOrMissing(userInfo, QStringLiteral("sensorName")),
                             textOrMissing(userInfo, QStringLiteral("sensorValue")),
                             textOrMissing(userInfo, QStringLiteral("fanSetName"))}),
        false, QString(), {});
}

void KRNotificationCenter::registerNotifications() {
    KRDistributedNotificationCenter& center = KRDistributedNotificationCenter::defaultCenter();
    const auto self = shared_from_this();
    for (const QString& name :
         {kFireOverheatNotification, KRFanController::kFanControllerAutoBoostActiveNotification,
          KRFanController::kFanControllerShouldUpdateNotification}) {
        center.addObserver(self, name);
    }
}

void KRNotificationCenter::distributedNotificationReceived(const QString& name,
                                                           const QVariantMap& userInfo) {
    // A name other than the three registered ones is ignored.
    if (name == kFireOverheatNotification) {
        notificationsManagerFireOverheatNotification(userInfo);
    } else if (name == KRFanController::kFanControllerAutoBoostActiveNotification) {
        fanControllerAutoBoostActiveNotification(userInfo);
    } else if (name == KRFanController::kFanControllerShouldUpdateNotification) {
        fanControllerShouldUpdateNotification(userInfo);
    }
}

void KRNotificationCenter::notificationsManagerFireOverheatNotification(
    const QVariantMap& userInfo) {
    const QString key = userInfo.value(kSensorKeyKey).toString();
    const auto rule = notificationDataStore_->getNotificationBySensorKey(key);
    if (!rule) {
        // The rule was removed since the helper found it due.
        return;
    }
    fireOverheatNotification(rule, sensorForRule(*rule));
}

void KRNotificationCenter::fanControllerAutoBoostActiveNotification(const QVariantMap& userInfo) {
    // The setting is read when the announcement arrives, so a change to it counts from the next
    // one on.
    if (sensorDataStore_->autoBoostNotificationEnabled()) {
        fireAutoBoostNotification(userInfo);
    }
}

void KRNotificationCenter::fanControllerShouldUpdateNotification(const QVariantMap& userInfo) {
    // A missing "modeChanged" reads as false, so updates that do not report a change of mode stay
    // silent.
    if (!userInfo.value(QStringLiteral("modeChanged")).toBool()) {
        return;
    }
    // Without a mode there is nothing true to say.
    bool isNumber = false;
    // toUInt gives 0 for a missing or non-numeric value; the flag keeps that 0 from being
    // announced as a mode.
    const uint mode = userInfo.value(QStringLiteral("mode")).toUInt(&isNumber);
    if (!isNumber) {
        return;
    }
    fireFanControlModeChangedNotificationWithMode(
        mode, userInfo.value(QStringLiteral("fanSetName")).toString());
}

std::shared_ptr<KRSensorEntity> KRNotificationCenter::sensorForRule(const KRNotification& rule) {
    // A rule bound to one sensor uses that sensor's key as its identifier, so the store can look
    // it up directly.
    if (rule.identifier() != KRNotification::kAnySensorIdentifier) {
        return sensorDataStore_->getSensorByKey(rule.identifier());
    }
    // The announcement does not say which sensor met the rule: the first that meets it now.
    for (const auto& sensor : sensorDataStore_->tempSensors()) {
        // The order of the list decides, not the highest value: with sensors at 60, 85 and 90 and
        // a rule met by the last two, the one at 85 is named.
        if (rule.isMetByValue(sensor->convertedValue())) {
            return sensor;
        }
    }
    // No sensor meets the rule any more, for example because it has cooled down since. The alert
    // is still shown, with "--" for name and value, and the rule is still stamped.
    return nullptr;
}
