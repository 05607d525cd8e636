#pragma once

#include "platform/foundation/KRBundle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Makes the desktop know an application bundle: a desktop entry named after its identifier in
// the user's applications folder, which starts its executable and declares the URL schemes of
// its information (CFBundleURLTypes, each with CFBundleURLSchemes) as x-scheme-handler types,
// so that opening such a URL through the desktop starts the application with it.
class KRLaunchServices {
public:
    // $XDG_DATA_HOME/applications.
    static QString applicationsFolder();
    // Null when the identifier cannot name a file.
    static QString desktopEntryPath(const QString& bundleIdentifier);
    // The valid schemes the bundle declares, in lower case.
    static QStringList urlSchemes(const KRBundle& bundle);

    // Writes the entry when it is missing or differs; false with the reason.
    static bool registerBundle(const KRBundle& bundle, QString* error = nullptr);
    // Removes the entry; a missing entry is no error.
    static bool unregisterBundle(const QString& bundleIdentifier, QString* error = nullptr);
};
