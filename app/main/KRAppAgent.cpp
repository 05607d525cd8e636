/*
 * Keeps the job that starts an application at login in step with a setting. A request either
 * removes the job or submits one for the bundle's executable, after checking that a matching job
 * is not there already. Each outcome of a request goes to the completion before the call returns,
 * and a failed submission is also logged as an analytics event. The same matching check answers
 * whether the helper's job is valid.
 */
#include "app/main/KRAppAgent.h"

#include "app/shell/KRAnalyticsHelper.h"
#include "core/data/KRFileManagerExtension.h"
#include "platform/foundation/KRBundle.h"
#include "platform/launchd/KRLaunchAgentDomain.h"

#include <cstdio>

namespace {

// No code of the system's own: the message says what failed.
constexpr long kLaunchAgentErrorCode = 100;

} // namespace

// The program is compared as an exact string, so a job with the right label that points at another
// copy of the application counts as not loaded. The empty check keeps a bundle without an
// executable from matching a job that has no program either.
bool KRAppAgent::isJobLoaded(const KRLaunchAgentDomain& domain, const QString& jobName,
                             const QString& program) {
    const auto job = domain.jobWithLabel(jobName);
    return job && !job->hidden && job->runAtLoad && !program.isEmpty() && job->program == program;
}

void KRAppAgent::configAppAgent(const QString& appPath, const QString& jobName, bool openAtLogin,
                                bool shouldRemoveJob, const Completion& completion) {
    configAppAgent(KRLaunchAgentDomain(), appPath, jobName, openAtLogin, shouldRemoveJob,
                   completion);
}

void KRAppAgent::configAppAgent(const KRLaunchAgentDomain& domain, const QString& appPath,
                                const QString& jobName, bool openAtLogin, bool shouldRemoveJob,
                                const Completion& completion) {
    // Calling an empty std::function throws, so the check lets callers pass no completion.
    const auto finish = [&completion](bool success, const std::optional<KRError>& error) {
        if (completion) {
            completion(success, error);
        }
    };
    if (!openAtLogin) {
        QString error;
        if (shouldRemoveJob && !domain.removeJob(jobName, &error)) {
            finish(false, KRError::errorWithCode(kLaunchAgentErrorCode, error));
            return;
        }
        finish(true, std::nullopt);
        return;
    }
    for (const KRLaunchJob& job : domain.jobs()) {
        if (job.label.contains(QLatin1String("caldrix"))) {
            std::fprintf(stderr, "Job: %s - Program: %s\n", qPrintable(job.label),
                         qPrintable(job.program));
        }
    }
    const KRBundle bundle(appPath);
    const QString program = bundle.executablePath();
    if (isJobLoaded(domain, jobName, program)) {
        finish(true, std::nullopt);
        return;
    }
    QString error;
    bool added = false;
    if (!bundle.isValid() || program.isEmpty()) {
        error = QStringLiteral("there is no application at %1").arg(appPath);
    } else {
        KRLaunchJob job;
        job.label = jobName;
        job.displayName = bundle.infoDictionary().value(QStringLiteral("CFBundleName")).toString();
        job.program = program;
        // By launchd's convention the first argument is the program itself.
        job.programArguments = {program};
        // isJobLoaded demands this flag; were it false, the next call would not recognise the job
        // and would submit it again.
        job.runAtLoad = true;
        added = domain.submitJob(job, &error);
    }
    if (!added) {
        const KRError failure = KRError::errorWithCode(kLaunchAgentErrorCode, error);
        KRAnalyticsHelper::logEvent(kLaunchAgentFailedEvent,
                                    {{QStringLiteral("value"), failure.localizedDescription()}});
        finish(false, failure);
        return;
    }
    finish(true, std::nullopt);
}

void KRAppAgent::removeHelperAgent() {
    KRLaunchAgentDomain().removeJob(kHelperAgentLabel);
}

// The job is compared with the helper's present path, so one left behind for a helper elsewhere is
// not valid.
bool KRAppAgent::isHelperAgentJobValid() {
    return isJobLoaded(KRLaunchAgentDomain(), kHelperAgentLabel,
                       KRBundle(KRFileManagerExtension::helperAppPath()).executablePath());
}
