#pragma once

#include "platform/iokit/KRSMCDevice.h"
#include "platform/iokit/KRSysfsAccess.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The SMC of an Intel Mac running Linux, through the applesmc driver's attribute files: the
// key table is walked by writing an index to key_at_index and then reading the key's name,
// type, length and data; fan keys are written through the driver's fan files, on the device
// itself (older drivers) or in the standard form under its hwmon folder.
class KRAppleSMCDriver : public KRSMCDevice {
public:
    static inline const std::string DefaultRoot = "/sys/devices/platform/applesmc.768";

    explicit KRAppleSMCDriver(std::shared_ptr<KRSysfsAccess> files, std::string root = DefaultRoot);

    // Whether the driver's key table is there.
    static bool isAvailable(KRSysfsAccess& files, const std::string& root = DefaultRoot);

protected:
    IOReturn keyAtIndex(std::uint32_t index, std::uint32_t& key, SMCResult& result) override;
    IOReturn keyInfo(std::uint32_t key, KeyInfo& info, SMCResult& result) override;
    IOReturn readKey(std::uint32_t key, std::uint8_t (&bytes)[SMCValueBytes],
                     SMCResult& result) override;
    IOReturn writeKey(std::uint32_t key, const std::uint8_t* bytes, std::uint32_t size,
                      SMCResult& result) override;

private:
    struct Entry {
        std::uint32_t index = 0;
        std::string type;
        std::uint32_t size = 0;
    };

    // The driver file a fan key is written to; no path for a key it has no file for.
    struct FanFile {
        std::string path;
        bool isMode = false;
        bool hwmon = false;
    };

    bool loadTableLocked();
    FanFile fanFileLocked(const std::string& name);
    // The key's entry; none (with the status to answer) when the table is unreadable or lacks it.
    IOReturn findLocked(std::uint32_t key, const Entry*& entry, SMCResult& result);
    bool selectLocked(std::uint32_t index);
    bool readTextLocked(const std::string& name, std::string& text);
    bool readNumberLocked(const std::string& name, std::uint64_t& number);

    std::shared_ptr<KRSysfsAccess> files_;
    std::string root_;
    std::mutex mutex_; // the selected index is the driver's state: one walk at a time
    bool tableLoaded_ = false;
    std::uint32_t keyCount_ = 0;
    std::map<std::uint32_t, Entry> entries_;
};
