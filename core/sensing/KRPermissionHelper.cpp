#include "core/sensing/KRPermissionHelper.h"

#include "core/data/KRFileManagerExtension.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRSerialQueue.h"
#include "platform/security/KRPrivilegedRunner.h"

#include <QtCore/QFileInfo>

#include <atomic>
#include <cstdio>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

const QString InstallProgram = QStringLiteral("/usr/bin/install");

QString userName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return QString();
    }
    return QString::fromLocal8Bit(found->pw_name);
}

QString groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return QString();
    }
    return QString::fromLocal8Bit(found->gr_name);
}

// A tool on a file system mounted nosuid passes every ownership test and still runs with the
// user's rights alone, so every fan write would fail; said once per process.
bool isOnNosuidMount(const QByteArray& path) {
    struct statvfs info {};
    if (::statvfs(path.constData(), &info) != 0 || (info.f_flag & ST_NOSUID) == 0) {
        return false;
    }
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        std::fprintf(stderr,
                     "Kelvara: %s is on a file system mounted nosuid; the SMC tool cannot run "
                     "with raised rights there, so fan control stays off\n",
                     path.constData());
    }
    return true;
}

} // namespace

bool KRPermissionHelper::isSMCPermissionGranted() {
    return isSMCPermissionGranted(KRFileManagerExtension::smcExePath());
}

bool KRPermissionHelper::isSMCPermissionGranted(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // A link is not the tool, whatever it points at.
    if (::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_mode & 07777) != RequiredMode || userName(info.st_uid) != OwnerName ||
        groupName(info.st_gid) != GroupName) {
        return false;
    }
    return !isOnNosuidMount(native);
}

void KRPermissionHelper::requestSMCPermissionWithCompletionHandler(Completion completion) {
    // The queue is handed on to the main queue with the outcome, so it is destroyed there, once
    // its one block has ended, and never by its own thread.
    auto holder = std::make_shared<std::shared_ptr<KRSerialQueue>>(
        std::make_shared<KRSerialQueue>("Request Privilege"));
    const std::shared_ptr<KRSerialQueue> queue = *holder;
    queue->async([holder, completion = std::move(completion)] {
        const QString destination = KRFileManagerExtension::smcExePath();
        bool granted = isSMCPermissionGranted(destination);
        if (!granted && !destination.isEmpty() &&
            !isOnNosuidMount(QFile::encodeName(QFileInfo(destination).path()))) {
            // One step from the bundle's own copy: install replaces whatever is at the
            // destination (a link included) by a new file, and sets the owner before the mode,
            // since a change of owner clears the set-user-ID bit.
            const int status = KRPrivilegedRunner::current()->run(
                InstallProgram,
                {QStringLiteral("-o"), OwnerName, QStringLiteral("-g"), GroupName,
                 QStringLiteral("-m"), QString::number(RequiredMode, 8), QStringLiteral("-T"),
                 KRFileManagerExtension::smcExeSrcPath(), destination});
            granted = status == 0 && isSMCPermissionGranted(destination);
        }
        KRMainQueue::async([queue = std::move(*holder), completion, granted] {
            if (completion) {
                completion(granted, std::nullopt);
            }
        });
    });
}
