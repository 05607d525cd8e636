#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <mutex>

// The program's bridge to the usage-analytics client, which here records each signal in the
// telemetry sink under the service "telemetry". Signals sent before setupWithAppID() are
// dropped, as the client would.
class TelemetryBridge {
public:
    static inline const QString serviceName = QStringLiteral("telemetry");

    static TelemetryBridge& shared();

    // The client's configuration: the identifier and the default (local) server.
    void setupWithAppID(const QString& appID);
    QString appID() const;
    // An empty dictionary when there are no parameters.
    void sendSignal(const QString& name, const QVariantMap& parameters = QVariantMap());

private:
    TelemetryBridge() = default;

    mutable std::mutex mutex_;
    QString appID_;
};
