/*
 * Finds a picture for a process: its own icon if that can be had, else the first theme icon listed
 * for a shell program, else a null icon.
 */
#include "core/sensing/KRCPUProcess.h"

#include "platform/foundation/KRWorkspace.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

QIcon KRCPUProcess::icon() const {
    if (!iconName.isEmpty()) {
        const bool isFile = QDir::isAbsolutePath(iconName);
        // A path without a file behind it gives a null icon, which leads on to the fallback.
        const QIcon own = isFile ? (QFileInfo(iconName).isFile() ? QIcon(iconName) : QIcon())
                                 : QIcon::fromTheme(iconName);
        if (!own.isNull()) {
            return own;
        }
    }
    for (const QString& name : KRWorkspace::iconNamesForFile(QStringLiteral("/bin/bash"))) {
        if (QIcon::hasThemeIcon(name)) {
            return QIcon::fromTheme(name);
        }
    }
    return {};
}
