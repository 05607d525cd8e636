#pragma once

#include <QtCore/QString>

// File operations the installer and the uninstaller build on. None of them follows a symbolic
// link: a link is copied or removed as the link itself.
class KRFileManager {
public:
    // Copies a file, a link or a folder with everything in it to a destination where nothing is
    // yet, keeping the permission bits (never the set-user-ID and set-group-ID bits). A failed
    // copy removes what it made.
    static bool copyItem(const QString& source, const QString& destination,
                         QString* error = nullptr);

    // Removes a file, a link, or a folder with everything in it. Refuses an empty or relative
    // path and the root folder; a missing item is an error too.
    static bool removeItem(const QString& path, QString* error = nullptr);

    // Puts a copy of source at destination: the copy is made beside the destination under a
    // hidden temporary name and then takes the destination's place, so a failed copy leaves
    // whatever was there before.
    static bool replaceItem(const QString& source, const QString& destination,
                            QString* error = nullptr);

    // Whether a name in a folder is one of replaceItem's temporary siblings of the item named.
    static bool isTemporarySibling(const QString& fileName, const QString& itemName);

    // Whether anything, a dangling link included, is at the path.
    static bool itemExists(const QString& path);
};
