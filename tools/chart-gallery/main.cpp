/*
 * Passes the chart gallery's texts, its PNG writer and its window builder to the shared command
 * line, whose result becomes the exit code.
 */
#include "tools/chart-gallery/KRChartGallery.h"
#include "tools/gallery/KRGalleryMain.h"

int main(int argc, char** argv) {
    return KRGalleryMain::run(argc, argv,
                              {QStringLiteral("kelvara-chart-gallery"),
                               QStringLiteral("Shows the charts with sample data."),
                               QStringLiteral("Write every chart as PNG files into <dir>."),
                               &KRChartGallery::renderAll, &KRChartGallery::window});
}
