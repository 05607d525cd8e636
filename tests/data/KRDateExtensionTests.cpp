/*
 * Checks the date formatters against one sample moment whose month, day, hour, minute and second
 * are single digits, so padding differences show. A second test switches the default locale to see
 * which outputs follow it.
 */
#include "core/data/KRDateExtension.h"

#include <QtCore/QLocale>
#include <gtest/gtest.h>

namespace {

QDateTime sample() {
    return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4));
}

} // namespace

TEST(KRDateExtension, FixedFormats) {
    EXPECT_EQ(KRDateExtension::timeOnlyFormat(sample()), "09:05:04");
    EXPECT_EQ(KRDateExtension::dateOnlyFormat(sample()), "2024-03-07");
    EXPECT_EQ(KRDateExtension::shortTimeOnlyFormat(sample()), "09:05");
    // Here the month loses its leading zero while the day keeps it: 7 March gives 3/07.
    EXPECT_EQ(KRDateExtension::shortDateOnlyFormat(sample()), "3/07");
    EXPECT_EQ(KRDateExtension::shortDetailTimeOnlyFormat(sample()), "05:04");
}

TEST(KRDateExtension, GraphLabelLeavesFixedFormatsInPosixLocale) {
    // A locale with its own digits and 12-hour clock must not leak into the fixed formats.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QDateTime evening(QDate(2024, 3, 7), QTime(21, 30, 0));
    const QString graph = KRDateExtension::dateTimeFormatForGraph(evening);
    const QString time = KRDateExtension::shortTimeOnlyFormat(evening);
    // Restores the process-wide default before the checks, which is why the expected date below
    // names its locale explicitly.
    QLocale::setDefault(previous);

    EXPECT_TRUE(graph.endsWith("\n21:30:00")) << graph.toStdString();
    EXPECT_EQ(
        graph.section('\n', 0, 0),
        QLocale(QLocale::Arabic, QLocale::Egypt).toString(evening.date(), QLocale::ShortFormat));
    EXPECT_EQ(time, "21:30");
}
