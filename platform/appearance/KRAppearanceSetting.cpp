/*
 * Caches the desktop's light or dark preference in one shared object. The first call of shared()
 * makes the object, subscribes it to the portal's change signal and reads the value once; later
 * calls return it without using the bus. The read and the signal handler both convert the portal's
 * value through schemeFromValue. Only the handler emits colorSchemeChanged; reload() stores its
 * result silently.
 */
#include "platform/appearance/KRAppearanceSetting.h"
#include "platform/process/KRSharedStateReset.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

#include <cstdio>
#include <mutex>

namespace {

constexpr int kReadTimeoutMs = 1000;

// Values come wrapped in one variant (ReadOne) or two (the older Read).
QVariant unwrap(QVariant value) {
    // Unwraps as many layers as there are, so callers need not know which method answered: a 1
    // inside two variants takes two turns, a bare 1 takes none.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

} // namespace

KRAppearanceSetting& KRAppearanceSetting::shared() {
    // Never destroyed in the applications; the tests' reset lets it go with the posted deletes.
    static std::mutex mutex;
    static QPointer<KRAppearanceSetting> instance;
    std::lock_guard lock(mutex);
    if (!instance) {
        instance = new KRAppearanceSetting();
        KRSharedStateReset::add([] {
            std::lock_guard lock(mutex);
            if (instance) {
                std::exchange(instance, nullptr)->deleteLater();
            }
        });
        // The slot runs in the thread the object belongs to, and the first caller may be on
        // another one, so the move comes before the connection.
        if (auto* app = QCoreApplication::instance()) {
            instance->moveToThread(app->thread());
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected() &&
            !bus.connect(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                         QString::fromLatin1(settingsInterface), QStringLiteral("SettingChanged"),
                         instance, SLOT(settingChanged(QDBusMessage)))) {
            std::fprintf(stderr, "Kelvara: cannot follow the desktop's appearance setting\n");
        }
        // Read after subscribing, so a change between the two steps is still announced. The lock
        // is held meanwhile, so other callers wait for this first read to end.
        instance->reload();
    }
    return *instance;
}

KRAppearanceSetting::KRAppearanceSetting() = default;

KRAppearanceSetting::ColorScheme KRAppearanceSetting::schemeFromValue(const QVariant& value) {
    const QVariant plain = unwrap(value);
    bool ok = false;
    const uint number = plain.toUInt(&ok);
    // 0 and an unknown number such as 7 both end as no preference; only 1 and 2 reach the cast.
    if (!ok || (number != PreferDark && number != PreferLight)) {
        return NoPreference;
    }
    return static_cast<ColorScheme>(number);
}

void KRAppearanceSetting::reload() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        scheme_ = NoPreference;
        return;
    }
    const QVariantList arguments = {QString::fromLatin1(appearanceNamespace),
                                    QString::fromLatin1(colorSchemeKey)};
    for (const char* method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
            QString::fromLatin1(settingsInterface), QString::fromLatin1(method));
        call.setArguments(arguments);
        // A timeout leaves the loop below, so a silent portal is not waited for twice.
        const QDBusMessage reply = bus.call(call, QDBus::Block, kReadTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            scheme_ = schemeFromValue(reply.arguments().first());
            return;
        }
        // Only a portal too old for ReadOne is worth the second try.
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
            break;
        }
    }
    scheme_ = NoPreference;
}

void KRAppearanceSetting::settingChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The signal also announces other settings, which are dropped here. The size is tested first
    // because the code indexes three arguments.
    if (arguments.size() < 3 || arguments[0].toString() != QLatin1String(appearanceNamespace) ||
        arguments[1].toString() != QLatin1String(colorSchemeKey)) {
        return;
    }
    scheme_ = schemeFromValue(arguments[2]);
    emit colorSchemeChanged();
}
