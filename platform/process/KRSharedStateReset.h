#pragma once

#include <functional>

// How the process-wide state (shared instances, caches, stand-ins) is put back to what a fresh
// process has. Each piece registers its reset once it holds state; only the tests run the resets,
// between tests that share one process. The applications never reset anything.
class KRSharedStateReset {
public:
    using Reset = std::function<void()>;

    // Safe from any thread.
    static void add(Reset reset);
    // Runs every registered reset, the newest first (so an instance goes before those it was made
    // from), and forgets them; a piece registers again when it next holds state.
    static void resetAll();
};
