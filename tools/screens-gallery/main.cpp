// kelvara-screens-gallery: the screens over the store of a simulated Mac (KELVARA_MACHINE), in a
// window or, with --output, as PNG files light and dark. It runs in folders of its own and
// without the session bus, so it never touches the user's store, settings or running programs.
#include "tools/gallery/KRGalleryMain.h"
#include "tools/screens-gallery/KRScreensGallery.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kelvara-screens-XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "kelvara-screens-gallery: cannot create a temporary folder\n");
        return 1;
    }
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                             "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR"}) {
        const QString path = home.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        setenv(name, QFile::encodeName(path).constData(), 1);
    }
    // Notifications then stay in this process.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvara-screens-gallery", 1);
    setenv("KELVARA_RESOURCES", KELVARA_SOURCE_DIR "/resources", 0);
    return KRGalleryMain::run(
        argc, argv,
        {QStringLiteral("kelvara-screens-gallery"),
         QStringLiteral("Shows the screens over the store of a simulated Mac (KELVARA_MACHINE)."),
         QStringLiteral("Write every screen as PNG files into <dir>."),
         &KRScreensGallery::renderAll, &KRScreensGallery::window});
}
