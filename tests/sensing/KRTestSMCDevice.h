/*
 * Serves SMC keys from a list in memory, so sensor code can run while a test changes the values
 * beneath it. The public setters encode a reading and pass it to set(), and the protected
 * overrides answer from the same list, with a mutex guarding it on both sides. An unknown key is
 * reported through the SMCResult, while the call itself still returns kIOReturnSuccess.
 */
#pragma once

#include "platform/iokit/KRSMCDevice.h"
#include "platform/iokit/KRSMCKey.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// An SMC for tests: a key table whose values a test sets and changes, encoded as a real SMC
// encodes them. "#KEY" is answered from the table. It can also refuse to be opened.
class KRTestSMCDevice : public KRSMCDevice {
public:
    // Speeds in rpm, stored in steps of a quarter.
    struct Fan {
        double speed;
        double minimum;
        double maximum;
    };

    // A temperature in "sp78" (signed, 1/256 degree).
    void setTemperature(const std::string& key, double celsius) {
        // The high byte goes first: 46.5 degrees is 11904, or 0x2E80, stored as 2E 80. Passing
        // through int16_t keeps the sign bits, so -1 degree becomes FF 00. Values must lie from
        // -128 to just under 128.
        const auto raw =
            static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(celsius * 256)));
        set(key, "sp78", {static_cast<std::uint8_t>(raw >> 8), static_cast<std::uint8_t>(raw)});
    }

    // Any other reading as a native-order "flt ".
    void setFloat(const std::string& key, float value) {
        std::vector<std::uint8_t> bytes(4);
        // Copies the bytes in the order of this computer, unlike the other encodings here, which
        // put the high byte first.
        std::memcpy(bytes.data(), &value, 4);
        set(key, "flt ", bytes);
    }

    void setFans(const std::vector<Fan>& fans) {
        set("FNum", "ui8 ", {static_cast<std::uint8_t>(fans.size())});
        for (std::size_t i = 0; i < fans.size(); ++i) {
            // One character for each fan keeps the key at four characters: fan 0 is "F0Ac" and fan
            // 10 is "FAAc". The list of digits allows for 20 fans.
            const std::string digit(1, "0123456789ABCDEFGHIJ"[i]);
            setFanValue("F" + digit + "Ac", fans[i].speed);
            setFanValue("F" + digit + "Mn", fans[i].minimum);
            setFanValue("F" + digit + "Mx", fans[i].maximum);
        }
    }

    // A known key is changed in place and keeps its index, and a new one goes to the end. Type and
    // bytes change under one lock, so no single read meets a half-written entry. Nothing is ever
    // removed: after a shorter list of fans the old fan keys remain and FNum alone tells the new
    // count.
    void set(const std::string& key, const std::string& type, std::vector<std::uint8_t> bytes) {
        std::lock_guard lock(mutex_);
        const std::uint32_t packed = KRSMCKey::pack(key);
        for (Entry& entry : entries_) {
            if (entry.key == packed) {
                entry.type = KRSMCKey::pack(type);
                entry.bytes = std::move(bytes);
                return;
            }
        }
        entries_.push_back({packed, KRSMCKey::pack(type), std::move(bytes)});
    }

    // Changes the answer of openResult() and leaves the key table as it is.
    void setOpenFails(bool fails) { openFails_ = fails; }
    IOReturn openResult() const override {
        return openFails_ ? kIOReturnNotPrivileged : kIOReturnSuccess;
    }

protected:
    IOReturn keyAtIndex(std::uint32_t index, std::uint32_t& key, SMCResult& result) override {
        std::lock_guard lock(mutex_);
        // Index 0 stands for "#KEY", which is not in the list, so entry n of the list has index n
        // + 1.
        if (index == 0) {
            key = countKey;
        } else if (index <= entries_.size()) {
            key = entries_[index - 1].key;
        } else {
            result = SMCResultKeyNotFound;
        }
        return kIOReturnSuccess;
    }

    IOReturn keyInfo(std::uint32_t key, KeyInfo& info, SMCResult& result) override {
        std::lock_guard lock(mutex_);
        if (key == countKey) {
            info = {4, KRSMCKey::pack("ui32"), 0};
        } else if (const Entry* entry = find(key)) {
            // The size is the length of the stored bytes, so it follows whatever set() was last
            // given.
            info = {static_cast<std::uint32_t>(entry->bytes.size()), entry->type, 0};
        } else {
            result = SMCResultKeyNotFound;
        }
        return kIOReturnSuccess;
    }

    IOReturn readKey(std::uint32_t key, std::uint8_t (&bytes)[SMCValueBytes],
                     SMCResult& result) override {
        std::lock_guard lock(mutex_);
        if (key == countKey) {
            // "#KEY" counts itself, so two entries give 3. This must agree with the indexes
            // keyAtIndex() accepts.
            const auto count = static_cast<std::uint32_t>(entries_.size() + 1);
            const std::uint8_t value[] = {
                static_cast<std::uint8_t>(count >> 24), static_cast<std::uint8_t>(count >> 16),
                static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
            std::copy(std::begin(value), std::end(value), bytes);
        } else if (const Entry* entry = find(key)) {
            // Copies just the stored bytes and leaves the rest of the buffer alone. An entry must
            // not be longer than SMCValueBytes.
            std::copy(entry->bytes.begin(), entry->bytes.end(), bytes);
        } else {
            result = SMCResultKeyNotFound;
        }
        return kIOReturnSuccess;
    }

    IOReturn writeKey(std::uint32_t, const std::uint8_t*, std::uint32_t,
                      SMCResult& result) override {
        // Every write is refused this way, so values change through the setters alone.
        result = SMCResultNotWritable;
        return kIOReturnSuccess;
    }

private:
    struct Entry {
        std::uint32_t key;
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
    };

    static constexpr std::uint32_t countKey = KRSMCKey::pack("#KEY");

    // A fan speed in "fpe2" (unsigned, 1/4 rpm).
    void setFanValue(const std::string& key, double rpm) {
        // 1200.5 rpm is 4802, or 0x12C2, stored as 12 C2. The highest speed that fits is 16383.75
        // rpm.
        const auto raw = static_cast<std::uint16_t>(std::lround(rpm * 4));
        set(key, "fpe2", {static_cast<std::uint8_t>(raw >> 8), static_cast<std::uint8_t>(raw)});
    }

    // Call it with the mutex held, and use the pointer no longer than that, since set() may move
    // the entries when the list grows.
    const Entry* find(std::uint32_t key) const {
        for (const Entry& entry : entries_) {
            if (entry.key == key) {
                return &entry;
            }
        }
        return nullptr;
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    bool openFails_ = false;
};
