#pragma once

#include <string>

// Finds the bundle resources without Qt (the privileged SMC tool links this layer):
// KELVARA_RESOURCES unless the process runs with raised privileges, else the bundle's
// Contents/Resources beside the executable's folder (<exe>/../Resources).
class KRResourceLocator {
public:
    static bool isPrivileged();
    // The resources folder; empty when neither place exists.
    static std::string resourcesPath();
    // The folder of the running executable.
    static std::string executableDirectory();
};
