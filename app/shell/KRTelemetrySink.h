#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <mutex>

// Where usage reporting goes on this machine: one JSON object per line in a file in the
// Application Support folder, {"time", "service", "name", "properties"}. Nothing is sent
// anywhere. A line that would take the file past its maximum size first moves it aside to
// "<file>.1", replacing the one there, so the two hold the latest events in at most twice that
// size. The main and the menu-bar application write the same file; a lock on it keeps their
// lines whole and their move aside single. The identifiers the reporting components are started
// with are settings of the application's own defaults domain, with the product's values as
// defaults. A failed write is dropped silently: reporting never reports back.
class KRTelemetrySink {
public:
    static inline const QString applicationSecretKey = QStringLiteral("KRAnalyticsAppSecret");
    static inline const QString applicationIdentifierKey = QStringLiteral("KRTelemetryAppID");
    static inline const QString crashReporterAddressKey = QStringLiteral("KRCrashReporterAddress");
    static inline const QString fileName = QStringLiteral("usage-events.jsonl");
    static inline const QString crashReportsFolderName = QStringLiteral("CrashReports");

    static KRTelemetrySink& shared();
    static constexpr qint64 defaultMaximumSize = 1024 * 1024;

    // A sink writing to the file at the path (null: nowhere).
    explicit KRTelemetrySink(const QString& path, qint64 maximumSize = defaultMaximumSize);

    const QString& path() const { return path_; }
    // Where the file moves when it is full.
    QString previousPath() const { return path_ + QStringLiteral(".1"); }
    void record(const QString& service, const QString& name, const QVariantMap& properties);

    static QString applicationSecret();
    static QString applicationIdentifier();
    static QString crashReporterAddress();
    // The folder crash reports are written to; null without an Application Support folder.
    static QString crashReportsPath();

private:
    static QString setting(const QString& key, const QString& fallback);

    void append(const QByteArray& line);

    QString path_;
    qint64 maximumSize_;
    std::mutex mutex_;
};
