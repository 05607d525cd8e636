#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

// The key tables of real Macs in tests/fixtures/smc-keytables/, one "<model>.txt" per machine,
// each with a machine profile of the same name in resources/machines/.
namespace KRTestKeyTables {

inline std::string folder() {
    return KELVARA_SOURCE_DIR "/tests/fixtures/smc-keytables";
}

// Every model with a table, sorted: the files that open with the table's title line.
inline std::vector<std::string> models() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        std::ifstream file(entry.path());
        std::string title;
        if (entry.path().extension() == ".txt" && std::getline(file, title) &&
            title.rfind("Public keys", 0) == 0) {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A model as a test name: "MacBookPro13,2" gives "MacBookPro13_2".
inline std::string testName(std::string model) {
    std::replace(model.begin(), model.end(), ',', '_');
    return model;
}

struct Key {
    std::string name;
    std::string type;
    std::uint32_t size = 0;
    bool hidden = false;
};

// The keys of a table in table order: "[TC0P] type [sp78] 73703738 len [ 2] attr [..] ...",
// the public ones first, then the section "Hidden keys"; the section "Key values" ends them.
inline std::vector<Key> read(const std::string& model) {
    const std::regex line(R"(^\[(.{4})\] type \[(.{4})\] [0-9A-F]{8} len \[ *(\d+)\])");
    std::ifstream file(folder() + "/" + model + ".txt");
    std::vector<Key> keys;
    bool hidden = false;
    std::string text;
    while (std::getline(file, text) && text.rfind("Key values", 0) != 0) {
        hidden = hidden || text.rfind("Hidden keys", 0) == 0;
        std::smatch match;
        if (std::regex_search(text, match, line)) {
            keys.push_back(
                {match[1], match[2], static_cast<std::uint32_t>(std::stoul(match[3])), hidden});
        }
    }
    return keys;
}

} // namespace KRTestKeyTables
