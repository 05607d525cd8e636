#pragma once

#include "core/data/KRNotification.h"
#include "core/data/KRSensorEntity.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

#include <memory>
#include <optional>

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

    // The summaries of the notifications closed so far, the latest first.
    static QStringList historySummaries() {
        const QJsonArray history =
            QJsonDocument::fromJson(
                control({QStringLiteral("history")}).value_or(QString()).toUtf8())
                .object()
                .value(QStringLiteral("data"))
                .toArray()
                .at(0)
                .toArray();
        QStringList summaries;
        for (const QJsonValue& shown : history) {
            summaries.append(shown.toObject()
                                 .value(QStringLiteral("summary"))
                                 .toObject()
                                 .value(QStringLiteral("data"))
                                 .toString());
        }
        return summaries;
    }

private:
    QProcess daemon_;
};

// An alert rule on the sensor that is due at the first sample, and again every 10 s while it
// stays on.
inline std::shared_ptr<KRNotification> krRuleDueAtEverySample(const KRSensorEntity& sensor) {
    auto rule = std::make_shared<KRNotification>();
    rule->setIdentifier(sensor.key());
    rule->setName(sensor.name());
    rule->setThreshold(1);
    rule->setRepeatMode(1);
    rule->setActive(true);
    return rule;
}
