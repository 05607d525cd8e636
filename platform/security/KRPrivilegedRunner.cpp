#include "platform/security/KRPrivilegedRunner.h"

#include "platform/foundation/KRTask.h"
#include "platform/process/KRSharedStateReset.h"

#include <chrono>
#include <mutex>
#include <unistd.h>

namespace {

// Long enough for a person to read the prompt and type a password.
constexpr std::chrono::minutes TimeLimit{5};

std::mutex runnerMutex;
std::shared_ptr<KRPrivilegedRunner> standIn;

} // namespace

int KRPrivilegedRunner::run(const QString& program, const QStringList& arguments) {
    KRTask task = ::geteuid() == 0 ? KRTask(program, arguments)
                                   : KRTask(PkexecPath, QStringList{program} + arguments);
    task.setTimeLimit(TimeLimit);
    const KRTaskResult result = task.run();
    return result.launched && !result.timedOut ? result.exitStatus : -1;
}

std::shared_ptr<KRPrivilegedRunner> KRPrivilegedRunner::current() {
    std::lock_guard lock(runnerMutex);
    if (standIn) {
        return standIn;
    }
    static const auto system = std::make_shared<KRPrivilegedRunner>();
    return system;
}

void KRPrivilegedRunner::setCurrent(std::shared_ptr<KRPrivilegedRunner> runner) {
    std::lock_guard lock(runnerMutex);
    if (!standIn && runner) {
        KRSharedStateReset::add([] { setCurrent(nullptr); });
    }
    standIn = std::move(runner);
}
