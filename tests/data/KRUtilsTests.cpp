/*
 * Checks the utility functions for displays, JSON, bundle build numbers and chart time axes.
 * Display cases read folders of fixture files in place of the system's own, and bundle cases write
 * small bundles to a temporary folder. The resource test and the axis tests set environment
 * variables for the whole process, and these stay set for tests that run later. Inputs that are
 * missing or cannot be parsed are expected to give a neutral result, such as 0 or an invalid
 * QVariant, rather than an error.
 */
#include "core/data/KRUtils.h"
#include "platform/host/KRDisplayList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The macro is a string literal, joined to the folder name at compile time, so the fixtures are
// found whatever the working directory is.
QString drmFixture(const char* name) {
    return QStringLiteral(KELVARA_SOURCE_DIR "/tests/data/fixtures/") + QLatin1String(name);
}

struct DisplayCase {
    const char* fixture;
    int displays;
    bool external;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DisplayCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DisplayCase& c, std::ostream* out) {
    *out << c.fixture;
}

class KRUtilsDisplayTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(KRUtilsDisplayTest, CountsConnectedConnectorsAndFindsExternalOnes) {
    const DisplayCase& c = GetParam();
    EXPECT_EQ(KRUtils::numOfDisplays(drmFixture(c.fixture)), c.displays);
    EXPECT_EQ(KRUtils::isExternalDisplayConnected(drmFixture(c.fixture)), c.external);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, KRUtilsDisplayTest,
    testing::Values(DisplayCase{"drm-laptop", 1, false}, // lid open; a screen plugged in but off
                    DisplayCase{"drm-laptop-external", 2, true}, // panel and a DisplayPort screen
                    DisplayCase{"drm-desktop", 1, true},         // only display is external
                    DisplayCase{"drm-builtin-only", 2, false},   // DSI and LVDS panels
                    DisplayCase{"no-such-root", 0, false}),
    [](const testing::TestParamInfo<DisplayCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "drm-laptop"
        // becomes "drm_laptop". Each fixture may appear only once, since the names must also be
        // unique.
        return QString::fromLatin1(info.param.fixture)
            .replace(QLatin1Char('-'), QLatin1Char('_'))
            .toStdString();
    });

TEST(KRDisplayListTest, NamesConnectorTypes) {
    const auto displays = KRDisplayList::activeDisplays(drmFixture("drm-laptop-external"));
    // Ends the test on a wrong count, since the indexing below would otherwise run past the list.
    // The checks also rely on the order: the built-in panel comes first, the DisplayPort screen
    // second.
    ASSERT_EQ(displays.size(), 2);
    EXPECT_EQ(displays[0].connector, QStringLiteral("card0-eDP-1"));
    EXPECT_EQ(displays[0].type, QStringLiteral("eDP"));
    EXPECT_TRUE(displays[0].builtIn);
    EXPECT_EQ(displays[1].type, QStringLiteral("DP"));
    EXPECT_FALSE(displays[1].builtIn);
}

TEST(KRUtilsTest, JsonFromStringParsesOrGivesNothing) {
    EXPECT_FALSE(KRUtils::jsonFromString(QString()).isValid());
    EXPECT_FALSE(KRUtils::jsonFromString(QStringLiteral("not json")).isValid());
    EXPECT_FALSE(KRUtils::jsonFromString(QStringLiteral("{\"a\": ")).isValid());
    // The accented letter shows that text outside ASCII survives the trip from QString through the
    // parser and back.
    const QVariant parsed = KRUtils::jsonFromString(QStringLiteral("{\"a\": [1, \"é\"]}"));
    const QVariantList list = parsed.toMap().value(QStringLiteral("a")).toList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toInt(), 1);
    EXPECT_EQ(list[1].toString(), QStringLiteral("é"));
}

TEST(KRUtilsTest, BuildNumberOfABundle) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the bundle's root, not its Contents folder, because that is what
    // appBuildNumberAtPath takes. The file closes as the lambda returns, so its text is on disk
    // before the build number is read.
    const auto writeBundle = [&](const QString& name, const QByteArray& info) {
        const QString contents = dir.path() + QLatin1Char('/') + name + QStringLiteral("/Contents");
        QDir().mkpath(contents);
        QFile file(contents + QStringLiteral("/Info.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(info);
        return dir.path() + QLatin1Char('/') + name;
    };
    // The build number may be stored as a JSON string or as a number. A bundle without the key and
    // a path without a bundle both give 0.
    EXPECT_EQ(KRUtils::appBuildNumberAtPath(
                  writeBundle(QStringLiteral("A.app"), R"({"CFBundleVersion": "214"})")),
              214);
    EXPECT_EQ(KRUtils::appBuildNumberAtPath(
                  writeBundle(QStringLiteral("B.app"), R"({"CFBundleVersion": 37})")),
              37);
    EXPECT_EQ(KRUtils::appBuildNumberAtPath(
                  writeBundle(QStringLiteral("C.app"), R"({"CFBundleIdentifier": "x"})")),
              0);
    EXPECT_EQ(KRUtils::appBuildNumberAtPath(dir.path() + QStringLiteral("/Missing.app")), 0);
}

TEST(KRUtilsTest, LoadsBundleJSON) {
    // Must come before the first load, which finds its files through this variable; the last
    // argument replaces any value already set.
    setenv("KELVARA_RESOURCES", KELVARA_SOURCE_DIR "/tests/data/fixtures/resources", 1);
    const QVariantList list = KRUtils::loadJSONArrayFromFileName(QStringLiteral("list")).toList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].toMap().value(QStringLiteral("id")).toInt(), 2);
    // The kind of the top level is the caller's business.
    EXPECT_TRUE(KRUtils::loadJSONArrayFromFileName(QStringLiteral("object"))
                    .toMap()
                    .contains(QStringLiteral("items")));
    EXPECT_FALSE(KRUtils::loadJSONArrayFromFileName(QStringLiteral("broken")).isValid());
    EXPECT_FALSE(KRUtils::loadJSONArrayFromFileName(QStringLiteral("missing")).isValid());
}

// Labels are made in the system time zone; fix it so the expected texts hold everywhere.
class KRUtilsAxisTest : public testing::Test {
protected:
    void SetUp() override {
        // Changing TZ alone is not enough for every C time function; tzset makes the library read
        // it again.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// Keeps the label of each entry and drops its position, which is in seconds since the epoch.
QStringList labels(const QList<KRUtils::AxisEntry>& entries) {
    QStringList result;
    for (const auto& entry : entries) {
        result.append(entry.second);
    }
    return result;
}

TEST_F(KRUtilsAxisTest, LabelsEachTimeRange) {
    // A leap year, with a date just after February, so the week's labels must include 2/29.
    const QDateTime now(QDate(2024, 3, 5), QTime(10, 0, 0), Qt::UTC);
    const double seconds = now.toSecsSinceEpoch();

    // Range 0 covers the last hour in six steps of 3600 / 6 = 600 seconds. Both ends are included,
    // which makes seven entries.
    const auto hour = KRUtils::xAxisWithCurrentDate(now, 0);
    EXPECT_EQ(labels(hour),
              QStringList({"09:00", "09:10", "09:20", "09:30", "09:40", "09:50", "10:00"}));
    EXPECT_DOUBLE_EQ(hour.first().first, seconds - 3600);
    EXPECT_DOUBLE_EQ(hour.last().first, seconds);

    EXPECT_EQ(labels(KRUtils::xAxisWithCurrentDate(now, 1)),
              QStringList({"10:00", "14:00", "18:00", "22:00", "02:00", "06:00", "10:00"}));
    // Seven steps of one day give eight entries. The month is not padded but the day is, as in
    // "3/01".
    EXPECT_EQ(labels(KRUtils::xAxisWithCurrentDate(now, 2)),
              QStringList({"2/27", "2/28", "2/29", "3/01", "3/02", "3/03", "3/04", "3/05"}));
    EXPECT_EQ(labels(KRUtils::xAxisWithCurrentDate(now, 3)),
              QStringList({"09:59:00", "09:59:10", "09:59:20", "09:59:30", "09:59:40", "09:59:50",
                           "10:00:00"}));

    // A larger range spaces like the week but labels with the time of day.
    const auto other = KRUtils::xAxisWithCurrentDate(now, 5);
    ASSERT_EQ(other.size(), 8);
    EXPECT_DOUBLE_EQ(other.first().first, seconds - 7 * 86400);
    EXPECT_EQ(other.first().second, QStringLiteral("10:00"));
}

TEST_F(KRUtilsAxisTest, InvalidDateGivesDashes) {
    // An invalid date still gives the full seven entries, so a caller gets an axis of the usual
    // length with dashes for labels.
    const auto entries = KRUtils::xAxisWithCurrentDate(QDateTime(), 0);
    ASSERT_EQ(entries.size(), 7);
    EXPECT_EQ(entries.first().second, QStringLiteral("--"));
}

} // namespace
