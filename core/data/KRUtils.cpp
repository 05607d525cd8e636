/*
 * Independent helpers without shared mutable state. The axis builder walks back from a date in
 * fixed steps and labels each point; the JSON functions turn a parse failure into an invalid
 * value; the display functions work on one capped list; the build number is read from the bundle's
 * information file. The overloads without a root or path only look up the default and forward to
 * the ones that take it.
 */
#include "core/data/KRUtils.h"

#include "core/data/KRDateExtension.h"
#include "platform/foundation/KRBundle.h"
#include "platform/host/KRDisplayList.h"
#include "platform/iokit/KRResourceLocator.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QRegularExpression>

namespace {

constexpr int kMaxDisplays = 32;

// Both the count and the external-display test go through this cut, so they look at the same
// displays. A shorter list comes back whole.
QList<KRDisplayList::Display> firstActiveDisplays(const QString& drmRoot) {
    return KRDisplayList::activeDisplays(drmRoot).mid(0, kMaxDisplays);
}

// An invalid time or an empty formatted text becomes "--", so each axis entry has something to
// draw.
QString axisLabel(const QDateTime& time, quint32 timeRange) {
    if (!time.isValid()) {
        return QStringLiteral("--");
    }
    QString label;
    if (timeRange == 3) {
        label = KRDateExtension::timeOnlyFormat(time);
    } else if (timeRange == 2) {
        label = KRDateExtension::shortDateOnlyFormat(time);
    } else {
        label = KRDateExtension::shortTimeOnlyFormat(time);
    }
    return label.isEmpty() ? QStringLiteral("--") : label;
}

} // namespace

QList<KRUtils::AxisEntry> KRUtils::xAxisWithCurrentDate(const QDateTime& date, quint32 timeRange) {
    // The defaults are the week, seven steps of one day; range 2 and unknown ranges fall through
    // to them.
    qint64 step = 86400;
    int count = 7;
    switch (timeRange) {
    case 0:
        step = 600;
        count = 6;
        break;
    case 1:
        step = 14400;
        count = 6;
        break;
    case 3:
        step = 10;
        count = 6;
        break;
    default:
        break;
    }
    const double now = date.toMSecsSinceEpoch() / 1000.0;
    QList<AxisEntry> entries;
    // Counts down to zero inclusive, giving one entry more than there are steps: range 3 yields
    // seven entries, from 60 seconds before the date to the date itself, 10 seconds apart.
    for (int i = count; i >= 0; --i) {
        const double t = now - i * step;
        // An invalid date still yields the full number of entries, all labelled "--".
        const QDateTime time = date.isValid()
                                   ? QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(t * 1000))
                                   : QDateTime();
        entries.append({t, axisLabel(time, timeRange)});
    }
    return entries;
}

QVariant KRUtils::jsonFromString(const QString& string) {
    if (string.isNull()) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(string.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return {};
    }
    return document.toVariant();
}

QVariant KRUtils::loadJSONArrayFromFileName(const QString& name) {
    const QString path = KRBundle::pathForResource(name, QStringLiteral("json"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qWarning("%s.json not found", qPrintable(name));
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("Error JSON: %s", qPrintable(error.errorString()));
        return {};
    }
    return document.toVariant();
}

bool KRUtils::isExternalDisplayConnected() {
    return isExternalDisplayConnected(KRDisplayList::defaultRoot());
}

bool KRUtils::isExternalDisplayConnected(const QString& drmRoot) {
    for (const auto& display : firstActiveDisplays(drmRoot)) {
        if (!display.builtIn) {
            return true;
        }
    }
    return false;
}

int KRUtils::numOfDisplays() {
    return numOfDisplays(KRDisplayList::defaultRoot());
}

int KRUtils::numOfDisplays(const QString& drmRoot) {
    // The list holds at most 32 displays, so the narrowing can't lose anything.
    return static_cast<int>(firstActiveDisplays(drmRoot).size());
}

qint64 KRUtils::appBuildNumberAtPath(const QString& path) {
    QFile info(path + QStringLiteral("/Contents/Info.json"));
    if (!info.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // Text that isn't a JSON object gives an empty map here, and the missing value then converts
    // to 0, the same result as for a missing file.
    const QVariant version = QJsonDocument::fromJson(info.readAll())
                                 .object()
                                 .toVariantMap()
                                 .value(QStringLiteral("CFBundleVersion"));
    if (version.typeId() == QMetaType::QString) {
        // Like a string's integer value: the leading integer, 0 without one.
        static const QRegularExpression leading(QStringLiteral("^\\s*[-+]?\\d+"));
        // "412.3" gives 412 and "v5" gives 0, because an empty capture converts to 0. A plain
        // conversion would reject "412.3" as a whole.
        return leading.match(version.toString()).captured().trimmed().toLongLong();
    }
    return version.toLongLong();
}

qint64 KRUtils::appBuildNumber() {
    // The executable lives in <bundle>/Contents/MacOS.
    const QString executable = QString::fromStdString(KRResourceLocator::executableDirectory());
    if (executable.isEmpty()) {
        return 0;
    }
    // Resolves the two parent steps in the text alone, without touching the disk:
    // "<bundle>/Contents/MacOS/../.." becomes "<bundle>".
    return appBuildNumberAtPath(QDir::cleanPath(executable + QStringLiteral("/../..")));
}
