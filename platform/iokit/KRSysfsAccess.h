#pragma once

#include <memory>
#include <string>
#include <vector>

// File access of the applesmc driver backend, so tests can stand in for the driver.
class KRSysfsAccess {
public:
    virtual ~KRSysfsAccess() = default;

    virtual bool exists(const std::string& path) = 0;
    // The whole file; false when it cannot be read.
    virtual bool read(const std::string& path, std::string& contents) = 0;
    virtual bool write(const std::string& path, const std::string& contents) = 0;
    // The entry names of a folder, sorted; none when it cannot be read. A stand-in without
    // folders lists nothing.
    virtual std::vector<std::string> list(const std::string& folder) {
        (void)folder;
        return {};
    }

    // The real file system.
    static std::shared_ptr<KRSysfsAccess> system();
};
