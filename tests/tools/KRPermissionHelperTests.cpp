/*
 * Checks when the SMC tool counts as granted, how a request for the permission installs it, and
 * what the runner returns for a step run as root. The permission tests put real files with real
 * owners and modes at the installed path, so they skip where that is impossible. For a request, a
 * FakeRunner is made the current runner before request() is called; it records the command, may
 * create the tool, and the helper's answer comes back on the main queue. The current runner is
 * shared by the whole process, so the tests that set one end by setting it to null.
 */
#include "core/data/KRFileManagerExtension.h"
#include "core/sensing/KRPermissionHelper.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/security/KRPrivilegedRunner.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <grp.h>
#include <memory>
#include <mutex>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Falls back to 0 when the system has no group of that name, so files can still be made, with
// group 0 in its place.
gid_t adminGroup() {
    const group* found = ::getgrnam(KRPermissionHelper::GroupName.toLocal8Bit().constData());
    return found ? found->gr_gid : 0;
}

// Owner before mode: a change of owner clears the set-user-ID bit.
void makeFile(const QString& path, uid_t owner, gid_t group, mode_t mode) {
    QFile file(path);
    // A failed ASSERT leaves only this function, not the test that called it: the test is marked
    // as failed and carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::chown(native.constData(), owner, group), 0);
    // Unlike the mode given when a file is created, the one given to chmod is not cut down by the
    // umask, so the file gets exactly these bits.
    ASSERT_EQ(::chmod(native.constData(), mode), 0);
}

// Files of other owners can be made here, and their set-user-ID bits count.
bool canMakeTools(const QString& path) {
    // Takes the folder rather than the tool, which may not exist yet. On a nosuid mount the kernel
    // ignores set-user-ID bits whatever the file's mode says, so being root is not enough.
    struct statvfs info {};
    return ::geteuid() == 0 && ::statvfs(QFile::encodeName(path).constData(), &info) == 0 &&
           (info.f_flag & ST_NOSUID) == 0;
}

// Records the privileged command and stands in for it.
class FakeRunner : public KRPrivilegedRunner {
public:
    // The status and the installing are independent, so a step can fail and still leave a good
    // tool, or succeed and leave none.
    explicit FakeRunner(int status, bool installs) : status_(status), installs_(installs) {}

    int run(const QString& program, const QStringList& arguments) override {
        {
            // Lets run be called on another thread than the one that reads commands().
            std::lock_guard lock(mutex_);
            commands_.append(QStringList{program} + arguments);
        }
        if (installs_) {
            // The destination is the last argument of the install command. Mode 06555 is
            // set-user-ID and set-group-ID, with read and execute for everyone and write for no
            // one.
            makeFile(arguments.last(), 0, adminGroup(), 06555);
        }
        return status_;
    }

    QList<QStringList> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    int status_;
    bool installs_;
    mutable std::mutex mutex_;
    QList<QStringList> commands_;
};

// Asks for the permission and waits for the answer on the main queue.
bool request() {
    bool answered = false;
    bool granted = false;
    KRPermissionHelper::requestSMCPermissionWithCompletionHandler(
        [&](bool outcome, const std::optional<KRError>& error) {
            EXPECT_TRUE(KRMainQueue::isCurrent());
            // A refusal is an ordinary answer: even when the runner gives 126, the handler gets
            // false and no error.
            EXPECT_FALSE(error.has_value());
            granted = outcome;
            answered = true;
        });
    EXPECT_TRUE(krWaitUntil([&] { return answered; }));
    return granted;
}

} // namespace

TEST(KRPermissionHelper, GrantedOnlyForTheRequiredOwnerGroupAndMode) {
    const QString tool = KRFileManagerExtension::smcExePath();
    if (!canMakeTools(QFileInfo(tool).path())) {
        GTEST_SKIP() << "needs root and a test folder that honours set-user-ID bits";
    }
    EXPECT_FALSE(KRPermissionHelper::isSMCPermissionGranted());

    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool granted;
    };
    const gid_t admin = adminGroup();
    // A group that is certain to differ from the wanted one: 65533 steps in if that one is itself
    // 65534.
    const gid_t other = admin == 65534 ? 65533 : 65534;
    // After the granted first case, each row spoils the mode, the owner or the group alone. The
    // mode must match exactly: 06755 has every bit of 06555 and is refused for the owner's write
    // bit.
    const Case cases[] = {
        {0, admin, 06555, true},  {0, admin, 04555, false}, {0, admin, 02555, false},
        {0, admin, 06755, false}, {0, admin, 0555, false},  {65534, admin, 06555, false},
        {0, other, 06555, false},
    };
    for (const Case& c : cases) {
        QFile::remove(tool);
        makeFile(tool, c.owner, c.group, c.mode);
        EXPECT_EQ(KRPermissionHelper::isSMCPermissionGranted(), c.granted)
            << c.owner << " " << c.group << " " << std::oct << c.mode;
    }

    // A link to a granted tool is not the tool.
    const QString elsewhere = tool + ".real";
    QFile::rename(tool, elsewhere);
    // Made anew, because the file just moved here has the wrong group from the last case. The link
    // must lead to a tool that would pass if it stood at the path itself.
    makeFile(elsewhere, 0, admin, 06555);
    ASSERT_TRUE(QFile::link(elsewhere, tool));
    EXPECT_FALSE(KRPermissionHelper::isSMCPermissionGranted());
}

TEST(KRPermissionHelper, RequestInstallsTheBundlesToolInOnePrivilegedStep) {
    const QString tool = KRFileManagerExtension::smcExePath();
    if (!canMakeTools(QFileInfo(tool).path())) {
        GTEST_SKIP() << "needs root and a test folder that honours set-user-ID bits";
    }
    struct Case {
        int status;
        bool installs;
        // Yes needs both a status of 0 and a granted tool afterwards: {1, true} leaves a perfect
        // file and is still a no, and so is {0, false}.
        bool granted;
    };
    // Refused by the user (pkexec 126 or 127), a failing step, a step that left the tool
    // ungranted, and one that worked.
    const Case cases[] = {{126, false, false},
                          {127, false, false},
                          {1, true, false},
                          {0, false, false},
                          {0, true, true}};
    for (const Case& c : cases) {
        QFile::remove(tool);
        // A tool the user left there is replaced, never given the rights itself.
        makeFile(tool, 0, 0, 0755);
        const auto runner = std::make_shared<FakeRunner>(c.status, c.installs);
        KRPrivilegedRunner::setCurrent(runner);
        EXPECT_EQ(request(), c.granted) << c.status;
        ASSERT_EQ(runner->commands().size(), 1);
        // One install command copies the file and sets owner, group and mode, so a single
        // authorisation covers it all. With -T the last argument is taken as the file itself, not
        // as a folder to copy into.
        EXPECT_EQ(
            runner->commands().first(),
            QStringList({"/usr/bin/install", "-o", "root", "-g", KRPermissionHelper::GroupName,
                         "-m", "6555", "-T", KRFileManagerExtension::smcExeSrcPath(), tool}));
    }

    // Granted already: no authorisation is asked for.
    const auto runner = std::make_shared<FakeRunner>(1, false);
    // This runner would fail and install nothing, so a yes can come only from the tool that the
    // last case left in place.
    KRPrivilegedRunner::setCurrent(runner);
    EXPECT_TRUE(request());
    EXPECT_TRUE(runner->commands().isEmpty());
    KRPrivilegedRunner::setCurrent(nullptr);
}

TEST(KRPermissionHelper, AToolOnANosuidMountIsNotGrantedAndNotInstalled) {
    const QString tool = KRFileManagerExtension::smcExePath();
    const QByteArray folder = QFile::encodeName(QFileInfo(tool).path());
    if (!canMakeTools(QFileInfo(tool).path()) ||
        ::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID, nullptr) != 0) {
        GTEST_SKIP() << "needs root and a file system it may mount";
    }
    // Unmounts however the test is left. The pointer borrows the buffer of folder, which is
    // declared earlier and so is destroyed later.
    const std::unique_ptr<const char, void (*)(const char*)> mounted(
        folder.constData(), [](const char* path) { ::umount(path); });
    makeFile(tool, 0, adminGroup(), 06555);
    // Owner, group and mode are all as required; the mount alone makes the answer no.
    EXPECT_FALSE(KRPermissionHelper::isSMCPermissionGranted());
    // It would succeed if called, so the empty command list below shows that the helper gave up
    // before asking for any rights.
    const auto runner = std::make_shared<FakeRunner>(0, true);
    KRPrivilegedRunner::setCurrent(runner);
    EXPECT_FALSE(request());
    EXPECT_TRUE(runner->commands().isEmpty());
    KRPrivilegedRunner::setCurrent(nullptr);
}

TEST(KRPrivilegedRunner, RootRunsTheStepItselfAndGivesItsStatus) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a process running as root runs the step without pkexec";
    }
    KRPrivilegedRunner runner;
    EXPECT_EQ(runner.run("/bin/sh", {"-c", "exit 3"}), 3);
    EXPECT_EQ(runner.run("/bin/true", {}), 0);
    // A program that cannot be started gives -1, which no exit status from 0 to 255 can be
    // mistaken for.
    EXPECT_EQ(runner.run("/no/such/program", {}), -1);
}
