/*
 * Gives KRGalleryMain::run the gallery's name and texts with renderAll and window as callbacks,
 * and exits with its result.
 */
#include "tools/gallery/KRGalleryMain.h"
#include "tools/ui-gallery/KRUIGallery.h"

int main(int argc, char** argv) {
    return KRGalleryMain::run(
        argc, argv,
        {QStringLiteral("kelvara-ui-gallery"),
         QStringLiteral("Shows the setting rows, controls and status-item views."),
         QStringLiteral("Write every view as PNG files into <dir>."), &KRUIGallery::renderAll,
         &KRUIGallery::window});
}
