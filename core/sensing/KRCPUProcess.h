#pragma once

#include <QtCore/QString>

#include <cstdint>

// One busy process: its id, executable name, the running application's name (null for a process
// that is not an application) and its processor use in percent, 100 being one busy processor.
struct KRCPUProcess {
    std::int64_t pid = 0;
    QString command;
    QString name;
    double usage = 0;
};
