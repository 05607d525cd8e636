#include "tools/ui-gallery/KRUIGallery.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The appearance is chosen in the gallery's own defaults domain.
    QCoreApplication::setApplicationName(QStringLiteral("kelvara-ui-gallery"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows the setting rows, controls and status-item views."));
    parser.addHelpOption();
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write every view as PNG files into <dir>."),
                                    QStringLiteral("dir"));
    parser.addOption(output);
    parser.process(app);
    if (parser.isSet(output)) {
        // Rendering files leaves the user's settings alone: the appearance switch goes into a
        // configuration folder of its own.
        QTemporaryDir config;
        if (!config.isValid()) {
            std::fprintf(stderr, "kelvara-ui-gallery: cannot create a temporary folder\n");
            return 1;
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QStringList written;
        QString error;
        if (!KRUIGallery::renderAll(parser.value(output), &written, &error)) {
            std::fprintf(stderr, "kelvara-ui-gallery: %s\n", qPrintable(error));
            return 1;
        }
        for (const QString& path : written) {
            std::printf("%s\n", qPrintable(path));
        }
        return 0;
    }
    const auto window = KRUIGallery::window();
    window->show();
    return app.exec();
}
