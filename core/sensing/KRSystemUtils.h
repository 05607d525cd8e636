#pragma once

#include "core/data/KRError.h"
#include "platform/host/KRSysctl.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <optional>

// The command runner and system-control values by name, decoded as the readers expect them.
class KRSystemUtils {
public:
    // Runs the program directly (no shell) and returns its standard output. A program that
    // cannot be started, prints nothing, writes anything to standard error or outlives the time
    // limit gives nullopt and an error of code 1 with the reason.
    static std::optional<QString>
    readDataByPath(const QString& path, const QStringList& arguments,
                   std::optional<KRError>* error = nullptr,
                   std::chrono::milliseconds timeLimit = std::chrono::seconds(30));

    // The value as UTF-8 text; "" when the name has no value.
    static QString sysctlNSStringForKey(const QString& name, const KRSysctl& sysctl = host());
    // A 4-byte value as a signed 32-bit and an 8-byte one as a signed 64-bit integer; 0 for
    // any other size or no value.
    static float sysctlFloatForKey(const QString& name, const KRSysctl& sysctl = host());
    static double sysctlDoubleForKey(const QString& name, const KRSysctl& sysctl = host());

    // The running machine's values.
    static const KRSysctl& host();
};
