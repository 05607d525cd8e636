/*
 * Keeps the application identifier under a mutex and passes signals on to the telemetry sink once
 * it is set.
 */
#include "app/shell/TelemetryBridge.h"

#include "app/shell/KRTelemetrySink.h"
#include "platform/process/KRSharedInstance.h"

TelemetryBridge& TelemetryBridge::shared() {
    // The constructor is private, which rules out make_shared here.
    static KRSharedInstance<TelemetryBridge> bridge(
        [] { return std::shared_ptr<TelemetryBridge>(new TelemetryBridge()); });
    return *bridge.get();
}

void TelemetryBridge::setupWithAppID(const QString& appID) {
    {
        std::lock_guard lock(mutex_);
        appID_ = appID;
    }
    // Recorded after the lock is released, so readers of the identifier do not wait for the file.
    KRTelemetrySink::shared().record(
        serviceName, QStringLiteral("start"),
        {{QStringLiteral("appID"), appID}, {QStringLiteral("server"), QStringLiteral("local")}});
}

QString TelemetryBridge::appID() const {
    std::lock_guard lock(mutex_);
    return appID_;
}

void TelemetryBridge::sendSignal(const QString& name, const QVariantMap& parameters) {
    // An empty identifier means not set up. appID() takes the mutex itself, so it must not be held
    // here.
    if (appID().isEmpty()) {
        return;
    }
    KRTelemetrySink::shared().record(serviceName, name, parameters);
}
