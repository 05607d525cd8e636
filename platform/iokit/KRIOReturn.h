#pragma once

#include <cstdint>

// Result codes of the device services, with the values the SMC client prints and compares.
using IOReturn = std::uint32_t;

inline constexpr IOReturn kIOReturnSuccess = 0;
inline constexpr IOReturn kIOReturnError = 0xe00002bc;
inline constexpr IOReturn kIOReturnNoDevice = 0xe00002c0;
inline constexpr IOReturn kIOReturnNotPrivileged = 0xe00002c1;
inline constexpr IOReturn kIOReturnBadArgument = 0xe00002c2;
inline constexpr IOReturn kIOReturnUnsupported = 0xe00002c7;
inline constexpr IOReturn kIOReturnNotOpen = 0xe00002cd;
inline constexpr IOReturn kIOReturnNotFound = 0xe00002f0;
