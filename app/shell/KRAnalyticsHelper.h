#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <atomic>

// Usage reporting: starts the reporting components and sends every event to both analytics
// services, the reports client's (service "reports" in the telemetry sink) and the usage-analytics
// client's (through TelemetryBridge). Events are named "[Area] Action" and carry string
// properties; nothing leaves the machine, and nothing reports failure back.
class KRAnalyticsHelper {
public:
    static inline const QString reportsServiceName = QStringLiteral("reports");

    enum class CrashReporter { Start, Skip };

    static KRAnalyticsHelper& shared();

    // First thing at launch: the reports client (usage analytics and crash reports), then the
    // crash reporter (the main application only: the menu-bar application skips it), then the
    // usage-analytics client.
    void initializeTracking(CrashReporter crashReporter = CrashReporter::Start);

    static void logEvent(const QString& name);
    static void logEvent(const QString& name, const QVariantMap& properties);

private:
    KRAnalyticsHelper() = default;

    std::atomic<bool> reportsStarted_{false};
};
