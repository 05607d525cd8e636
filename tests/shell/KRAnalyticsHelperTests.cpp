/*
 * These tests check the files that usage events and crash reports leave on disk. The event tests
 * write through the sinks or the analytics helper and read the JSON lines back to check their
 * order and content. The crash tests fork a child that installs the report writer and kills itself
 * with a signal, while the parent waits for it and then reads the folder. Forking keeps the crash,
 * and the installed signal handling, out of the test process.
 */
#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRCrashReportWriter.h"
#include "app/shell/KRTelemetrySink.h"
#include "app/shell/TelemetryBridge.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty list. The newline at the end of the file leaves an
// empty last piece, which is skipped. A line that is not valid JSON still counts, as an empty
// object.
QList<QJsonObject> sinkLines(const QString& path = KRTelemetrySink::shared().path()) {
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly)) {
        return lines;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) {
            lines.append(QJsonDocument::fromJson(line).object());
        }
    }
    return lines;
}

} // namespace

// The main and the menu-bar application write one file; it never grows past its maximum, and
// the previous file holds the events before it.
TEST(KRTelemetrySink, FileIsCappedWithOnePreviousFileKept) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("usage-events.jsonl"));
    constexpr qint64 maximum = 4096;
    KRTelemetrySink main(path, maximum);
    KRTelemetrySink menu(path, maximum);
    // Even numbers go through one sink and odd ones through the other, so each has to cope with a
    // file that the other has just written to or replaced. The 300 events need far more than two
    // files of 4096 bytes, so the earliest are dropped.
    for (int i = 0; i < 300; ++i) {
        (i % 2 ? menu : main)
            .record(QStringLiteral("usage"), QStringLiteral("[Test] Event"),
                    {{QStringLiteral("value"), QString::number(i)}});
    }
    EXPECT_LE(QFileInfo(path).size(), maximum);
    EXPECT_LE(QFileInfo(main.previousPath()).size(), maximum);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);

    // Whole lines, in order, the latest events without a gap between the two files.
    QList<int> numbers;
    // The previous file comes first, since it holds the older events.
    for (const QString& file : {main.previousPath(), path}) {
        for (const QJsonObject& line : sinkLines(file)) {
            numbers << line.value("properties").toObject().value("value").toString().toInt();
        }
    }
    // Makes sure that enough events are left for the loop below to mean something.
    ASSERT_GT(numbers.size(), 40);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // The kept numbers have to be the last ones without a break. If 60 are left, they run from
        // 240 to 299, so a lost, doubled or swapped event fails here.
        EXPECT_EQ(numbers[i], 300 - numbers.size() + i);
    }
}

// One process, one start: the components are process-wide.
TEST(KRAnalyticsHelper, RecordsStartsAndEventsInOrderOnBothServices) {
    // Logged before the start, so it has to be missing from the list below.
    KRAnalyticsHelper::logEvent("[Early] Before Start");
    KRAnalyticsHelper::shared().initializeTracking(KRAnalyticsHelper::CrashReporter::Skip);
    KRAnalyticsHelper::logEvent("[Settings] Screen View");
    KRAnalyticsHelper::logEvent("[Sensor] Show In Menu", {{"sensor", "TC0P"}});

    // The start and each later event write one line per service, reports before telemetry: 2 for
    // the start and 2 for each of the two events make the 6 lines checked below.
    QStringList seen;
    for (const QJsonObject& line : sinkLines()) {
        seen << line.value("service").toString() + " " + line.value("name").toString();
    }
    EXPECT_EQ(seen,
              (QStringList{"reports start", "telemetry start", "reports [Settings] Screen View",
                           "telemetry [Settings] Screen View", "reports [Sensor] Show In Menu",
                           "telemetry [Sensor] Show In Menu"}));
    const QList<QJsonObject> lines = sinkLines();
    ASSERT_EQ(lines.size(), 6);
    // An event logged without properties still carries an empty object, not a missing key.
    EXPECT_TRUE(lines.at(3).value("properties").isObject());
    EXPECT_TRUE(lines.at(3).value("properties").toObject().isEmpty());
    EXPECT_EQ(lines.at(5).value("properties").toObject().value("sensor").toString(), "TC0P");
    EXPECT_EQ(lines.at(1).value("properties").toObject().value("appID").toString(),
              "C3D0A9F2-61E7-4B58-9D24-07F1E6B3C8A5");
    EXPECT_FALSE(QFile(KRTelemetrySink::shared().path()).readAll().contains("5a1c7e20"));
    EXPECT_TRUE(KRCrashReportWriter::isInstalled());
}

TEST(KRCrashReportWriter, AFatalSignalLeavesAReport) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KRCrashReportWriter::install(folder.path(), {"local", true});
        std::raise(SIGABRT);
        // Reached only if the signal did not kill the child. The parent then sees a normal exit
        // and fails the check, and the child never goes on into the rest of the test run.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Writing the report must not swallow the signal: the process still has to die from it.
    EXPECT_TRUE(WIFSIGNALED(status));
    const QStringList reports = QDir(folder.path()).entryList({"crash-*.txt"}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    QFile report(folder.filePath(reports.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.startsWith("signal " + QByteArray::number(SIGABRT) + "\n"));
    EXPECT_TRUE(text.contains("service local"));
    EXPECT_TRUE(text.contains("host "));
}

// The report tells when the process crashed, not when it started; and it is only ever a new
// file, never written through a link that waits at its name.
TEST(KRCrashReportWriter, AReportHoldsTheCrashTimeAndGoesThroughNoLink) {
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
    const QByteArray folderPath = QFile::encodeName(folder.path());
    const QByteArray elsewherePath = QFile::encodeName(elsewhere.path());
    const auto crash = [&](bool withLinks) {
        const pid_t child = fork();
        if (child == 0) {
            KRCrashReportWriter::install(folder.path(), {"local", false});
            const std::time_t installed = std::time(nullptr);
            // Waits until the clock is at least two seconds past the install, so that the time of
            // the crash differs from it.
            while (std::time(nullptr) < installed + 2) {
                ::usleep(100000);
            }
            // The name holds the second of the crash, which is not known ahead, so a link is laid
            // for each of eight seconds. Installed at 1000, they cover 1002 to 1009. Their targets
            // do not exist, so a write through one would create a file in the other folder.
            for (std::time_t second = installed + 2; withLinks && second < installed + 10;
                 ++second) {
                const QByteArray name = "/crash-" + QByteArray::number(::getpid()) + "-" +
                                        QByteArray::number(static_cast<qint64>(second)) + ".txt";
                [[maybe_unused]] const int linked =
                    ::symlink((elsewherePath + name).constData(), (folderPath + name).constData());
            }
            std::raise(SIGABRT);
            _exit(0);
        }
        int status = 0;
        // A failed fork gives -1 and stops here, before waitpid is called.
        return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status);
    };

    ASSERT_TRUE(crash(false));
    const QStringList reports = QDir(folder.path()).entryList({"crash-*.txt"}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    // Takes the second out of the file name: crash-4321-1000.txt gives 1000.txt, then 1000. The
    // time line inside the report has to name the same second, in UTC.
    const qint64 crashed = reports.first().section('-', 2, 2).section('.', 0, 0).toLongLong();
    QFile report(folder.filePath(reports.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains(
        "\ntime " +
        QDateTime::fromSecsSinceEpoch(crashed, Qt::UTC).toString(Qt::ISODate).toLatin1() + "\n"));

    ASSERT_TRUE(crash(true));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}
