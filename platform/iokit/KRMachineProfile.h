#pragma once

#include "platform/iokit/KRSMCFaults.h"
#include "platform/iokit/SMCRequest.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A simulated Mac, as described by a machine profile in resources/machines/: every SMC key in
// key-table order, the fans, the machine's identity (model, processor, graphics, battery, core
// list) and, on Apple Silicon, its HID sensors.
class KRMachineProfile {
public:
    static inline const std::string DefaultName = "MacBookPro13,2";

    struct Key {
        std::string name;      // four characters
        std::uint32_t key = 0; // packed name
        std::string type;      // four characters
        std::uint32_t dataType = 0;
        std::uint32_t size = 0;
        std::uint8_t attributes = 0;
        std::array<std::uint8_t, SMCValueBytes> bytes{};
        bool hidden = false; // readable by name, but not in the key table
    };

    struct Fan {
        std::string description;
        double minimum = 0;
        double maximum = 0;
    };

    std::string name;
    nlohmann::json identity;   // object
    nlohmann::json hidSensors; // array of {"name", "type", "value"}
    std::vector<Key> keys;
    std::vector<std::size_t> table; // positions in keys of the key table's entries, in order
    std::vector<Fan> fans;
    KRSMCFaults faults;

    // Index of the key in keys, or -1.
    int indexOfKey(std::uint32_t key) const;
    // The key, or nullptr when the machine has no such key.
    const Key* findKey(std::uint32_t key) const;

    // Reads a profile; on failure returns nothing and says why.
    static std::optional<KRMachineProfile> fromJSON(const nlohmann::json& json, std::string& error);
    static std::optional<KRMachineProfile> load(const std::string& path, std::string& error);

    // A profile by name (a file "<name>.json" in the resources' machines folder) or by path
    // (anything with a "/" or ending in ".json"); empty when no resources folder is found.
    static std::string pathForName(const std::string& nameOrPath);

    // The profile this process simulates: KELVARA_MACHINE (ignored with raised privileges) or
    // the default one. Loaded once; nullptr (with the reason) when it cannot be loaded.
    static std::shared_ptr<const KRMachineProfile> selected(std::string* error = nullptr);
    static std::string selectedName();

private:
    std::vector<std::pair<std::uint32_t, int>> index_; // sorted by key
};
