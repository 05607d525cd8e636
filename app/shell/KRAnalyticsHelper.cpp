#include "app/shell/KRAnalyticsHelper.h"

#include "app/shell/KRCrashReportWriter.h"
#include "app/shell/KRTelemetrySink.h"
#include "app/shell/TelemetryBridge.h"
#include "platform/process/KRSharedInstance.h"

KRAnalyticsHelper& KRAnalyticsHelper::shared() {
    static KRSharedInstance<KRAnalyticsHelper> helper(
        [] { return std::shared_ptr<KRAnalyticsHelper>(new KRAnalyticsHelper()); });
    return *helper.get();
}

void KRAnalyticsHelper::initializeTracking(CrashReporter crashReporter) {
    KRTelemetrySink& sink = KRTelemetrySink::shared();
    // The secret configures the client; it is not written anywhere.
    const bool hasSecret = !KRTelemetrySink::applicationSecret().isEmpty();
    reportsStarted_ = hasSecret;
    sink.record(reportsServiceName, QStringLiteral("start"),
                {{QStringLiteral("services"), QStringLiteral("analytics,crashes")}});
    // The reports client's crash service and the crash reporter share one local writer; the
    // crash reporter adds the user and host to its reports.
    KRCrashReportWriter::Options options{KRTelemetrySink::crashReporterAddress(), false};
    if (crashReporter == CrashReporter::Start) {
        options.sendDefaultPii = true;
        sink.record(QStringLiteral("crashes"), QStringLiteral("start"),
                    {{QStringLiteral("address"), options.serviceAddress},
                     {QStringLiteral("sendDefaultPii"), QStringLiteral("true")}});
    }
    KRCrashReportWriter::install(KRTelemetrySink::crashReportsPath(), options);
    TelemetryBridge::shared().setupWithAppID(KRTelemetrySink::applicationIdentifier());
}

void KRAnalyticsHelper::logEvent(const QString& name) {
    logEvent(name, QVariantMap());
}

void KRAnalyticsHelper::logEvent(const QString& name, const QVariantMap& properties) {
    if (shared().reportsStarted_) {
        KRTelemetrySink::shared().record(reportsServiceName, name, properties);
    }
    TelemetryBridge::shared().sendSignal(name, properties);
}
