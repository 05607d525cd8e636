#pragma once

#include <memory>
#include <string>

// File access of the applesmc driver backend, so tests can stand in for the driver.
class KRSysfsAccess {
public:
    virtual ~KRSysfsAccess() = default;

    virtual bool exists(const std::string& path) = 0;
    // The whole file; false when it cannot be read.
    virtual bool read(const std::string& path, std::string& contents) = 0;
    virtual bool write(const std::string& path, const std::string& contents) = 0;

    // The real file system.
    static std::shared_ptr<KRSysfsAccess> system();
};
