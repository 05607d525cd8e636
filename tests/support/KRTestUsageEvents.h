#pragma once

#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRTelemetrySink.h"

#include <QtCore/QFile>
#include <QtCore/QString>

// How many usage events of the name this process has sent so far (usage reporting started): the
// entries of one of the two analytics services.
inline int krUsageEvents(const QString& name) {
    QFile file(KRTelemetrySink::shared().path());
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray entry = QStringLiteral("\"name\":\"%1\"").arg(name).toUtf8();
    const QByteArray service =
        QStringLiteral("\"service\":\"%1\"").arg(KRAnalyticsHelper::reportsServiceName).toUtf8();
    int count = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        count += line.contains(entry) && line.contains(service) ? 1 : 0;
    }
    return count;
}
