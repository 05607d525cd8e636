#include "app/shell/KRTelemetrySink.h"

#include "core/data/KRFileManagerExtension.h"
#include "platform/foundation/KRUserDefaults.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

QString sinkPath() {
    const QString folder = KRFileManagerExtension::applicationSupportPath();
    return folder.isNull() ? QString() : folder + QLatin1Char('/') + KRTelemetrySink::fileName;
}

} // namespace

KRTelemetrySink& KRTelemetrySink::shared() {
    static KRTelemetrySink sink(sinkPath());
    return sink;
}

KRTelemetrySink::KRTelemetrySink(const QString& path) : path_(path) {}

void KRTelemetrySink::record(const QString& service, const QString& name,
                             const QVariantMap& properties) {
    if (path_.isNull()) {
        return;
    }
    QJsonObject line;
    line.insert(QStringLiteral("time"),
                QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    line.insert(QStringLiteral("service"), service);
    line.insert(QStringLiteral("name"), name);
    line.insert(QStringLiteral("properties"), QJsonObject::fromVariantMap(properties));
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::lock_guard lock(mutex_);
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(bytes);
    }
}

QString KRTelemetrySink::setting(const QString& key, const QString& fallback) {
    const QString stored = KRUserDefaults::standardUserDefaults().stringForKey(key);
    return stored.isEmpty() ? fallback : stored;
}

QString KRTelemetrySink::applicationSecret() {
    return setting(applicationSecretKey, QStringLiteral("5a1c7e20-3d4b-4f61-8b2e-90c4d7a3e615"));
}

QString KRTelemetrySink::applicationIdentifier() {
    return setting(applicationIdentifierKey,
                   QStringLiteral("C3D0A9F2-61E7-4B58-9D24-07F1E6B3C8A5"));
}

QString KRTelemetrySink::crashReporterAddress() {
    // The reserved top-level domain never resolves: reports stay local.
    return setting(
        crashReporterAddressKey,
        QStringLiteral("https://3f9c2a7d5e1b4c8a9d6e0f2b7a4c1e58@crash-reports.invalid/1"));
}

QString KRTelemetrySink::crashReportsPath() {
    const QString folder = KRFileManagerExtension::applicationSupportPath();
    if (folder.isNull()) {
        return QString();
    }
    const QString path = folder + QLatin1Char('/') + crashReportsFolderName;
    return QDir().mkpath(path) ? path : QString();
}
