/*
 * Turns the JSON description of a simulated Mac into a KRMachineProfile, refusing the whole text
 * at the first wrong field with a message that names it. selected maps the chosen name to a path
 * and hands out one shared profile per path; load reads and parses the file, and fromJSON checks
 * the nesting, then the identity and sensors, the keys, the fans and the faults. Identity and
 * sensors are checked but kept as raw JSON, while the rest becomes typed fields. Lookups by key
 * rely on the sorted index built on the way.
 */
#include "platform/iokit/KRMachineProfile.h"

#include "platform/files/KRJSONNesting.h"
#include "platform/files/KRRegularFile.h"
#include "platform/iokit/KRResourceLocator.h"
#include "platform/iokit/KRSMCKey.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <mutex>
#include <utility>

namespace {

using nlohmann::json;

// The shipped profiles are below 100 kB.
constexpr std::size_t ProfileSizeLimit = 4 * 1024 * 1024;

// The type a field must have where it is present.
enum class Kind { String, Integer, Number, Boolean, Object, Array };

bool hasKind(const json& value, Kind kind) {
    // Integers travel on as doubles (the machine description reads them so): only those a
    // double holds exactly.
    constexpr std::int64_t exact = std::int64_t{1} << 53;
    switch (kind) {
    case Kind::String:
        return value.is_string();
    case Kind::Integer:
        // Unsigned values are compared as unsigned, since one of 2^63 or more would turn negative
        // as an int64_t. 9007199254740992 (2^53) passes, 9007199254740993 does not, because a
        // double would round it.
        return value.is_number_unsigned()
                   ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(exact)
                   : value.is_number_integer() && value.get<std::int64_t>() >= -exact &&
                         value.get<std::int64_t>() <= exact;
    case Kind::Number:
        return value.is_number();
    case Kind::Boolean:
        return value.is_boolean();
    case Kind::Object:
        return value.is_object();
    case Kind::Array:
        return value.is_array();
    }
    return false;
}

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::String:
        return "a string";
    case Kind::Integer:
        return "an integer";
    case Kind::Number:
        return "a number";
    case Kind::Boolean:
        return "a boolean";
    case Kind::Object:
        return "an object";
    case Kind::Array:
        return "an array";
    }
    return "";
}

using Fields = std::initializer_list<std::pair<const char*, Kind>>;

// Checks the fields of an object that the programs read; where names the object in the error.
bool checkFields(const json& object, const std::string& where, Fields fields, std::string& error) {
    if (!object.is_object()) {
        error = "\"" + where + "\" is not an object";
        return false;
    }
    for (const auto& [name, kind] : fields) {
        const auto found = object.find(name);
        // An absent field passes, and fields outside the list are not looked at, so the readers of
        // this data must cope with gaps.
        if (found != object.end() && !hasKind(*found, kind)) {
            error = "\"" + where + "." + name + "\" is not " + kindName(kind);
            return false;
        }
    }
    return true;
}

// Each element of the array field (when there is one) an object with these fields.
bool checkElements(const json& object, const std::string& where, const char* name, Fields fields,
                   std::string& error) {
    // The caller must have made sure that object is an object and that the field, if present, is
    // an array; the loop indexes it without asking again.
    const auto found = object.find(name);
    if (found == object.end()) {
        return true;
    }
    // At the top level where is empty and the dot is left out, giving "hid[0].type" beside
    // "identity.cores[2].id".
    const std::string array = where.empty() ? name : where + "." + name;
    for (std::size_t i = 0; i < found->size(); ++i) {
        const std::string element = array + "[" + std::to_string(i) + "]";
        if (!checkFields((*found)[i], element, fields, error)) {
            return false;
        }
    }
    return true;
}

// The machine's identity, as the machine description reads it.
bool checkIdentity(const json& identity, std::string& error) {
    const std::string where = "identity";
    // The order matters: the first call proves that identity is an object and that its lists are
    // arrays, which the element checks after it take for granted.
    if (!checkFields(identity, where,
                     {{"model", Kind::String},
                      {"machine_name", Kind::String},
                      {"model_number", Kind::String},
                      {"serial_number", Kind::String},
                      {"cpu_brand", Kind::String},
                      {"cores", Kind::Array},
                      {"graphics", Kind::Array},
                      {"battery", Kind::Object},
                      {"disk", Kind::Object}},
                     error) ||
        !checkElements(identity, where, "cores",
                       {{"id", Kind::Integer}, {"name", Kind::String}, {"type", Kind::String}},
                       error) ||
        !checkElements(identity, where, "graphics",
                       {{"model", Kind::String},
                        {"vendor", Kind::String},
                        {"cores", Kind::Integer},
                        {"vram", Kind::String}},
                       error)) {
        return false;
    }
    // battery and disk are already known to be objects here if they exist, so only their inner
    // fields are left to check.
    if (identity.contains("battery") && !checkFields(identity["battery"], where + ".battery",
                                                     {{"cycle_count", Kind::Integer},
                                                      {"max_capacity", Kind::Integer},
                                                      {"raw_max_capacity", Kind::Integer},
                                                      {"design_capacity", Kind::Integer}},
                                                     error)) {
        return false;
    }
    return !identity.contains("disk") || checkFields(identity["disk"], where + ".disk",
                                                     {{"name", Kind::String},
                                                      {"model", Kind::String},
                                                      {"size", Kind::Integer},
                                                      {"removable", Kind::Boolean}},
                                                     error);
}

bool isFourCharacterCode(const std::string& text) {
    // Blanks count as printable, so a padded type such as "ui8 " passes, while control characters
    // and bytes outside ASCII do not.
    return text.size() == 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // -1 lies outside the digits 0 to 15, so a caller can test for it after converting.
    return -1;
}

// A status or result code: a number, or a text in decimal or "0x" hexadecimal.
bool readCode(const json& value, std::uint64_t limit, std::uint64_t& code) {
    if (value.is_number_integer()) {
        // A large unsigned value also looks negative as an int64_t, so only values not stored as
        // unsigned are refused here; the large ones fall to the limit below.
        if (value.get<std::int64_t>() < 0 && !value.is_number_unsigned()) {
            return false;
        }
        code = value.get<std::uint64_t>();
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        char* end = nullptr;
        // Base 0 goes by the prefix: "0x84" and "132" both give 132, and a leading 0 means octal,
        // so "010" gives 8. A number too large becomes the greatest 64-bit value, which exceeds
        // the limits used here.
        code = std::strtoull(text.c_str(), &end, 0);
        // Text left over after the number, as in "12x", makes it no code. A text without digits
        // stops at its first character and is refused the same way.
        if (text.empty() || end == nullptr || *end != '\0') {
            return false;
        }
    } else {
        return false;
    }
    // Callers narrow the code afterwards and count on this limit to keep its value intact. code
    // has been set even when the answer is false.
    return code <= limit;
}

bool readFaults(const json& object, KRSMCFaults& faults, std::string& error) {
    if (!object.is_object()) {
        error = "\"faults\" is not an object";
        return false;
    }
    // Faults are optional one by one; an absent one leaves its field in faults as it came in.
    std::uint64_t code = 0;
    if (object.contains("matching")) {
        if (!readCode(object["matching"], 0xffffffffu, code)) {
            error = "\"faults.matching\" is not a result code";
            return false;
        }
        faults.matchingResult = static_cast<IOReturn>(code);
    }
    if (object.contains("noService")) {
        if (!object["noService"].is_boolean()) {
            error = "\"faults.noService\" is not a boolean";
            return false;
        }
        faults.noService = object["noService"].get<bool>();
    }
    if (object.contains("open")) {
        if (!readCode(object["open"], 0xffffffffu, code)) {
            error = "\"faults.open\" is not a result code";
            return false;
        }
        faults.openResult = static_cast<IOReturn>(code);
    }
    // Fills one map from four-character key to code. A missing map is fine, and target is generic
    // so that maps with different value types can share the checks.
    const auto readMap = [&](const char* name, std::uint64_t limit, auto& target) {
        if (!object.contains(name)) {
            return true;
        }
        const json& map = object[name];
        if (!map.is_object()) {
            error = std::string("\"faults.") + name + "\" is not an object";
            return false;
        }
        for (const auto& [key, value] : map.items()) {
            // Only the form of the key is checked, not whether the profile has such a key.
            if (!isFourCharacterCode(key) || !readCode(value, limit, code)) {
                error = std::string("bad entry \"") + key + "\" in \"faults." + name + "\"";
                return false;
            }
            // The code is narrowed to the map's own value type, so the limit passed for a map has
            // to fit that type.
            target[key] = static_cast<typename std::decay_t<decltype(target)>::mapped_type>(code);
        }
        return true;
    };
    // Stops at the first map that fails, which keeps its message in error.
    return readMap("callFailures", 0xffffffffu, faults.callFailures) &&
           readMap("resultBytes", 0xffu, faults.resultBytes) &&
           readMap("dataSizes", 0xffffffffu, faults.dataSizes);
}

bool readKey(const json& entry, std::size_t position, KRMachineProfile::Key& key,
             std::string& error) {
    const std::string where = "key " + std::to_string(position);
    // Each presence test stands before the access it guards, because entry is const and indexing a
    // missing name is undefined. A negative size is refused here, before it is read as unsigned
    // below.
    if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string() ||
        !entry.contains("type") || !entry["type"].is_string() || !entry.contains("size") ||
        !entry["size"].is_number_integer() || entry["size"].get<std::int64_t>() < 0) {
        error = where + ": needs \"key\", \"type\" and \"size\"";
        return false;
    }
    key.name = entry["key"].get<std::string>();
    key.type = entry["type"].get<std::string>();
    if (!isFourCharacterCode(key.name) || !isFourCharacterCode(key.type)) {
        error = where + ": key and type must be four printable characters";
        return false;
    }
    const auto size = entry["size"].get<std::uint64_t>();
    if (size > SMCValueBytes) {
        error = where + " (" + key.name + "): size above 32 bytes";
        return false;
    }
    // Nothing is lost in the cast, as the size was just limited to SMCValueBytes.
    key.size = static_cast<std::uint32_t>(size);
    key.key = KRSMCKey::pack(key.name);
    key.dataType = KRSMCKey::pack(key.type);
    if (entry.contains("attributes")) {
        std::uint64_t attributes = 0;
        if (!readCode(entry["attributes"], 0xffu, attributes)) {
            error = where + " (" + key.name + "): bad attributes";
            return false;
        }
        key.attributes = static_cast<std::uint8_t>(attributes);
    }
    if (entry.contains("hidden")) {
        if (!entry["hidden"].is_boolean()) {
            error = where + " (" + key.name + "): \"hidden\" is not a boolean";
            return false;
        }
        key.hidden = entry["hidden"].get<bool>();
    }
    // Has to come before entry.value below, which throws when the field exists with another type.
    if (entry.contains("value") && !entry["value"].is_string()) {
        error = where + " (" + key.name + "): \"value\" is not a string";
        return false;
    }
    const std::string value = entry.value("value", std::string());
    // Two digits make a byte, so an odd length is refused. Together with the limit on size this
    // keeps i / 2 in the loop below key.size.
    if (value.size() % 2 != 0 || value.size() / 2 > key.size) {
        error = where + " (" + key.name + "): value must be at most size bytes of hexadecimal";
        return false;
    }
    for (std::size_t i = 0; i < value.size(); i += 2) {
        const int high = hexDigit(value[i]);
        const int low = hexDigit(value[i + 1]);
        if (high < 0 || low < 0) {
            error = where + " (" + key.name + "): value is not hexadecimal";
            return false;
        }
        // "0fa0" gives 0 * 16 + 15 = 15 for byte 0 and 10 * 16 + 0 = 160 for byte 1. A value
        // shorter than the size leaves the later bytes as they were.
        key.bytes[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

bool readFans(const json& array, std::vector<KRMachineProfile::Fan>& fans, std::string& error) {
    if (!array.is_array()) {
        error = "\"fans\" is not an array";
        return false;
    }
    for (const json& entry : array) {
        if (!entry.is_object() || !entry.contains("minimum") || !entry["minimum"].is_number() ||
            !entry.contains("maximum") || !entry["maximum"].is_number()) {
            // fans.size() is the position of the entry being read, so fans are numbered from 0 in
            // messages.
            error = "fan " + std::to_string(fans.size()) + ": needs \"minimum\" and \"maximum\"";
            return false;
        }
        if (entry.contains("description") && !entry["description"].is_string()) {
            error = "fan " + std::to_string(fans.size()) + ": \"description\" is not a string";
            return false;
        }
        KRMachineProfile::Fan fan;
        fan.description = entry.value("description", std::string());
        fan.minimum = entry["minimum"].get<double>();
        fan.maximum = entry["maximum"].get<double>();
        // Written as a negated condition so that a NaN, for which every comparison is false, is
        // refused too.
        if (!(fan.minimum >= 0 && fan.maximum >= fan.minimum)) {
            error = "fan " + std::to_string(fans.size()) + ": needs 0 <= minimum <= maximum";
            return false;
        }
        fans.push_back(fan);
    }
    if (fans.size() > 20) {
        error = "more than 20 fans";
        return false;
    }
    return true;
}

} // namespace

// Gives the key's position in keys, hidden keys included, or -1. The search needs index_ sorted,
// as fromJSON leaves it.
int KRMachineProfile::indexOfKey(std::uint32_t key) const {
    // Positions start at 0, so the pair (key, -1) sorts just before the key's own entry. With
    // entries (5, 2) and (9, 0), looking for 9 lands on (9, 0) and gives 0; looking for 7 lands
    // there as well, and the comparison below turns it into -1.
    const auto found = std::lower_bound(index_.begin(), index_.end(), std::make_pair(key, -1));
    if (found == index_.end() || found->first != key) {
        return -1;
    }
    return found->second;
}

const KRMachineProfile::Key* KRMachineProfile::findKey(std::uint32_t key) const {
    const int index = indexOfKey(key);
    // The pointer leads into keys, so it lasts only as long as the profile and its unchanged key
    // list.
    return index < 0 ? nullptr : &keys[static_cast<std::size_t>(index)];
}

std::optional<KRMachineProfile> KRMachineProfile::fromJSON(const json& json, std::string& error) {
    if (!json.is_object()) {
        error = "a profile is a JSON object";
        return std::nullopt;
    }
    // Before anything copies or prints a part of it.
    for (const auto& [field, value] : json.items()) {
        // Each value already sits one level inside the profile object, hence one level less than
        // the limit.
        if (KRJSONNesting::isTooDeep(value, KRJSONNesting::Limit - 1)) {
            error = "\"" + field + "\" is nested more than " +
                    std::to_string(KRJSONNesting::Limit) + " levels deep";
            return std::nullopt;
        }
    }
    if (json.contains("name") && !json["name"].is_string()) {
        error = "\"name\" is not a string";
        return std::nullopt;
    }
    KRMachineProfile profile;
    profile.name = json.value("name", std::string());
    // A missing name and an empty one both end here, since the default above is the empty string.
    if (profile.name.empty()) {
        error = "the profile has no \"name\"";
        return std::nullopt;
    }
    if (json.contains("identity") && !checkIdentity(json["identity"], error)) {
        return std::nullopt;
    }
    if (json.contains("hid")) {
        // checkElements does not test for an array itself, so this has to come first.
        if (!json["hid"].is_array()) {
            error = "\"hid\" is not an array";
            return std::nullopt;
        }
        if (!checkElements(
                json, "", "hid",
                {{"name", Kind::String}, {"type", Kind::Integer}, {"value", Kind::Number}},
                error)) {
            return std::nullopt;
        }
    }
    // Absent sections become an empty object and an empty array, so later users find the expected
    // type in both cases.
    profile.identity = json.value("identity", json::object());
    profile.hidSensors = json.value("hid", json::array());
    if (!json.contains("keys") || !json["keys"].is_array()) {
        error = "the profile has no \"keys\" array";
        return std::nullopt;
    }
    const auto& keys = json["keys"];
    // Sized up front so that each key is read straight into its place, and its position matches
    // the one in the file.
    profile.keys.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!readKey(keys[i], i, profile.keys[i], error)) {
            return std::nullopt;
        }
        // Hidden keys enter the index but not the table: findKey finds them, while a listing by
        // table leaves them out. table keeps the file's order.
        profile.index_.emplace_back(profile.keys[i].key, static_cast<int>(i));
        if (!profile.keys[i].hidden) {
            profile.table.push_back(i);
        }
    }
    // Sorting serves two ends: equal keys become neighbours for the check below, and indexOfKey
    // can search by halves.
    std::sort(profile.index_.begin(), profile.index_.end());
    for (std::size_t i = 1; i < profile.index_.size(); ++i) {
        if (profile.index_[i].first == profile.index_[i - 1].first) {
            // Two entries for one key are refused because a lookup could reach only one of them.
            error = "key " + KRSMCKey::unpack(profile.index_[i].first) + " appears twice";
            return std::nullopt;
        }
    }
    if (json.contains("fans") && !readFans(json["fans"], profile.fans, error)) {
        return std::nullopt;
    }
    if (json.contains("faults") && !readFaults(json["faults"], profile.faults, error)) {
        return std::nullopt;
    }
    return profile;
}

std::optional<KRMachineProfile> KRMachineProfile::load(const std::string& path,
                                                       std::string& error) {
    std::string text;
    // The reason that read leaves in error is wrapped into the longer message on the next line.
    if (!KRRegularFile::read(path, ProfileSizeLimit, text, error)) {
        error = "cannot read machine profile " + path + ": " + error;
        return std::nullopt;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, tested below.
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        error = "machine profile " + path + " is not valid JSON";
        return std::nullopt;
    }
    auto profile = fromJSON(parsed, error);
    if (!profile) {
        error = "machine profile " + path + ": " + error;
    }
    return profile;
}

std::string KRMachineProfile::pathForName(const std::string& nameOrPath) {
    // "my.json" and "machines/my" are taken as paths as they stand, whereas "my" is looked up in
    // the resources folder. The length test leaves a bare ".json" as a name.
    const bool isPath =
        nameOrPath.find('/') != std::string::npos ||
        (nameOrPath.size() > 5 && nameOrPath.compare(nameOrPath.size() - 5, 5, ".json") == 0);
    if (isPath) {
        return nameOrPath;
    }
    const std::string resources = KRResourceLocator::resourcesPath();
    if (resources.empty()) {
        return {};
    }
    return resources + "/machines/" + nameOrPath + ".json";
}

std::string KRMachineProfile::selectedName() {
    // With raised privileges the environment is not consulted and the default profile is used.
    if (!KRResourceLocator::isPrivileged()) {
        const char* chosen = std::getenv("KELVARA_MACHINE");
        if (chosen != nullptr && *chosen != '\0') {
            return chosen;
        }
    }
    return DefaultName;
}

std::shared_ptr<const KRMachineProfile> KRMachineProfile::selected(std::string* error) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const KRMachineProfile>> loaded;
    static std::map<std::string, std::string> failures;

    // The name is worked out on every call, so a changed environment selects another profile. The
    // caches go by path, and one path gives one result for the life of the process.
    const std::string name = selectedName();
    const std::string path = pathForName(name);
    // This failure is not remembered, so a resources folder found later is still used.
    if (path.empty()) {
        if (error != nullptr) {
            *error = "no resources folder holds machine profile " + name;
        }
        return nullptr;
    }
    // Held while loading too, so threads asking for the same path at once read the file a single
    // time and share one object.
    std::lock_guard lock(mutex);
    if (const auto found = loaded.find(path); found != loaded.end()) {
        return found->second;
    }
    // A failure is kept with its reason: repeated calls report the same text without reading the
    // file again, even if it has changed since.
    if (const auto failed = failures.find(path); failed != failures.end()) {
        if (error != nullptr) {
            *error = failed->second;
        }
        return nullptr;
    }
    std::string reason;
    auto profile = load(path, reason);
    if (!profile) {
        failures[path] = reason;
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    auto shared = std::make_shared<const KRMachineProfile>(std::move(*profile));
    loaded[path] = shared;
    return shared;
}
