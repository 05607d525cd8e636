/*
 * Forwards named signals to the telemetry sink, guarded by an app identifier that setup stores and
 * each send checks.
 */
#include "app/shell/TelemetryBridge.h"

#include "app/shell/KRTelemetrySink.h"

TelemetryBridge& TelemetryBridge::shared() {
    static TelemetryBridge bridge;
    return bridge;
}

void TelemetryBridge::setupWithAppID(const QString& appID) {
    {
        // The inner scope releases the mutex before the sink is called, so recording does not hold
        // up readers of the identifier.
        std::lock_guard lock(mutex_);
        appID_ = appID;
    }
    KRTelemetrySink::shared().record(
        serviceName, QStringLiteral("start"),
        {{QStringLiteral("appID"), appID}, {QStringLiteral("server"), QStringLiteral("local")}});
}

QString TelemetryBridge::appID() const {
    std::lock_guard lock(mutex_);
    return appID_;
}

void TelemetryBridge::sendSignal(const QString& name, const QVariantMap& parameters) {
    if (appID().isEmpty()) {
        return;
    }
    KRTelemetrySink::shared().record(serviceName, name, parameters);
}
