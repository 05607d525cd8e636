#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

// Fixed machine-facing date and time formats, always in the "en_US_POSIX" locale with the
// Gregorian calendar, in the system time zone. Formatting keeps no shared state, so the fixed
// formats never pick up another locale or style and may be used from any thread.
class KRDateExtension {
public:
    static QString timeOnlyFormat(const QDateTime& date);            // "HH:mm:ss"
    static QString dateOnlyFormat(const QDateTime& date);            // "yyyy-MM-dd"
    static QString shortTimeOnlyFormat(const QDateTime& date);       // "HH:mm"
    static QString shortDateOnlyFormat(const QDateTime& date);       // "M/dd"
    static QString shortDetailTimeOnlyFormat(const QDateTime& date); // "mm:ss"
    // The date in the current locale's short date style, a line break, then timeOnlyFormat.
    static QString dateTimeFormatForGraph(const QDateTime& date);

    // Formats the date with a fixed format in the "en_US_POSIX" locale.
    static QString format(const QDateTime& date, const QString& format);
};
