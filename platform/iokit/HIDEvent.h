#pragma once

#include <cstdint>

// One reading of a HID service: an event of one type whose value sits in the base field of that
// type (the type shifted left by 16 bits). Any other field reads as 0.
class HIDEvent {
public:
    HIDEvent(std::uint32_t type, double value) : type_(type), value_(value) {}

    static constexpr std::uint32_t baseField(std::uint32_t type) { return type << 16; }

    std::uint32_t type() const { return type_; }
    double floatValue(std::uint32_t field) const { return field == baseField(type_) ? value_ : 0; }

private:
    std::uint32_t type_;
    double value_;
};
