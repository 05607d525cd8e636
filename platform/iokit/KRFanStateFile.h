#pragma once

#include "platform/iokit/KRFanState.h"

#include <functional>
#include <mutex>
#include <string>

// The simulated machine's fan state in a file under $XDG_RUNTIME_DIR, changed only under an
// exclusive lock on the file, so every process of the user sees one fan state. Without a usable
// runtime folder the state lives in this object alone.
class KRFanStateFile {
public:
    // change gets the stored state (empty fans when there is none yet or it was damaged) and
    // may alter it; what it leaves is stored.
    using Change = std::function<void(KRFanState&)>;

    explicit KRFanStateFile(std::string path);

    // Locks, reads, changes, writes and unlocks; returns the state as stored.
    KRFanState update(const Change& change);

    const std::string& path() const { return path_; }

    // "<runtime folder>/kelvara/smc-<profile>.json"; with raised privileges the real user's
    // runtime folder, never one named by the environment. Empty when there is none.
    static std::string defaultPath(const std::string& profileName);

private:
    bool updateFile(const Change& change, KRFanState& result);

    std::string path_;
    std::mutex mutex_;
    KRFanState memory_;
};
