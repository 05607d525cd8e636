/*
 * Turns dates into text in local time. The fixed formats differ only in the pattern they pass to
 * format(), which does the conversion; the graph label alone also uses the default locale, for its
 * date part.
 */
#include "core/data/KRDateExtension.h"

#include <QtCore/QLocale>

QString KRDateExtension::format(const QDateTime& date, const QString& format) {
    // The C locale is Qt's form of "en_US_POSIX": Gregorian, English names, ASCII digits.
    return QLocale::c().toString(date.toLocalTime(), format);
}

QString KRDateExtension::timeOnlyFormat(const QDateTime& date) {
    return format(date, QStringLiteral("HH:mm:ss"));
}

QString KRDateExtension::dateOnlyFormat(const QDateTime& date) {
    return format(date, QStringLiteral("yyyy-MM-dd"));
}

QString KRDateExtension::shortTimeOnlyFormat(const QDateTime& date) {
    return format(date, QStringLiteral("HH:mm"));
}

// The month is not padded but the day is: 7 March gives "3/07".
QString KRDateExtension::shortDateOnlyFormat(const QDateTime& date) {
    return format(date, QStringLiteral("M/dd"));
}

// The hour is dropped, so 14:05:09 and 15:05:09 both give "05:09".
QString KRDateExtension::shortDetailTimeOnlyFormat(const QDateTime& date) {
    return format(date, QStringLiteral("mm:ss"));
}

QString KRDateExtension::dateTimeFormatForGraph(const QDateTime& date) {
    const QString datePart = QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
    return datePart + QLatin1Char('\n') + timeOnlyFormat(date);
}
