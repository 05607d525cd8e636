#pragma once

#include <QtCore/QString>
#include <QtGui/QIcon>

#include <cstdint>

// One busy process: its id, executable name, the running application's name (null for a process
// that is not an application) and its processor use in percent, 100 being one busy processor.
struct KRCPUProcess {
    std::int64_t pid = 0;
    QString command;
    QString name;
    double usage = 0;
    // The application's icon: a name of the icon theme or an image's path; null without one.
    QString iconName;

    // The application's icon from the icon theme, else the icon of a program file ("/bin/bash"),
    // looked up once per icon name while the icon theme stays the same and kept. Needs the GUI
    // application; on the main thread.
    QIcon icon() const;
};
