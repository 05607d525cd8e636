#pragma once

#include "platform/host/KRSysctl.h"

#include <QtCore/QString>

// System-control values by name, decoded as the readers expect them.
class KRSystemUtils {
public:
    // The value as UTF-8 text; "" when the name has no value.
    static QString sysctlNSStringForKey(const QString& name, const KRSysctl& sysctl = host());
    // A 4-byte value as a signed 32-bit and an 8-byte one as a signed 64-bit integer; 0 for
    // any other size or no value.
    static float sysctlFloatForKey(const QString& name, const KRSysctl& sysctl = host());
    static double sysctlDoubleForKey(const QString& name, const KRSysctl& sysctl = host());

    // The running machine's values.
    static const KRSysctl& host();
};
