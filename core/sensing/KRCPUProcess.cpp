#include "core/sensing/KRCPUProcess.h"

#include "platform/foundation/KRWorkspace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

namespace {

QIcon lookUpIcon(const QString& iconName) {
    if (!iconName.isEmpty()) {
        const bool isFile = QDir::isAbsolutePath(iconName);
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

// The icons looked up so far, by icon name, for one icon theme.
struct KnownIcons {
    QString theme;
    QStringList searchPaths;
    QHash<QString, QIcon> icons;
};

KnownIcons& knownIcons() {
    static KnownIcons known;
    return known;
}

// With the application, before the icons would outlive it.
void forgetIcons() {
    knownIcons().icons.clear();
}

} // namespace

QIcon KRCPUProcess::icon() const {
    KnownIcons& known = knownIcons();
    if (known.theme != QIcon::themeName() || known.searchPaths != QIcon::themeSearchPaths()) {
        known = {QIcon::themeName(), QIcon::themeSearchPaths(), {}};
    }
    const auto found = known.icons.constFind(iconName);
    if (found != known.icons.constEnd()) {
        return *found;
    }
    if (known.icons.isEmpty()) {
        qRemovePostRoutine(forgetIcons);
        qAddPostRoutine(forgetIcons);
    }
    const QIcon icon = lookUpIcon(iconName);
    known.icons.insert(iconName, icon);
    return icon;
}
