#include "menubar/KRNotificationCenter.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/helper/KRTestDisplay.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kHelper =
    QStringLiteral(KELVARA_BINARY_DIR
                   "/Kelvara.app/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/Kelvara Helper");
const QString kBuildDatabase =
    QStringLiteral(KELVARA_BINARY_DIR "/tools/build-database/kelvara-build-database");

// Counts the posts of one distributed notification name that this process hears.
class PostCounter : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap&) override { ++count; }
    int count = 0;
};

// The desktop's notification server (dunst) on the test's X server and session bus. It keeps
// every notification on screen until it is answered or closed, and renders body markup.
class KRNotificationDaemon {
public:
    explicit KRNotificationDaemon(const QString& display) {
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/dunst");
        QDir().mkpath(folder);
        QFile config(folder + QStringLiteral("/dunstrc"));
        if (!config.open(QIODevice::WriteOnly)) {
            return;
        }
        config.write("[global]\n    markup = full\n[urgency_normal]\n    timeout = 0\n");
        config.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        daemon_.setProcessEnvironment(environment);
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.start(QStringLiteral("dunst"), {QStringLiteral("-config"), config.fileName()});
        daemon_.waitForStarted();
    }
    ~KRNotificationDaemon() {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
    KRNotificationDaemon(const KRNotificationDaemon&) = delete;
    KRNotificationDaemon& operator=(const KRNotificationDaemon&) = delete;

    bool waitUntilServing() {
        return krWaitUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.Notifications"));
        });
    }

    // Runs dunstctl; its answer, trimmed, or nothing when it failed.
    static std::optional<QString> control(const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral("dunstctl"), arguments);
        if (!tool.waitForFinished(10000) || tool.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    static int count(const QString& which) {
        return control({QStringLiteral("count"), which}).value_or(QString()).toInt();
    }

private:
    QProcess daemon_;
};

class KRNotificationCenterEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        if (!display.isValid() ||
            QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty()) {
            GTEST_SKIP() << "no Xvfb or dunst";
        }
        QProcess build;
        build.start(kBuildDatabase, {});
        ASSERT_TRUE(build.waitForFinished(60000));
        ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
        KRDataManager::setupWithAppMode(KRAppModeMenuBar);
    }

    void TearDown() override {
        if (helper.state() != QProcess::NotRunning) {
            helper.terminate();
            helper.waitForFinished(10000);
        }
    }

    KRPrivateSessionBus bus;
    KRTestDisplay display;
    QProcess helper;
};

TEST_F(KRNotificationCenterEndToEndTest,
       HelpersAlertAppearsOnTheDesktopAndItsActionStopsReminders) {
    KRNotificationDaemon daemon(display.name());
    ASSERT_TRUE(daemon.waitUntilServing());

    KRDataManager& manager = KRDataManager::shared();
    const auto sensors = manager.sensorDataStore()->tempSensors();
    ASSERT_FALSE(sensors.isEmpty());
    const auto sensor = sensors.first();
    // Due at the first sample, and again every 10 s while it stays on.
    auto rule = std::make_shared<KRNotification>();
    rule->setIdentifier(sensor->key());
    rule->setName(sensor->name());
    rule->setThreshold(1);
    rule->setRepeatMode(1);
    rule->setActive(true);
    const auto rules = manager.notificationDataStore();
    rules->setNotifications(QList{rule});

    const auto center = KRNotificationCenter::shared();
    center->setupWith();
    auto fired = std::make_shared<PostCounter>();
    auto samples = std::make_shared<PostCounter>();
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        fired, KRNotificationCenter::kFireOverheatNotification);
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        samples, KRSensorDataStore::kDataDidWriteNotification);

    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(kHelper, {});
    ASSERT_TRUE(helper.waitForStarted(10000));
    ASSERT_TRUE(
        krWaitUntil([] { return KRNotificationDaemon::count(QStringLiteral("displayed")) == 1; },
                    std::chrono::seconds(60)));
    EXPECT_TRUE(rules->getNotificationBySensorKey(sensor->key())->lastTimeFired().isValid());

    // The one action, "Stop Reminding", answered as a user choosing it.
    ASSERT_TRUE(KRNotificationDaemon::control({QStringLiteral("action"), QStringLiteral("0")}));
    ASSERT_TRUE(
        krWaitUntil([] { return KRNotificationDaemon::count(QStringLiteral("history")) == 1; }));
    EXPECT_EQ(KRNotificationDaemon::count(QStringLiteral("displayed")), 0);
    EXPECT_FALSE(rules->getNotificationBySensorKey(sensor->key())->active());
    const auto stored = KRNotification::itemsFromDictionaries(
        manager.prefData()->objectForKey(KRNotificationDataStore::kNotificationsKey).toList());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_FALSE(stored.first()->active());

    const QJsonArray history =
        QJsonDocument::fromJson(
            KRNotificationDaemon::control({QStringLiteral("history")}).value_or(QString()).toUtf8())
            .object()
            .value(QStringLiteral("data"))
            .toArray()
            .at(0)
            .toArray();
    ASSERT_EQ(history.size(), 1);
    const QJsonObject shown = history.at(0).toObject();
    EXPECT_EQ(shown.value(QStringLiteral("summary")).toObject().value(QStringLiteral("data")),
              KRLocalized::string(QStringLiteral("overheat-notification-title")));
    // The value is the one of the sample that made the rule due.
    const QString marker = QStringLiteral("\u0001");
    const QString pattern =
        QRegularExpression::escape(
            KRLocalized::format(QStringLiteral("overheat-notification-informative-text"),
                                {sensor->name(), marker}))
            .replace(QRegularExpression::escape(marker), QStringLiteral("[0-9.,]+°"));
    const QString body =
        shown.value(QStringLiteral("body")).toObject().value(QStringLiteral("data")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"))
                    .match(body)
                    .hasMatch())
        << body.toStdString();

    // Past the repeat delay the helper, sampling on, announces the rule no more.
    const int firedBefore = fired->count;
    const int samplesBefore = samples->count;
    ASSERT_TRUE(
        krWaitUntil([&] { return samples->count >= samplesBefore + 7; }, std::chrono::seconds(60)));
    EXPECT_EQ(fired->count, firedBefore);
    EXPECT_EQ(KRNotificationDaemon::count(QStringLiteral("displayed")), 0);
    EXPECT_EQ(KRNotificationDaemon::count(QStringLiteral("history")), 1);
}

} // namespace
