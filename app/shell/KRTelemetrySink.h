#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <mutex>

// Where usage reporting goes on this machine: one JSON object per line in a file in the
// Application Support folder, {"time", "service", "name", "properties"}. Nothing is sent
// anywhere. The identifiers the reporting components are started with are settings of the
// application's own defaults domain, with the product's values as defaults. A failed write is
// dropped silently: reporting never reports back.
class KRTelemetrySink {
public:
    static inline const QString applicationSecretKey = QStringLiteral("KRAnalyticsAppSecret");
    static inline const QString applicationIdentifierKey = QStringLiteral("KRTelemetryAppID");
    static inline const QString crashReporterAddressKey = QStringLiteral("KRCrashReporterAddress");
    static inline const QString fileName = QStringLiteral("usage-events.jsonl");
    static inline const QString crashReportsFolderName = QStringLiteral("CrashReports");

    static KRTelemetrySink& shared();
    // A sink writing to the file at the path (null: nowhere).
    explicit KRTelemetrySink(const QString& path);

    const QString& path() const { return path_; }
    void record(const QString& service, const QString& name, const QVariantMap& properties);

    static QString applicationSecret();
    static QString applicationIdentifier();
    static QString crashReporterAddress();
    // The folder crash reports are written to; null without an Application Support folder.
    static QString crashReportsPath();

private:
    static QString setting(const QString& key, const QString& fallback);

    QString path_;
    std::mutex mutex_;
};
