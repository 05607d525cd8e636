#pragma once

#include "platform/iokit/KRFanState.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

// The simulated machine's fan state in a file under $XDG_RUNTIME_DIR, changed only under an
// exclusive lock on the file, so every process of the user sees one fan state. The file must be
// a regular file of the user in a folder of the user's own: a link, a FIFO, a directory or a
// foreign file in its place is refused, never followed or written through. Without a usable
// file the state lives in this object alone.
class KRFanStateFile {
public:
    // change gets the stored state (empty fans when there is none yet or it was damaged) and
    // may alter it; what it leaves is stored.
    using Change = std::function<void(KRFanState&)>;

    explicit KRFanStateFile(std::string path);

    // Locks, reads, changes, writes and unlocks the file; the state as stored. Nothing (and
    // why) when the file cannot be used; nothing is changed then.
    std::optional<KRFanState> updateShared(const Change& change, std::string& problem);
    // The same, but without a usable file (or without a path) the change goes to this object's
    // own state; problem (when given) says why the file was not used.
    KRFanState update(const Change& change, std::string* problem = nullptr);

    const std::string& path() const { return path_; }

    // "<runtime folder>/kelvara/smc-<profile>.json"; with raised privileges the real user's
    // runtime folder, never one named by the environment. Empty (and why) when there is no
    // runtime folder as the XDG rules have it: an absolute path to a folder owned by the user
    // with mode 0700.
    static std::string defaultPath(const std::string& profileName, std::string* problem = nullptr);

private:
    bool updateFile(const Change& change, KRFanState& result, std::string& problem);

    std::string path_;
    std::mutex mutex_;
    KRFanState memory_;
};
