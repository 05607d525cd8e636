/*
 * Serves SMC requests through the text files of the Linux applesmc driver. The first request walks
 * the whole key table into entries_, and later ones look keys up there, going back to the files
 * only for a key's data or a fan write. The public operations take mutex_ and the methods ending
 * in Locked expect it held, because choosing an index and reading its files are separate steps. A
 * failed file access is reported in the IOReturn, whereas an unknown key or refused value is a
 * successful call with an SMCResult.
 */
#include "platform/iokit/KRAppleSMCDriver.h"

#include "platform/iokit/KRSMCKey.h"
#include "platform/iokit/KRSMCValueCodec.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// An attribute's text without its line end, as a four-character code (short codes are padded
// with blanks, as the SMC's own types are).
bool fourCharacterCode(std::string text, std::string& code) {
    // Blanks stay, since they are part of a code: "ui8 \n" and "ui8\n" both end up as "ui8 ".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) {
        text.pop_back();
    }
    if (text.empty() || text.size() > 4) {
        return false;
    }
    text.resize(4, ' ');
    code = text;
    return true;
}

} // namespace

KRAppleSMCDriver::KRAppleSMCDriver(std::shared_ptr<KRSysfsAccess> files, std::string root)
    : files_(std::move(files)), root_(std::move(root)) {}

bool KRAppleSMCDriver::isAvailable(KRSysfsAccess& files, const std::string& root) {
    // key_count is also the first file that loading the table needs.
    return files.exists(root + "/key_count");
}

bool KRAppleSMCDriver::readTextLocked(const std::string& name, std::string& text) {
    return files_->read(root_ + "/" + name, text);
}

bool KRAppleSMCDriver::readNumberLocked(const std::string& name, std::uint64_t& number) {
    std::string text;
    if (!readTextLocked(name, text)) {
        return false;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    // The whole text has to be a number: "12\n" gives 12, while "12a", "-1", an empty text or a
    // value too large for 64 bits fails. number may have been changed even when the answer is
    // false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool KRAppleSMCDriver::selectLocked(std::uint32_t index) {
    return files_->write(root_ + "/key_at_index", std::to_string(index));
}

bool KRAppleSMCDriver::loadTableLocked() {
    if (tableLoaded_) {
        return true;
    }
    std::uint64_t count = 0;
    if (!readNumberLocked("key_count", count) || count > 0xffff) {
        return false;
    }
    // The table is built aside and moved in only when complete, so a walk that fails halfway
    // leaves nothing behind and the next request starts over.
    std::map<std::uint32_t, Entry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string text;
        std::string name;
        std::string type;
        std::uint64_t size = 0;
        // The index has to be selected before the name, type and length are read, since those
        // files show whichever key is selected.
        if (!selectLocked(i) || !readTextLocked("key_at_index_name", text) ||
            !fourCharacterCode(text, name) || !readTextLocked("key_at_index_type", text) ||
            !fourCharacterCode(text, type) || !readNumberLocked("key_at_index_data_length", size)) {
            return false;
        }
        entries[KRSMCKey::pack(name)] = Entry{i, type, static_cast<std::uint32_t>(size)};
    }
    keyCount_ = static_cast<std::uint32_t>(count);
    entries_ = std::move(entries);
    tableLoaded_ = true;
    return true;
}

IOReturn KRAppleSMCDriver::keyAtIndex(std::uint32_t index, std::uint32_t& key, SMCResult& result) {
    std::lock_guard lock(mutex_);
    if (!loadTableLocked()) {
        return kIOReturnError;
    }
    key = 0;
    result = SMCResultKeyNotFound;
    // The map is ordered by packed key, not by index, so finding an index takes a scan. An index
    // past the end leaves key at 0 and the result at "key not found", with a successful status.
    for (const auto& [packed, entry] : entries_) {
        if (entry.index == index) {
            key = packed;
            result = SMCResultSuccess;
            break;
        }
    }
    return kIOReturnSuccess;
}

// Leaves entry untouched unless the key is found, so callers pass in a null pointer and test that
// instead of the status: a missing key also returns kIOReturnSuccess. The pointer stays good
// because entries_ does not change once loaded.
IOReturn KRAppleSMCDriver::findLocked(std::uint32_t key, const Entry*& entry, SMCResult& result) {
    if (!loadTableLocked()) {
        return kIOReturnError;
    }
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        result = SMCResultKeyNotFound;
        return kIOReturnSuccess;
    }
    entry = &found->second;
    return kIOReturnSuccess;
}

IOReturn KRAppleSMCDriver::keyInfo(std::uint32_t key, KeyInfo& info, SMCResult& result) {
    std::lock_guard lock(mutex_);
    const Entry* entry = nullptr;
    if (const IOReturn status = findLocked(key, entry, result); entry == nullptr) {
        return status;
    }
    info.dataSize = entry->size;
    info.dataType = KRSMCKey::pack(entry->type);
    result = SMCResultSuccess;
    return kIOReturnSuccess;
}

IOReturn KRAppleSMCDriver::readKey(std::uint32_t key, std::uint8_t (&bytes)[SMCValueBytes],
                                   SMCResult& result) {
    std::lock_guard lock(mutex_);
    const Entry* entry = nullptr;
    if (const IOReturn status = findLocked(key, entry, result); entry == nullptr) {
        return status;
    }
    std::string data;
    // Selecting and reading happen under one lock, or another thread could move the index in
    // between and this would return a different key's data.
    if (!selectLocked(entry->index) || !readTextLocked("key_at_index_data", data)) {
        return kIOReturnError;
    }
    // Data shorter than the buffer leaves the remaining bytes as the caller had them.
    std::memcpy(bytes, data.data(), std::min<std::size_t>(data.size(), SMCValueBytes));
    result = SMCResultSuccess;
    return kIOReturnSuccess;
}

KRAppleSMCDriver::FanFile KRAppleSMCDriver::fanFileLocked(const std::string& name) {
    const int fanNumber = KRSMCKey::fanNumber(name[1]);
    const std::string field = name.substr(2);
    if (name[0] != 'F' || fanNumber < 0 || (field != "Md" && field != "Tg" && field != "Mn")) {
        return {};
    }
    // The driver numbers its fan files from 1. Newer drivers show them in the standard form
    // under the device's hwmon folder, older ones on the device itself.
    const std::string n = std::to_string(fanNumber + 1);
    for (const std::string& entry : files_->list(root_ + "/hwmon")) {
        const std::string folder = root_ + "/hwmon/" + entry;
        // The fan's _min file shows whether this hwmon folder serves the fan; without a match the
        // files on the device are used. With fan number 0, "F0Tg" becomes fan1_target here and
        // fan1_output there.
        if (entry.rfind("hwmon", 0) != 0 || !files_->exists(folder + "/fan" + n + "_min")) {
            continue;
        }
        if (field == "Md") {
            return {folder + "/pwm" + n + "_enable", true, true};
        }
        return {folder + "/fan" + n + (field == "Tg" ? "_target" : "_min"), false, true};
    }
    const std::string file = field == "Md" ? "_manual" : (field == "Tg" ? "_output" : "_min");
    return {root_ + "/fan" + n + file, field == "Md", false};
}

IOReturn KRAppleSMCDriver::writeKey(std::uint32_t key, const std::uint8_t* bytes,
                                    std::uint32_t size, SMCResult& result) {
    std::lock_guard lock(mutex_);
    const Entry* entry = nullptr;
    if (const IOReturn status = findLocked(key, entry, result); entry == nullptr) {
        return status;
    }
    // Only mode, target and minimum keys of fans have a file; any other known key is answered as
    // not writable.
    const FanFile fan = fanFileLocked(KRSMCKey::unpack(key));
    if (fan.path.empty()) {
        result = SMCResultNotWritable;
        return kIOReturnSuccess;
    }
    // The size must match the table before the value is decoded by the key's type.
    if (size != entry->size) {
        result = SMCResultBadSize;
        return kIOReturnSuccess;
    }
    const auto value = KRSMCValueCodec::decode(entry->type, size, bytes);
    if (!value || !isFanKeyValue(*value)) {
        result = SMCResultError;
        return kIOReturnSuccess;
    }
    // The files take whole numbers, so a target of 1999.6 is written as "2000".
    long number = std::lround(*value);
    if (fan.isMode) {
        // Forced or automatic: the old files take 1 or 0, pwmN_enable 1 (manual) or 2.
        number = *value != 0 ? 1 : (fan.hwmon ? 2 : 0);
    }
    if (!files_->write(fan.path, std::to_string(number))) {
        return kIOReturnError;
    }
    result = SMCResultSuccess;
    return kIOReturnSuccess;
}
