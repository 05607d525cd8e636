#include "tools/chart-gallery/KRChartGallery.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The appearance is chosen in the gallery's own defaults domain.
    QCoreApplication::setApplicationName(QStringLiteral("kelvara-chart-gallery"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the charts with sample data."));
    parser.addHelpOption();
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write every chart as PNG files into <dir>."),
                                    QStringLiteral("dir"));
    parser.addOption(output);
    parser.process(app);
    if (parser.isSet(output)) {
        // Rendering files leaves the user's settings alone: the appearance switch goes into a
        // configuration folder of its own.
        QTemporaryDir config;
        if (!config.isValid()) {
            std::fprintf(stderr, "kelvara-chart-gallery: cannot create a temporary folder\n");
            return 1;
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QStringList written;
        QString error;
        if (!KRChartGallery::renderAll(parser.value(output), &written, &error)) {
            std::fprintf(stderr, "kelvara-chart-gallery: %s\n", qPrintable(error));
            return 1;
        }
        for (const QString& path : written) {
            std::printf("%s\n", qPrintable(path));
        }
        return 0;
    }
    const auto window = KRChartGallery::window();
    window->show();
    return app.exec();
}
