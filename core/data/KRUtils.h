#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>

// Small stateless helpers: history-graph time axis labels, JSON parsing and bundle JSON files,
// the external-display test of the fan conditions and bundle build numbers.
class KRUtils {
public:
    // One axis entry: seconds since 1970 and the label drawn there.
    using AxisEntry = QPair<double, QString>;

    // Time ranges: 0 hour, 1 day, 2 week, 3 the processor-usage minute; larger ones as the week
    // but labelled with the time of day. Oldest first, the last entry at the given date.
    static QList<AxisEntry> xAxisWithCurrentDate(const QDateTime& date, quint32 timeRange);

    // The parsed value, or an invalid QVariant for a null string or text that does not parse.
    static QVariant jsonFromString(const QString& string);
    // The parsed "<name>.json" of the bundle's resources, whatever its top-level kind; an invalid
    // QVariant (and a log line) when it is missing or does not parse.
    static QVariant loadJSONArrayFromFileName(const QString& name);

    // Whether any of the first 32 active displays is not built into the machine.
    static bool isExternalDisplayConnected();
    static bool isExternalDisplayConnected(const QString& drmRoot);
    // Active displays, at most 32.
    static int numOfDisplays();
    static int numOfDisplays(const QString& drmRoot);

    // The integer value of "CFBundleVersion" of the bundle at the path; 0 when the bundle or the
    // key is missing.
    static qint64 appBuildNumberAtPath(const QString& path);
    // The build number of the running application's own bundle.
    static qint64 appBuildNumber();
};
