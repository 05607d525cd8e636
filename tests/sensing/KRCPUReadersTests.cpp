/*
 * These tests check the readers for processor load, busiest processes and load averages. Most feed
 * them known input: a temporary directory plays the host's root, or the parsing functions get text
 * directly. A few read the running machine and can only check ranges and order. Every reader
 * delivers its result to a Collector, which keeps all of them in order, so a test can look at the
 * latest one, at an older one or at how many came. Load is a difference between two readings, so
 * the order of writeStat() and read() matters.
 */
#include "core/sensing/KRCPUAverageReader.h"
#include "core/sensing/KRCPULoadReader.h"
#include "core/sensing/KRCPUProcessReader.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

class Collector : public KRBaseReaderDelegate {
public:
    // The lock is needed because the test with overlapping readings delivers from four threads at
    // once.
    void readerDidReadWithResult(KRBaseReader&, const std::any& result) override {
        std::lock_guard lock(mutex);
        results.push_back(result);
    }
    // Takes no lock and needs at least one result, so call it only when no reading is running. The
    // reference points into the stored result, and the cast throws if the type is not the
    // delivered one.
    template <typename T> const T& last() const { return std::any_cast<const T&>(results.back()); }
    std::mutex mutex;
    std::vector<std::any> results;
};

// A /proc tree whose tick counters the test sets before each reading.
class ProcTree {
public:
    // The proc directory has to exist first, because opening a file for writing does not create
    // its directory.
    ProcTree() { QDir(dir.path()).mkpath(QStringLiteral("proc")); }
    void writeStat(const QString& text) {
        QFile file(dir.path() + QStringLiteral("/proc/stat"));
        // A failed assertion leaves only this helper: the test is marked as failed but goes on
        // after the call. Truncating removes the lines of the previous reading.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    // The statistics get the path of the tree, and the file is written anew between readings, so
    // the tree must outlive the reader. The tests therefore declare it first.
    KRHostStatistics statistics() const { return KRHostStatistics(KRHostSource(dir.path())); }
    QTemporaryDir dir;
};

// Builds one line of /proc/stat, which puts nice between user and system. The remaining counters
// are 0, so the total is the sum of the four arguments.
QString cpuLine(const char* name, unsigned long long user, unsigned long long nice,
                unsigned long long system, unsigned long long idle) {
    return QStringLiteral("%1 %2 %3 %4 %5 0 0 0 0 0 0\n")
        .arg(QLatin1String(name))
        .arg(user)
        .arg(nice)
        .arg(system)
        .arg(idle);
}

TEST(KRCPULoadReaderTests, OverallSharesFromTickDifferences) {
    ProcTree proc;
    KRCPULoadReader reader({}, false, proc.statistics());
    auto collector = std::make_shared<Collector>();
    reader.setDelegate(collector);

    // With no earlier reading the counters are taken from 0: 1000 user ticks of 10000 in all make
    // 0.1.
    proc.writeStat(cpuLine("cpu", 1000, 0, 1000, 8000));
    reader.read(); // measured from boot
    EXPECT_DOUBLE_EQ(collector->last<KRCPULoadInfo>().userLoad, 0.1);

    // user 300, system 100, idle 500, nice 100 since the reading before.
    proc.writeStat(cpuLine("cpu", 1300, 100, 1100, 8500));
    reader.read();
    auto info = collector->last<KRCPULoadInfo>();
    // The differences add up to 300 + 100 + 500 + 100 = 1000 ticks, so each share is its ticks
    // divided by 1000.
    EXPECT_DOUBLE_EQ(info.userLoad, 0.3);
    EXPECT_DOUBLE_EQ(info.systemLoad, 0.1);
    EXPECT_DOUBLE_EQ(info.idleLoad, 0.5);
    // The total is user plus system, 0.3 + 0.1. The nice share of 0.1 is in the divisor but not in
    // the total.
    EXPECT_DOUBLE_EQ(info.totalUsage, 0.4);
    // An Intel machine lists no cores and has no core-kind means.
    EXPECT_TRUE(info.usagePerCore.empty());
    EXPECT_FALSE(info.usageECores);
    EXPECT_FALSE(info.usagePCores);

    // No ticks in between: the previous shares stay.
    reader.read();
    EXPECT_DOUBLE_EQ(collector->last<KRCPULoadInfo>().userLoad, 0.3);
    EXPECT_DOUBLE_EQ(collector->last<KRCPULoadInfo>().totalUsage, 0.4);

    // The user counter passes 2^32: 0xFFFFFF00 to 0x1'0000'0010 is 0x110 ticks.
    proc.writeStat(cpuLine("cpu", 0xFFFFFF00ull, 100, 1100, 8500));
    // This reading only sets the starting point just below 2^32; its own shares are not checked.
    reader.read();
    proc.writeStat(cpuLine("cpu", 0x100000010ull, 100, 1100, 8500 + 0x110));
    // User and idle both grow by 0x110, which is 272 ticks, so each has half. A difference spoiled
    // by the passage over 2^32 would not give equal shares.
    reader.read();
    EXPECT_DOUBLE_EQ(collector->last<KRCPULoadInfo>().userLoad, 0.5);
    EXPECT_DOUBLE_EQ(collector->last<KRCPULoadInfo>().idleLoad, 0.5);
}

TEST(KRCPULoadReaderTests, PerCoreUsageAndCoreKindMeans) {
    ProcTree proc;
    const std::vector<KRCPUCore> cores = {
        {0, QStringLiteral("cpu0"), KRCPUCoreTypeEfficiency},
        {1, QStringLiteral("cpu1"), KRCPUCoreTypeEfficiency},
        {2, QStringLiteral("cpu2"), KRCPUCoreTypePerformance},
        {3, QStringLiteral("cpu3"), KRCPUCoreTypePerformance},
        {7, QStringLiteral("cpu7"), KRCPUCoreTypePerformance}, // beyond the processors listed
    };
    KRCPULoadReader reader(cores, false, proc.statistics());
    auto collector = std::make_shared<Collector>();
    reader.setDelegate(collector);
    const QString before = cpuLine("cpu", 0, 0, 0, 0) + cpuLine("cpu0", 0, 0, 0, 0) +
                           cpuLine("cpu1", 0, 0, 0, 0) + cpuLine("cpu2", 0, 0, 0, 0) +
                           cpuLine("cpu3", 0, 0, 0, 0);
    // All counters start at 0, so the numbers written next are the differences themselves.
    proc.writeStat(before);
    reader.read();
    // cpu1 is idle throughout; cpu2 went offline and has no line.
    proc.writeStat(cpuLine("cpu", 10, 0, 10, 10) + cpuLine("cpu0", 50, 0, 25, 25) +
                   cpuLine("cpu1", 0, 0, 0, 0) + cpuLine("cpu3", 90, 0, 0, 10));
    reader.read();
    const auto info = collector->last<KRCPULoadInfo>();
    // Five cores were given, but the list ends with cpu3, the highest processor in the file. cpu2
    // keeps its place without a line, so the later entries do not move up.
    ASSERT_EQ(info.usagePerCore.size(), 4u);
    // cpu0 has 50 user and 25 system ticks out of 100, hence 0.75.
    EXPECT_DOUBLE_EQ(info.usagePerCore[0].usage, 0.75);
    // No ticks at all means usage 0 and not a division by zero.
    EXPECT_DOUBLE_EQ(info.usagePerCore[1].usage, 0.0);
    // The processor that went offline also reads as 0.
    EXPECT_DOUBLE_EQ(info.usagePerCore[2].usage, 0.0);
    EXPECT_DOUBLE_EQ(info.usagePerCore[3].usage, 0.9);
    EXPECT_EQ(info.usagePerCore[3].cpuCore.name, QStringLiteral("cpu3"));
    // Means by core id: E (0.75 + 0) / 2; P (0 + 0.9 + 0 for id 7, past the list) / 3.
    ASSERT_TRUE(info.usageECores && info.usagePCores);
    EXPECT_DOUBLE_EQ(*info.usageECores, 0.375);
    // The divisor is the number of performance cores given, 3, although the per-core list shows
    // only two of them: 0.9 / 3 = 0.3.
    EXPECT_DOUBLE_EQ(*info.usagePCores, 0.3);

    // A delivered result does not change with later readings.
    proc.writeStat(cpuLine("cpu", 20, 0, 20, 20) + cpuLine("cpu0", 50, 0, 25, 125));
    reader.read();
    // Index 1 is the second delivery. In the third, cpu0 gained only idle ticks, so a result that
    // shared its storage with the reader would no longer show 0.75.
    EXPECT_DOUBLE_EQ(
        std::any_cast<const KRCPULoadInfo&>(collector->results[1]).usagePerCore[0].usage, 0.75);
}

TEST(KRCPULoadReaderTests, HyperthreadingPairsAreAveraged) {
    ProcTree proc;
    std::vector<KRCPUCore> cores;
    // Five logical processors, an odd number, so that one is left without a partner.
    for (int i = 0; i < 5; ++i) {
        cores.push_back({i, QStringLiteral("cpu%1").arg(i), KRCPUCoreTypeUnknown});
    }
    // The second argument turns on the pairing of neighbouring entries: 0 with 1, and 2 with 3.
    KRCPULoadReader reader(cores, true, proc.statistics());
    auto collector = std::make_shared<Collector>();
    reader.setDelegate(collector);
    proc.writeStat(cpuLine("cpu", 1, 0, 0, 1) + cpuLine("cpu0", 1, 0, 0, 0) +
                   cpuLine("cpu1", 0, 0, 0, 1) + cpuLine("cpu2", 1, 0, 0, 0) +
                   cpuLine("cpu3", 1, 0, 0, 0) + cpuLine("cpu4", 1, 0, 0, 0));
    reader.read();
    const auto info = collector->last<KRCPULoadInfo>();
    ASSERT_EQ(info.usagePerCore.size(), 2u); // the odd last entry is dropped
    // cpu0 is fully busy and cpu1 fully idle: (1 + 0) / 2 = 0.5. In the second pair both are busy.
    EXPECT_DOUBLE_EQ(info.usagePerCore[0].usage, 0.5);
    EXPECT_DOUBLE_EQ(info.usagePerCore[1].usage, 1.0);
    // The cores are of unknown kind, so there is no mean for efficiency cores.
    EXPECT_FALSE(info.usageECores);
}

TEST(KRCPULoadReaderTests, OverlappingReadingsOnThisMachine) {
    KRCPULoadReader reader({{0, QStringLiteral("cpu0"), KRCPUCoreTypePerformance}}, false,
                           KRHostStatistics(KRHostSource(QStringLiteral("/"))));
    auto collector = std::make_shared<Collector>();
    reader.setDelegate(collector);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // All four threads share one reader, so its saved counters are read and replaced by
        // overlapping calls.
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                reader.read();
            }
        });
    }
    for (auto& thread : threads) {
        // Joining first makes it safe to walk through the results without the collector's lock.
        thread.join();
    }
    // Four threads with 25 readings each: none may be lost, even if no tick passed between two of
    // them.
    ASSERT_EQ(collector->results.size(), 100u);
    for (const auto& result : collector->results) {
        const auto& info = std::any_cast<const KRCPULoadInfo&>(result);
        ASSERT_EQ(info.usagePerCore.size(), 1u);
        // A difference taken against counters of another thread's reading could leave this range,
        // so the bounds are what the overlap puts to the test.
        EXPECT_GE(info.totalUsage, 0.0);
        EXPECT_LE(info.totalUsage, 1.0);
    }
}

TEST(KRCPUProcessReaderTests, ParsesTheProcessListing) {
    const QString listing = QStringLiteral("  PID  %CPU COMM\n"
                                           "  412 12,5 Music\n"
                                           "   77  3.0 Google  Chrome   Helper\n"
                                           "not a process line\n"
                                           "    9 0.0 kernel_task\n");
    const auto all = KRCPUProcessReader::processesFromOutput(listing, 10);
    // The heading and the line without a leading number are skipped, and the lines after them are
    // still read.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].pid, 412);
    // A decimal comma is accepted, so 12,5 reads as 12.5.
    EXPECT_DOUBLE_EQ(all[0].usage, 12.5);
    EXPECT_EQ(all[0].command, QStringLiteral("Music"));
    // The parser knows only the command; names are added where the reader looks up the
    // application.
    EXPECT_TRUE(all[0].name.isNull());
    // Runs of spaces inside a command shrink to one.
    EXPECT_EQ(all[1].command, QStringLiteral("Google Chrome Helper"));
    EXPECT_EQ(all[2].pid, 9);

    // A command that starts with digits keeps them: only the leading id is taken off.
    const auto digits = KRCPUProcessReader::processesFromOutput(
        QStringLiteral("PID %CPU COMM\n  5 1.0 5ive\n"), 10);
    ASSERT_EQ(digits.size(), 1u);
    EXPECT_EQ(digits[0].command, QStringLiteral("5ive"));

    QString many = QStringLiteral("  PID  %CPU COMM\n");
    for (int pid = 300; pid > 0; --pid) {
        // The first arg() fills both places marked %1, so process 300 gets the line "300 30
        // proc300".
        many += QStringLiteral("%1 %2 proc%1\n").arg(pid).arg(pid / 10.0);
    }
    const auto five = KRCPUProcessReader::processesFromOutput(many, 5);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five.front().pid, 300);
    // The limit keeps the first five lines in the order of the listing: 300, 299, 298, 297 and
    // 296.
    EXPECT_EQ(five.back().pid, 296);
    // A limit of 0 gives an empty list and does not mean "no limit".
    EXPECT_TRUE(KRCPUProcessReader::processesFromOutput(many, 0).empty());
    EXPECT_TRUE(
        KRCPUProcessReader::processesFromOutput(QStringLiteral("  PID  %CPU COMM\n"), 5).empty());
}

// A process of a desktop application carries its name and icon; others have neither.
TEST(KRCPUProcessReaderTests, ApplicationsNameTheirProcesses) {
    QTemporaryDir root;
    // Creates the missing directories on the way, so each file below can be written with one call.
    const auto write = [&](const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // Process 41 has used 2000 ticks of user time and process 42 has used 1000, with the same
    // start time, so 41 must come first. The control group of 41 carries the application's id,
    // org.gnome.TextEditor, while 42 sits in the root group and belongs to no application.
    write(QStringLiteral("proc/uptime"), "100.00 50.00\n");
    write(QStringLiteral("proc/41/stat"), "41 (gnome-text-edit) S 1 1 1 0 -1 0 0 0 0 0 2000 0 0 0 "
                                          "20 0 1 0 10 0 0\n");
    write(QStringLiteral("proc/41/cgroup"), "0::/user.slice/user-1000.slice/user@1000.service/"
                                            "app.slice/app-gnome-org.gnome.TextEditor-41.scope\n");
    write(QStringLiteral("proc/42/stat"), "42 (kworker/0:1) S 2 0 0 0 -1 0 0 0 0 0 1000 0 0 0 "
                                          "20 0 1 0 10 0 0\n");
    write(QStringLiteral("proc/42/cgroup"), "0::/\n");
    const KRHostSource source(root.path());
    const QString applications = QStringLiteral(KELVARA_SOURCE_DIR "/tests/fixtures/applications");
    // The language is passed in as German, so the expected name "Texteditor" does not depend on
    // the locale of the machine.
    KRCPUProcessReader reader(
        std::make_shared<KRProcessTable>(source),
        std::make_shared<KRDesktopApplications>(
            source, QStringList{applications + QStringLiteral("/system")}, QStringLiteral("de")));
    auto collector = std::make_shared<Collector>();
    reader.setDelegate(collector);
    reader.read();
    ASSERT_EQ(collector->results.size(), 1u);
    const auto& processes = collector->last<std::vector<KRCPUProcess>>();
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_EQ(processes[0].pid, 41);
    // The command stays as the process table gives it; the application's name is a separate field
    // beside it.
    EXPECT_EQ(processes[0].command, QStringLiteral("gnome-text-edit"));
    EXPECT_EQ(processes[0].name, QStringLiteral("Texteditor"));
    EXPECT_EQ(processes[0].iconName, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_TRUE(processes[1].name.isNull());
    EXPECT_TRUE(processes[1].iconName.isNull());
}

TEST(KRCPUProcessReaderTests, ReadsThisMachinesProcesses) {
    const KRHostSource host(QStringLiteral("/"));
    KRCPUProcessReader reader(std::make_shared<KRProcessTable>(host),
                              std::make_shared<KRDesktopApplications>(host, QStringList()));
    auto collector = std::make_shared<Collector>();
    reader.setDelegate(collector);
    // With 0 processes wanted the reader delivers nothing at all, not even an empty list, so the
    // next delivery is the first one.
    reader.setNumberOfProcesses(0);
    reader.read();
    EXPECT_TRUE(collector->results.empty());
    reader.setNumberOfProcesses(3);
    reader.read();
    ASSERT_EQ(collector->results.size(), 1u);
    const auto& processes = collector->last<std::vector<KRCPUProcess>>();
    // At least the test's own process is running, so the list cannot be empty.
    ASSERT_FALSE(processes.empty());
    EXPECT_LE(processes.size(), 3u);
    for (std::size_t i = 1; i < processes.size(); ++i) {
        // The busiest process comes first; equal usage is allowed next to each other.
        EXPECT_GE(processes[i - 1].usage, processes[i].usage);
    }
}

TEST(KRCPUAverageReaderTests, LoadAveragesEndTheFirstLine) {
    struct Case {
        const char* line;
        std::optional<std::array<double, 3>> averages;
    };
    // The accepted lines say "load averages:" and end in three numbers separated by spaces, with a
    // point or a comma as decimal mark. Spaces after the last number and a second line do no harm.
    // The rejected ones are the "load average:" form with commas between the numbers, a line with
    // two numbers, and empty text.
    const Case cases[] = {
        {"10:14  up 3 days,  2:03, 2 users, load averages: 1.52 1.38 1.20\n", {{1.52, 1.38, 1.20}}},
        {"10:14  up 3 days, load averages: 1,52 1,38 1,20", {{1.52, 1.38, 1.20}}},
        {"load averages:   0.00    0.04 0.01   \nsecond line 9.9 9.9 9.9", {{0.0, 0.04, 0.01}}},
        {"10:14 up 2:03, load average: 1.52, 1.38, 1.20", std::nullopt},
        {"load averages: 1.52 1.38", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // A line that does not fit gives no value and not zeros, since 0.0 is a valid load, as the
        // third case shows.
        EXPECT_EQ(KRCPUAverageReader::loadAveragesFromOutput(QString::fromLatin1(c.line)),
                  c.averages)
            << c.line;
    }
}

TEST(KRCPUAverageReaderTests, ReadsThisMachinesLoad) {
    KRCPUAverageReader reader(KRLoadAverage(KRHostSource(QStringLiteral("/"))));
    auto collector = std::make_shared<Collector>();
    reader.setDelegate(collector);
    reader.read();
    ASSERT_EQ(collector->results.size(), 1u);
    // The extra parentheses keep the comma in std::array<double, 3> from splitting the macro's
    // arguments.
    EXPECT_GE((collector->last<std::array<double, 3>>()[0]), 0.0);

    QTemporaryDir empty;
    KRCPUAverageReader missing(KRLoadAverage(KRHostSource(empty.path())));
    missing.setDelegate(collector);
    missing.read();
    // The empty directory has no load file, so this reader delivers nothing, and the shared
    // collector still holds the one result from before.
    EXPECT_EQ(collector->results.size(), 1u);
}

} // namespace
