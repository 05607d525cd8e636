/*
 * Gives the host readers small trees of Linux system files and checks that they answer in the
 * forms a Mac would use. A test either writes its files into a temporary root or reads a fixture
 * folder from the source tree, and hands the reader a host source with that root. The process
 * table and the desktop applications remember things between calls, so in their tests the order of
 * writes and calls is part of what is checked. The other readers are asked once for each state of
 * the files.
 */
#include "platform/host/KRBootDisk.h"
#include "platform/host/KRDesktopApplications.h"
#include "platform/host/KRHostStatistics.h"
#include "platform/host/KRLoadAverage.h"
#include "platform/host/KRMachineIdentity.h"
#include "platform/host/KROSRelease.h"
#include "platform/host/KRProcessTable.h"
#include "platform/host/KRSysctl.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString kLinuxHost = QStringLiteral(KELVARA_SOURCE_DIR "/tests/sensing/fixtures/linux-host");

// A temporary folder in place of the host's root directory. Paths are given without a leading
// slash, as in "proc/stat". The folder is deleted with the object, so a Tree must outlive the use
// of readers made from its source().
class Tree {
public:
    void write(const QString& path, const QByteArray& content) {
        const QString full = dir.path() + QLatin1Char('/') + path;
        // Opening a file for writing does not create its folders, so a path such as proc/10/stat
        // needs them made first.
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        // Truncating lets a test write the same path again to show a later state of the host.
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this
        // function.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    KRHostSource source() const { return KRHostSource(dir.path()); }
    QTemporaryDir dir;
};

TEST(KRHostStatisticsTests, TicksInTheFourKinds) {
    Tree tree;
    // user nice system idle iowait irq softirq steal guest guest_nice
    tree.write(QStringLiteral("proc/stat"), "cpu  10 2 30 400 5 6 7 8 9 9\n"
                                            "cpu0 1 0 3 40 0 0 0 0 0 0\n"
                                            "cpu2 2 1 4 50 1 1 1 1 0 0\n"
                                            "intr 12345\nbtime 1700000000\n");
    const KRHostStatistics statistics(tree.source());
    const auto host = statistics.hostLoad();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->user, 10u);
    EXPECT_EQ(host->nice, 2u);
    // Interrupts, soft interrupts and stolen time count as system: 30 + 6 + 7 + 8 = 51. The guest
    // columns are not added, since Linux already includes them in user and nice.
    EXPECT_EQ(host->system, 30u + 6 + 7 + 8);
    // Waiting for I/O counts as idle: 400 + 5.
    EXPECT_EQ(host->idle, 405u);

    const auto processors = statistics.processorLoad();
    ASSERT_TRUE(processors);
    // Two processor lines give three entries, because an entry's index is the processor's number.
    ASSERT_EQ(processors->size(), 3u); // cpu1 is offline: no line, zero counters
    EXPECT_EQ((*processors)[1].idle, 0u);
    // The same sums for one processor: 4 + 1 + 1 + 1 = 7 for system and 50 + 1 = 51 for idle.
    EXPECT_EQ((*processors)[2].system, 7u);
    EXPECT_EQ((*processors)[2].idle, 51u);

    // Without proc/stat there is no value at all, which a caller can tell from a host whose
    // counters are zero.
    QTemporaryDir empty;
    EXPECT_FALSE(KRHostStatistics(KRHostSource(empty.path())).hostLoad());
    EXPECT_FALSE(KRHostStatistics(KRHostSource(empty.path())).processorLoad());
}

TEST(KRSysctlTests, ValuesInSysctlEncodings) {
    const KRSysctl sysctl{KRHostSource(kLinuxHost)};
    // The string's closing NUL is part of the value: 14 characters and one more byte. The length
    // is passed because QByteArray would otherwise stop before the NUL.
    EXPECT_EQ(sysctl.value(QStringLiteral("hw.model")), QByteArray("MacBookPro16,1\0", 15));
    // Callers read these values into fixed types, so the width matters as much as the number: 4
    // bytes for an int, 8 for a 64-bit size or frequency, 16 for a timeval with 64-bit seconds.
    // Only the widths are checked, as the numbers belong to the fixture.
    const std::pair<const char*, int> sizes[] = {
        {"hw.ncpu", 4},        {"hw.physicalcpu", 4},  {"hw.packages", 4},    {"hw.memsize", 8},
        {"hw.l2cachesize", 8}, {"hw.cpufrequency", 8}, {"kern.boottime", 16}, {"hw.byteorder", 4},
    };
    for (const auto& [name, size] : sizes) {
        const auto value = sysctl.value(QString::fromLatin1(name));
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(value->size(), size) << name;
    }
    EXPECT_FALSE(sysctl.value(QStringLiteral("kern.nothing")));

    // The simulated Mac names its own model and processor.
    KRMachineIdentity identity;
    identity.modelId = QStringLiteral("Mac14,2");
    identity.cpuBrand = QStringLiteral("Apple M2");
    // Same host folder as above, so a different answer can only come from the identity, which goes
    // before the host's files.
    const KRSysctl simulated{
        KRHostSource(kLinuxHost, std::make_shared<const KRMachineIdentity>(identity))};
    EXPECT_EQ(simulated.value(QStringLiteral("hw.model")), QByteArray("Mac14,2\0", 8));
    EXPECT_EQ(simulated.value(QStringLiteral("machdep.cpu.brand_string")),
              QByteArray("Apple M2\0", 9));
}

TEST(KRMachineIdentityTests, ReadsTheProfilesIdentitySection) {
    const QByteArray profile = R"({"identity": {
        "model": "MacBookPro18,2", "machine_name": "MacBook Pro", "cpu_brand": "Apple M1 Max",
        "cores": [{"id": 0, "name": "cpu0", "type": "E"}, {"id": 2, "name": "cpu2", "type": "P"}],
        "graphics": [{"model": "Apple M1 Max", "vendor": "sppci_vendor_Apple", "cores": 32}],
        "battery": {"cycle_count": 10, "max_capacity": 5000, "raw_max_capacity": 5100,
                    "design_capacity": 6000},
        "disk": {"name": "APPLE SSD Media", "model": "APPLE SSD", "size": 1000, "removable": false}
    }})";
    const auto identity = KRMachineIdentity::fromProfile(QJsonDocument::fromJson(profile).object());
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->modelId, QStringLiteral("MacBookPro18,2"));
    ASSERT_EQ(identity->cores.size(), 2u);
    // The second core has id 2, not 1: the id is taken from the profile and does not follow from
    // the position in the list.
    EXPECT_EQ(identity->cores[1].id, 2u);
    EXPECT_EQ(identity->cores[1].clusterType, QStringLiteral("P"));
    ASSERT_EQ(identity->graphics.size(), 1u);
    EXPECT_EQ(identity->graphics[0].cores, 32);
    ASSERT_TRUE(identity->battery && identity->disk);
    EXPECT_EQ(identity->battery->rawMaxCapacity, 5100);
    EXPECT_EQ(identity->disk->size, 1000);
    // A profile without an identity section gives no identity, rather than one with empty fields.
    EXPECT_FALSE(KRMachineIdentity::fromProfile(QJsonObject()));
}

TEST(KRProcessTableTests, RecentShareSinceTheListingBefore) {
    Tree tree;
    // The stat file counts processor time and start time in clock ticks, so seconds are multiplied
    // by the running system's rate.
    const long hz = ::sysconf(_SC_CLK_TCK);
    // Writes a stat line in the kernel's field order: the processor time goes into user time,
    // field 14, and the start into field 22. System time stays 0, so the given time is the whole
    // use.
    const auto stat = [&](int pid, const char* name, long long cpu, long long start) {
        tree.write(QStringLiteral("proc/%1/stat").arg(pid),
                   QStringLiteral("%1 (%2) S 1 1 1 0 -1 0 0 0 0 0 %3 0 0 0 20 0 1 0 %4 0 0\n")
                       .arg(pid)
                       .arg(QLatin1String(name))
                       .arg(cpu)
                       .arg(start)
                       .toUtf8());
    };
    // Both started at 100 s; at 200 s the first used 50 s, the second 10 s.
    tree.write(QStringLiteral("proc/uptime"), "200.00 100.00\n");
    // With no listing before, the share is taken over the process's life: 50 s of 100 s is 50.0,
    // and 10 s of 100 s is 10.0.
    stat(10, "busy once", 50 * hz, 100 * hz);
    // The name holds a space and parentheses of its own, so it ends at the last closing
    // parenthesis of the line and cannot be split at spaces.
    stat(20, "my (odd) app", 10 * hz, 100 * hz);
    // The proc folder also has entries that are not numbers; this one must not become a row.
    tree.write(QStringLiteral("proc/self/stat"), "not a process folder");
    KRProcessTable table(tree.source());
    EXPECT_EQ(table.listing(), "  PID  %CPU COMM\n"
                               "   10  50.0 busy once\n"
                               "   20  10.0 my (odd) app\n");

    // Ten seconds later the first is idle and the second used 5 s: recent use counts.
    tree.write(QStringLiteral("proc/uptime"), "210.00 100.00\n");
    // 15 s used now less 10 s at the first listing is 5 s, over the 10 s between the listings:
    // 50.0. Over its whole life it would be only about 14.
    stat(20, "my (odd) app", 15 * hz, 100 * hz);
    // Arguments are separated by NUL bytes, hence the explicit length. The name comes from the
    // first one without its folder, because the kernel cuts the name in stat to 15 characters.
    tree.write(QStringLiteral("proc/30/cmdline"),
               QByteArray("/usr/bin/a-very-long-program-name\0--flag\0", 42));
    // Started at 205 s, after the first listing, so its 1 s counts over the 5 s it has lived:
    // 20.0.
    stat(30, "a-very-long-pro", 1 * hz, 205 * hz);
    // Rows are ordered by share, not by process number, so the busiest process of the first
    // listing is now last.
    EXPECT_EQ(table.listing(), "  PID  %CPU COMM\n"
                               "   20  50.0 my (odd) app\n"
                               "   30  20.0 a-very-long-program-name\n"
                               "   10   0.0 busy once\n");

    // No heading either: an empty text means that the processes could not be read.
    QTemporaryDir empty;
    EXPECT_TRUE(KRProcessTable(KRHostSource(empty.path())).listing().isEmpty());
}

const QString kApplications = QStringLiteral(KELVARA_SOURCE_DIR "/tests/fixtures/applications");

// An environment as /proc/<pid>/environ holds it: each variable ends in a NUL byte.
QByteArray environment(std::initializer_list<const char*> variables) {
    QByteArray text;
    for (const char* variable : variables) {
        text.append(variable).append('\0');
    }
    return text;
}

TEST(KRDesktopApplicationsTests, DesktopIdFromTheProcessesUnit) {
    // A unit is named "app-", perhaps a launcher and a hyphen, the desktop id, then a number or an
    // "@" part. Hyphens inside the id are written \x2d, so the name must be split before it is
    // decoded: app-firefox\x2desr-7.scope loses "app-" and "-7.scope", and firefox\x2desr becomes
    // firefox-esr. Decoded first, "firefox" would look like the launcher. The id later names a
    // file, so one that decodes to contain a slash or consists of ".." gives none.
    const struct {
        const char* cgroup;
        const char* id; // nullptr: none
    } cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-gnome-org.gnome.TextEditor-4242.scope\n",
         "org.gnome.TextEditor"},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-firefox\\x2desr-7.scope",
         "firefox-esr"},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-org.kde.konsole@a1b2c3.service",
         "org.kde.konsole"},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-thunar.service",
         "thunar"},
        // cgroup v1 beside v2: any hierarchy that names the unit.
        {"12:cpuset:/\n1:name=systemd:/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-kde-kde\\x2dkonsole-99.scope\n0::/",
         "kde-konsole"},
        // A shell in a terminal tab runs in a scope of its own, under the terminal's slice.
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-org.gnome.Terminal.slice/vte-spawn-0f1e.scope",
         nullptr},
        {"0::/user.slice/user-1000.slice/session-2.scope", nullptr},
        {"0::/init.scope", nullptr},
        {"0::/system.slice/cron.service", nullptr},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-1234.scope", nullptr},
        // Never a way out of the applications folder.
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-..-1.scope",
         nullptr},
        {"0::/a/app-gnome-a\\x2d..\\x2d..\\x2detc-1.scope", nullptr},
        {"0::/a/app-gnome-a\\x2fb-1.scope", nullptr},
        {"garbage", nullptr},
    };
    for (const auto& entry : cases) {
        // A null and an empty QString compare equal, so either passes where no id is expected.
        EXPECT_EQ(KRDesktopApplications::desktopIdFromCgroup(entry.cgroup),
                  entry.id ? QString::fromLatin1(entry.id) : QString())
            << entry.cgroup;
    }
}

TEST(KRDesktopApplicationsTests, DesktopIdTheLauncherGaveThisProcess) {
    const QByteArray launched = environment(
        {"HOME=/home/u",
         "GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.gnome.TextEditor.desktop",
         "GIO_LAUNCHED_DESKTOP_FILE_PID=312"});
    // The id is the file's name without its folder and the .desktop ending, and it is accepted
    // only if the recorded process number is the one asked about.
    EXPECT_EQ(KRDesktopApplications::desktopIdFromEnvironment(launched, 312),
              QStringLiteral("org.gnome.TextEditor"));
    // A child inherits the variables but is not the application.
    EXPECT_TRUE(KRDesktopApplications::desktopIdFromEnvironment(launched, 313).isNull());
    // Without the process number nothing tells the application from a child that inherited the
    // variable, so there is no id.
    const QByteArray noPid = environment({"GIO_LAUNCHED_DESKTOP_FILE=/x/y.desktop"});
    EXPECT_TRUE(KRDesktopApplications::desktopIdFromEnvironment(noPid, 312).isNull());
    // The number matches here; the path is refused because it does not end in .desktop.
    const QByteArray notAnEntry =
        environment({"GIO_LAUNCHED_DESKTOP_FILE=/etc/passwd", "GIO_LAUNCHED_DESKTOP_FILE_PID=312"});
    EXPECT_TRUE(KRDesktopApplications::desktopIdFromEnvironment(notAnEntry, 312).isNull());
}

TEST(KRDesktopApplicationsTests, NameForTheLocale) {
    const QHash<QString, QString> entry = {{"Name", "Text Editor"},
                                           {"Name[de]", "Texteditor"},
                                           {"Name[pt_BR]", "Editor de Texto"},
                                           {"Name[sr@latin]", "Uredjivac"},
                                           {"Name[sr]", "Уређивач"},
                                           {"Name[fr]", ""}};
    // The encoding is dropped, then the more exact keys are tried before the bare language:
    // de_DE.UTF-8 ends at Name[de], and sr_RS@latin takes Name[sr@latin] before Name[sr]. pt_PT
    // does not borrow the text of pt_BR. An empty translation, as for fr, counts as missing and
    // falls back to the plain Name.
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {
        {"de_DE.UTF-8", "Texteditor"}, {"de", "Texteditor"},         {"pt_BR", "Editor de Texto"},
        {"pt_PT", "Text Editor"},      {"sr_RS@latin", "Uredjivac"}, {"sr_RS", "Уређивач"},
        {"fr_FR", "Text Editor"},      {"C", "Text Editor"},         {"", "Text Editor"},
    };
    for (const auto& locale : cases) {
        EXPECT_EQ(KRDesktopApplications::localizedValue(entry, QStringLiteral("Name"),
                                                        QString::fromUtf8(locale.locale)),
                  QString::fromUtf8(locale.name))
            << locale.locale;
    }
}

TEST(KRDesktopApplicationsTests, ApplicationsOfProcessesFromTheirEntries) {
    Tree tree;
    const auto scope = [&](int pid, const QByteArray& unit) {
        tree.write(QStringLiteral("proc/%1/cgroup").arg(pid),
                   "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + unit + "\n");
    };
    scope(100, "app-gnome-org.gnome.TextEditor-100.scope");
    // The unit names no application, so the answer for 200 has to come from the environment
    // written next.
    scope(200, "app-gnome-org.gnome.Terminal.slice/vte-spawn-1.scope");
    tree.write(QStringLiteral("proc/200/environ"),
               environment({"GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/firefox-esr.desktop",
                            "GIO_LAUNCHED_DESKTOP_FILE_PID=200"}));
    scope(300, "app-kde-kde\\x2dkonsole-300.scope");
    scope(400, "app-gnome-org.example.Removed-400.scope");
    scope(500, "app-gnome-org.example.Website-500.scope");
    scope(600, "app-gnome-org.example.Missing-600.scope");
    tree.write(QStringLiteral("proc/700/cgroup"),
               "0::/user.slice/user-1000.slice/session-2.scope\n");
    // The order of the folders matters: an entry in the home folder goes before one with the same
    // id in the system folder, and can hide it.
    KRDesktopApplications applications(
        tree.source(), {kApplications + QStringLiteral("/home"), kApplications + "/system"},
        QStringLiteral("de_DE.UTF-8"));

    // The answers stand at the places of the processes asked for, with an empty one where no
    // application was found. 800 has no files at all, like a process that ended in the meantime.
    const auto found =
        applications.applicationsOfProcesses({100, 200, 300, 400, 500, 600, 700, 800});
    ASSERT_EQ(found.size(), 8u);
    ASSERT_TRUE(found[0]);
    EXPECT_EQ(found[0]->desktopId, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(found[0]->name, QStringLiteral("Texteditor"));
    EXPECT_EQ(found[0]->iconName, QStringLiteral("org.gnome.TextEditor"));
    ASSERT_TRUE(found[1]);
    EXPECT_EQ(found[1]->name, QStringLiteral("Firefox ESR"));
    EXPECT_EQ(found[1]->iconName,
              QStringLiteral("/opt/firefox-esr/browser/chrome/icons/default/default128.png"));
    ASSERT_TRUE(found[2]);
    EXPECT_EQ(found[2]->name, QStringLiteral("Konsole"));
    // Hidden in the user's folder, a link rather than an application, no entry, no unit, gone.
    for (std::size_t i = 3; i < found.size(); ++i) {
        EXPECT_FALSE(found[i]) << i;
    }

    // A process's application is remembered while it is asked for, and read again after.
    scope(100, "app-gnome-kde\\x2dkonsole-100.scope");
    EXPECT_EQ(applications.applicationsOfProcesses({100})[0]->name, QStringLiteral("Texteditor"));
    // Asking without 100 drops what was remembered about it, so the call after this reads the new
    // unit. Remembered processes therefore last only as long as each call names them again.
    applications.applicationsOfProcesses({});
    EXPECT_EQ(applications.applicationsOfProcesses({100})[0]->name, QStringLiteral("Konsole"));
}

TEST(KRLoadAverageTests, UptimeLineInTheCommandsForm) {
    Tree tree;
    tree.write(QStringLiteral("proc/loadavg"), "0.52 0.58 0.59 2/389 12345\n");
    tree.write(QStringLiteral("proc/uptime"), "266700.51 100.00\n"); // 3 days, 2:05
    const QDateTime now(QDate(2026, 1, 2), QTime(10, 14));
    // 266700 s is 3 days (259200 s) and 7500 s, which is 2:05. The hour is padded to two places,
    // hence the two spaces before it.
    EXPECT_EQ(KRLoadAverage(tree.source()).uptimeLine(now),
              QByteArray("10:14  up 3 days,  2:05, load averages: 0.52 0.58 0.59\n"));
    tree.write(QStringLiteral("proc/loadavg"), "garbage\n");
    // The uptime file is still good, but the line is given whole or not at all.
    EXPECT_FALSE(KRLoadAverage(tree.source()).uptimeLine(now));
}

TEST(KRBootDiskTests, WholeDiskOfTheRootPartition) {
    const KRBootDisk disks{KRHostSource(kLinuxHost)};
    EXPECT_EQ(disks.rootVolumeDevice(), QStringLiteral("nvme0n1p2"));
    const auto disk = disks.describe(QStringLiteral("nvme0n1p2"));
    ASSERT_TRUE(disk);
    // The name given is a partition; the description is that of the disk holding it, so nvme0n1p2
    // becomes nvme0n1.
    EXPECT_EQ(disk->mediaName, QStringLiteral("nvme0n1"));
    EXPECT_FALSE(disk->removable);

    // A root on a file system without a block device (a container's overlay) has no disk.
    Tree tree;
    // Major device number 0, as in 0:31, is what Linux uses for mounts that have no block device.
    tree.write(QStringLiteral("proc/self/mountinfo"), "1 0 0:31 / / rw - overlay overlay rw\n");
    EXPECT_FALSE(KRBootDisk(tree.source()).rootVolumeDevice());
}

TEST(KROSReleaseTests, FieldsUnquotedAndTheFileThatSpeaks) {
    // Spaces around a line and one pair of single or double quotes are removed, and a backslash
    // inside double quotes keeps the character after it. A line with an unclosed quote or with
    // text after the closing one is dropped whole.
    const auto fields = KROSRelease::parse("# comment\n"
                                           "NAME=\"Debian GNU/Linux\"\n"
                                           "  VERSION_ID='12'  \n"
                                           "ID=debian\n"
                                           "PRETTY_NAME=\"A \\\"quoted\\\" \\\\ name\"\n"
                                           "BROKEN=\"open quote\n"
                                           "TRAILING=\"x\" y\n"
                                           "not an assignment\n"
                                           "EMPTY=\n");
    EXPECT_EQ(fields.value("NAME"), QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(fields.value("VERSION_ID"), QStringLiteral("12"));
    EXPECT_EQ(fields.value("ID"), QStringLiteral("debian"));
    EXPECT_EQ(fields.value("PRETTY_NAME"), QStringLiteral("A \"quoted\" \\ name"));
    EXPECT_FALSE(fields.contains("BROKEN"));
    EXPECT_FALSE(fields.contains("TRAILING"));
    // NAME, VERSION_ID, ID, PRETTY_NAME and EMPTY: an assignment without a value still counts as a
    // field.
    EXPECT_EQ(fields.size(), 5);

    // /etc/os-release first, /usr/lib/os-release where it is missing, "Linux" without either.
    Tree tree;
    EXPECT_EQ(KROSRelease(tree.source()).identification().name, QStringLiteral("Linux"));
    EXPECT_EQ(KROSRelease(tree.source()).identification().prettyName, QStringLiteral("Linux"));
    tree.write(QStringLiteral("usr/lib/os-release"), "NAME=Lib\nPRETTY_NAME=\"Lib 1\"\n");
    EXPECT_EQ(KROSRelease(tree.source()).identification().prettyName, QStringLiteral("Lib 1"));
    // From here both files exist and only the first is read. It has no PRETTY_NAME, so the answer
    // is the default "Linux", not "Lib 1" from the other file: the two are never merged.
    tree.write(QStringLiteral("etc/os-release"), "NAME=Etc\n");
    const auto etc = KROSRelease(tree.source()).identification();
    EXPECT_EQ(etc.name, QStringLiteral("Etc"));
    EXPECT_EQ(etc.prettyName, QStringLiteral("Linux"));
}

} // namespace
