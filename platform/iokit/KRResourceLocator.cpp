/*
 * Chooses a resources folder by trying the environment's choice first, then a place derived from
 * the running executable, and answers an empty string when neither is a directory.
 */
#include "platform/iokit/KRResourceLocator.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

// Compares effective with real ids, so a set-user-ID start counts, while a process simply run by
// root does not.
bool KRResourceLocator::isPrivileged() {
    return geteuid() != getuid() || getegid() != getgid();
}

std::string KRResourceLocator::executableDirectory() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    return exe.parent_path().string();
}

std::string KRResourceLocator::resourcesPath() {
    std::error_code error;
    if (!isPrivileged()) {
        const char* configured = std::getenv("KELVARA_RESOURCES");
        if (configured != nullptr && *configured != '\0' &&
            std::filesystem::is_directory(configured, error)) {
            return configured;
        }
    }
    const std::string exeDir = executableDirectory();
    if (exeDir.empty()) {
        return {};
    }
    // For an executable /a/MacOS/app, exeDir is /a/MacOS and this gives /a/Resources.
    const auto bundled = std::filesystem::path(exeDir).parent_path() / "Resources";
    if (std::filesystem::is_directory(bundled, error)) {
        return bundled.string();
    }
    return {};
}
