#pragma once

#include "core/data/KRError.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class KRLaunchAgentDomain;

// The helper's launch agent: a job of the current user's launch-agent domain that starts the
// installed helper at login.
class KRAppAgent {
public:
    static inline const QString kHelperAgentLabel =
        QStringLiteral("com.quellar.caldrix.helper.agent");
    static inline const QString kLaunchAgentFailedEvent =
        QStringLiteral("[Flow] Launch Agent Failed");

    using Completion = std::function<void(bool success, const std::optional<KRError>& error)>;

    // With open-at-login on, adds the job that runs the executable of the bundle at appPath,
    // unless a job of that label is loaded already; with it off, removes the job when asked to
    // and otherwise leaves it. The completion runs exactly once, before this returns.
    static void configAppAgent(const QString& appPath, const QString& jobName, bool openAtLogin,
                               bool shouldRemoveJob, const Completion& completion);
    static void configAppAgent(const KRLaunchAgentDomain& domain, const QString& appPath,
                               const QString& jobName, bool openAtLogin, bool shouldRemoveJob,
                               const Completion& completion);

    // Removes the helper's job; any error is ignored.
    static void removeHelperAgent();
    // Whether the helper's job is loaded for the installed helper.
    static bool isHelperAgentJobValid();

    // Loaded: the job's entry exists, parses, is not hidden and runs this program.
    static bool isJobLoaded(const KRLaunchAgentDomain& domain, const QString& jobName,
                            const QString& program);
};
