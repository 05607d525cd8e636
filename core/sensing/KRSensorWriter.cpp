#include "core/sensing/KRSensorWriter.h"

#include "core/sensing/KRSystemDevice.h"
#include "platform/iokit/KRSMCKey.h"

#include <QtCore/QString>

#include <cstdint>
#include <cstring>

namespace {

// The older machines' minimum speed key holds two bytes ("fpe2": rpm × 4).
constexpr unsigned long LargestMinimumValue = 0xffff;

// The speed as a 32-bit float, its bytes in memory order.
QString targetSpeedValue(unsigned long speed) {
    const float value = static_cast<float>(speed);
    std::uint8_t bytes[sizeof(value)];
    std::memcpy(bytes, &value, sizeof(value));
    return QString::asprintf("%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
}

QString fanKey(const char* format, unsigned long fan) {
    return QString::asprintf(format, KRSMCKey::FanNumbers[fan]);
}

} // namespace

KRSensorWriter::KRSensorWriter() : smc_(std::make_unique<SMCWrapper>()) {}

bool KRSensorWriter::setSpeed(unsigned long speed, unsigned long fan, bool autoMode) {
    if (fan >= KRSMCKey::FanNumberCount) {
        return false;
    }
    if (KRSystemDevice::device().modelInfo()->isT2ChipSupport()) {
        // Only the target decides: a machine may refuse the mode and still take the speed.
        smc_->setExternalValue(autoMode ? QStringLiteral("00") : QStringLiteral("01"),
                               fanKey("F%cMd", fan));
        return smc_->setExternalValue(targetSpeedValue(speed), fanKey("F%cTg", fan));
    }
    if (speed > LargestMinimumValue / 4) {
        return false;
    }
    return smc_->setExternalValue(QString::asprintf("%04lx", speed * 4), fanKey("F%cMn", fan));
}
