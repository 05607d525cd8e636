/*
 * Keeps launch jobs as desktop entries in one folder, one file per label. Every path comes from
 * entryPath, which yields an empty string for an unusable folder or label, and the methods treat
 * that as failure before touching the disk. Nothing is cached, so each call sees the folder as it
 * is. Failures come back as false or an empty optional, with the reason in error when the caller
 * passes one.
 */
#include "platform/launchd/KRLaunchAgentDomain.h"

#include "platform/foundation/KRDesktopEntry.h"
#include "platform/foundation/KRFileManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

namespace {

const QString kExtension = QStringLiteral(".desktop");
const QString kAutostartEnabledKey = QStringLiteral("X-GNOME-Autostart-enabled");

// Returns false so that callers can report and return in one statement. A null error drops the
// message.
bool fail(QString* error, const QString& message) {
    if (error) {
        *error = message;
    }
    return false;
}

} // namespace

QString KRLaunchAgentDomain::userAgentsFolder() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
}

KRLaunchAgentDomain::KRLaunchAgentDomain(QString folder) : folder_(std::move(folder)) {}

// A label becomes a file name, so a slash or a leading dot is refused. That keeps the path
// directly inside the folder.
bool KRLaunchAgentDomain::isValidLabel(const QString& label) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    return pattern.match(label).hasMatch();
}

QString KRLaunchAgentDomain::entryPath(const QString& label) const {
    if (folder_.isEmpty() || !isValidLabel(label)) {
        return QString();
    }
    return folder_ + QLatin1Char('/') + label + kExtension;
}

// Goes through jobWithLabel for each file, so entries with an unusable name, no readable content
// or no command line are left out without an error.
std::vector<KRLaunchJob> KRLaunchAgentDomain::jobs() const {
    std::vector<KRLaunchJob> found;
    if (folder_.isEmpty()) {
        return found;
    }
    const QStringList names =
        QDir(folder_).entryList({QLatin1Char('*') + kExtension}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // Cutting the extension gives the label back: "sync.desktop" is the job "sync".
        if (auto job = jobWithLabel(name.chopped(kExtension.size()))) {
            found.push_back(std::move(*job));
        }
    }
    return found;
}

std::optional<KRLaunchJob> KRLaunchAgentDomain::jobWithLabel(const QString& label,
                                                             QString* error) const {
    const QString path = entryPath(label);
    if (path.isEmpty()) {
        fail(error, QStringLiteral("\"%1\" is not a job label").arg(label));
        return std::nullopt;
    }
    if (!QFile::exists(path)) {
        fail(error, QStringLiteral("there is no job %1").arg(label));
        return std::nullopt;
    }
    // read gets error directly, so no message is added here.
    const auto entry = KRDesktopEntry::read(path, error);
    if (!entry) {
        return std::nullopt;
    }
    const auto arguments = KRDesktopEntry::splitExecLine(entry->value(QStringLiteral("Exec")));
    if (!arguments || arguments->isEmpty()) {
        fail(error, QStringLiteral("the entry of %1 has no command line").arg(label));
        return std::nullopt;
    }
    KRLaunchJob job;
    job.label = label;
    job.displayName = entry->value(QStringLiteral("Name"));
    job.program = arguments->first();
    // The program stays the first argument, the form submitJob expects, so a job read here can be
    // submitted again.
    job.programArguments = *arguments;
    // An entry without this key counts as enabled.
    job.runAtLoad = entry->boolValue(kAutostartEnabledKey, true);
    job.hidden = entry->boolValue(QStringLiteral("Hidden"));
    return job;
}

// Validates the label, the program and the command line before anything is written. The entry
// starts empty, so nothing is taken over from an earlier file of the same label.
bool KRLaunchAgentDomain::submitJob(const KRLaunchJob& job, QString* error) const {
    const QString path = entryPath(job.label);
    if (path.isEmpty()) {
        return fail(error, QStringLiteral("\"%1\" is not a job label").arg(job.label));
    }
    const QStringList arguments =
        job.programArguments.isEmpty() ? QStringList{job.program} : job.programArguments;
    // The emptiness test also covers a job with neither program nor arguments, whose list is then
    // one empty string.
    if (job.program.isEmpty() || arguments.first() != job.program) {
        return fail(error, QStringLiteral("the job %1 names no program").arg(job.label));
    }
    const auto exec = KRDesktopEntry::execLine(arguments);
    if (!exec) {
        return fail(error,
                    QStringLiteral("%1 cannot be named in a desktop entry").arg(job.program));
    }
    KRDesktopEntry entry;
    entry.setValue(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.setValue(QStringLiteral("Name"), job.displayName.isEmpty() ? job.label : job.displayName);
    entry.setValue(QStringLiteral("Exec"), *exec);
    entry.setValue(QStringLiteral("Terminal"), QStringLiteral("false"));
    entry.setValue(QStringLiteral("NoDisplay"), QStringLiteral("true"));
    // Written for both values, because jobWithLabel reads a missing key as true.
    entry.setValue(kAutostartEnabledKey,
                   job.runAtLoad ? QStringLiteral("true") : QStringLiteral("false"));
    return entry.write(path, error);
}

bool KRLaunchAgentDomain::removeJob(const QString& label, QString* error) const {
    const QString path = entryPath(label);
    if (path.isEmpty()) {
        return fail(error, QStringLiteral("\"%1\" is not a job label").arg(label));
    }
    // Checked first, so that a job that does not exist gets a different message from a file that
    // cannot be removed.
    if (!KRFileManager::itemExists(path)) {
        return fail(error, QStringLiteral("there is no job %1").arg(label));
    }
    if (!QFile::remove(path)) {
        return fail(error, QStringLiteral("cannot remove %1").arg(path));
    }
    return true;
}
