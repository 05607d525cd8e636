/*
 * Checks how dark mode is decided: the user's own setting comes first, and without one the desktop
 * portal's colour scheme counts. A fake portal on a private bus answers reads on its own thread
 * and sends change signals. The last test follows one change from the portal's signal through the
 * theme manager to a single broadcast. The interface style lives in the shared user defaults, so
 * tests clear it to let the portal decide.
 */
#include "core/data/KRDataManager.h"
#include "core/data/KRThemeManager.h"
#include "platform/appearance/KRAppearanceSetting.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRUserDefaults.h"
#include "tests/data/KRPrivateSessionBus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>
#include <QtDBus/QDBusVirtualObject>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// A desktop portal on its own bus connection and thread, answering ReadOne for the colour
// scheme and announcing changes the way the real one does.
class FakePortal : public QDBusVirtualObject {
public:
    explicit FakePortal(unsigned scheme) : scheme_(scheme) {}

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != u"ReadOne") {
            // Returning false leaves the message unhandled, and QtDBus then answers the caller
            // with an error itself.
            return false;
        }
        const QVariantList args = message.arguments();
        // value() gives an invalid variant for a missing argument, so a call with too few
        // arguments ends in the NotFound reply and not in an access past the end.
        if (args.value(0).toString() != QLatin1String(KRAppearanceSetting::appearanceNamespace) ||
            args.value(1).toString() != QLatin1String(KRAppearanceSetting::colorSchemeKey)) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), "no such setting"));
            return true;
        }
        // The value travels inside one D-Bus variant; the older Read method, tested below, wraps
        // it twice.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(scheme_.load()))));
        return true;
    }

    void announce(const QDBusConnection& connection, const QString& key, unsigned value) {
        if (key == QLatin1String(KRAppearanceSetting::colorSchemeKey)) {
            // Stored before the signal goes out, so a client that reads back on hearing it gets
            // the new value. Other keys leave the scheme alone: the accent colour's 3 must not
            // turn into a scheme.
            scheme_ = value;
        }
        QDBusMessage signal = QDBusMessage::createSignal(KRAppearanceSetting::portalPath,
                                                         KRAppearanceSetting::settingsInterface,
                                                         QStringLiteral("SettingChanged"));
        signal.setArguments({QString::fromLatin1(KRAppearanceSetting::appearanceNamespace), key,
                             QVariant::fromValue(QDBusVariant(value))});
        connection.send(signal);
    }

private:
    // Atomic because announce() writes it on the test's thread while handleMessage() reads it on
    // the portal's.
    std::atomic<unsigned> scheme_;
};

class Recorder : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap& userInfo) override {
        received.append(userInfo);
    }
    QList<QVariantMap> received;
};

// An invalid style removes the user's override, which leaves the decision to the desktop.
void setInterfaceStyle(const QVariant& style) {
    KRUserDefaults::standardUserDefaults().setObject(style, KRThemeManager::interfaceStyleKey);
}

} // namespace

TEST(KRThemeManager, OwnDefaultsOverrideTheDesktop) {
    setInterfaceStyle("Dark");
    EXPECT_TRUE(KRThemeManager::isDarkMode());
    setInterfaceStyle("Light");
    EXPECT_FALSE(KRThemeManager::isDarkMode());
    // The match is exact: "dark" in lower case does not switch dark mode on.
    setInterfaceStyle("dark");
    EXPECT_FALSE(KRThemeManager::isDarkMode());
    // The defaults are shared by the whole process, and a leftover style would override the portal
    // in the test below.
    setInterfaceStyle(QVariant());
}

TEST(KRAppearanceSetting, PortalValuesMapOntoSchemes) {
    EXPECT_EQ(KRAppearanceSetting::schemeFromValue(1u), KRAppearanceSetting::PreferDark);
    EXPECT_EQ(KRAppearanceSetting::schemeFromValue(2u), KRAppearanceSetting::PreferLight);
    // An unknown number and a value of the wrong type both count as no preference.
    EXPECT_EQ(KRAppearanceSetting::schemeFromValue(7u), KRAppearanceSetting::NoPreference);
    EXPECT_EQ(KRAppearanceSetting::schemeFromValue("dark"), KRAppearanceSetting::NoPreference);
    // The older Read method wraps the value twice.
    EXPECT_EQ(KRAppearanceSetting::schemeFromValue(
                  QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))),
              KRAppearanceSetting::PreferDark);
}

// The portal answers on its own thread: the client's first read is a blocking call.
struct PortalRunner {
    PortalRunner()
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal")),
          portal(KRAppearanceSetting::PreferDark) {
        thread.start();
        portal.moveToThread(&thread);
    }
    ~PortalRunner() {
        // The portal leaves the bus before its thread stops, so no call is sent to an object whose
        // event loop has ended.
        bus.unregisterService(KRAppearanceSetting::portalService);
        bus.unregisterObject(KRAppearanceSetting::portalPath);
        QDBusConnection::disconnectFromBus("fake-portal");
        thread.quit();
        // A QThread must not be destroyed while it is still running, so the destructor waits for
        // it to end.
        thread.wait();
    }
    // Members are destroyed in reverse order, so the portal goes before the thread object it was
    // moved to, and that thread has finished by then.
    QThread thread;
    QDBusConnection bus;
    FakePortal portal;
};

TEST(KRThemeManager, FollowsThePortalAndRelaysEachChangeOnce) {
    // A bus of this test's own: the portal name it claims is seen by no other test.
    KRPrivateSessionBus privateBus;
    ASSERT_TRUE(privateBus.isValid());
    // Created after privateBus, so its connection goes to that bus, and destroyed before it.
    PortalRunner runner;
    FakePortal& portal = runner.portal;
    QDBusConnection& portalBus = runner.bus;
    ASSERT_TRUE(portalBus.isConnected());
    // The object is registered before the name, so whoever sees the service appear can already
    // call it.
    ASSERT_TRUE(portalBus.registerVirtualObject(KRAppearanceSetting::portalPath, &portal));
    ASSERT_TRUE(portalBus.registerService(KRAppearanceSetting::portalService));

    KRDataManager::setAppMode(KRAppModeMain);
    auto recorder = std::make_shared<Recorder>();
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        recorder, KRThemeManager::themeDidChangeNotification);

    setInterfaceStyle(QVariant());
    KRThemeManager::shared();
    // True because the fake portal starts with PreferDark and no style of the user's own is set.
    EXPECT_TRUE(KRThemeManager::isDarkMode());

    // Another appearance setting is no theme change.
    portal.announce(portalBus, QStringLiteral("accent-color"), 3);
    portal.announce(portalBus, KRAppearanceSetting::colorSchemeKey,
                    KRAppearanceSetting::PreferLight);
    // Waits at most 50 rounds of 20 ms, about one second, and stops at the first post.
    for (int i = 0; i < 50 && recorder->received.isEmpty(); ++i) {
        KRMainQueue::drainFor(20ms);
    }
    // The extra time lets a second post arrive, be it a duplicate or one for the accent colour, so
    // a count of 1 really means a single relay.
    KRMainQueue::drainFor(100ms);
    ASSERT_EQ(recorder->received.size(), 1);
    EXPECT_EQ(recorder->received.first(), (QVariantMap{{"appMode", unsigned(KRAppModeMain)}}));
    EXPECT_FALSE(KRThemeManager::isDarkMode());
}
