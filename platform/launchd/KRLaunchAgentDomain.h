#pragma once

#include "platform/launchd/KRLaunchJob.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

// The launch agents of the current user: XDG autostart entries in $XDG_CONFIG_HOME/autostart,
// which the desktop session starts at login. An entry belongs to this user alone, so adding
// one needs no administrator's rights, and nothing here runs in another user's session.
class KRLaunchAgentDomain {
public:
    // The user's autostart folder; null when there is no configuration folder.
    static QString userAgentsFolder();

    explicit KRLaunchAgentDomain(QString folder = userAgentsFolder());

    const QString& folder() const { return folder_; }
    // Labels name files: letters, digits, ".", "_" and "-", not starting with ".".
    static bool isValidLabel(const QString& label);
    // Null for an invalid label.
    QString entryPath(const QString& label) const;

    // Every entry that parses, in the order of their labels.
    std::vector<KRLaunchJob> jobs() const;
    // The job of that label; none when its entry is missing or does not parse (the reason in
    // error).
    std::optional<KRLaunchJob> jobWithLabel(const QString& label, QString* error = nullptr) const;

    // Writes the job's entry, replacing one of the same label; false with the reason.
    bool submitJob(const KRLaunchJob& job, QString* error = nullptr) const;
    // Removes the job's entry; false with the reason, also when there is none.
    bool removeJob(const QString& label, QString* error = nullptr) const;

private:
    QString folder_;
};
