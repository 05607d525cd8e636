/*
 * Runs a gallery program in one of two modes chosen by the output option. With a directory, the
 * gallery's renderAll writes files and the paths are printed, or the error goes to stderr with
 * exit code 1. Without one, the gallery's window is shown and the event loop runs until it ends.
 */
#include "tools/gallery/KRGalleryMain.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>

int KRGalleryMain::run(int argc, char** argv, const Gallery& gallery) {
    QApplication app(argc, argv);
    // The appearance is chosen in the gallery's own defaults domain.
    QCoreApplication::setApplicationName(gallery.programName);
    QCommandLineParser parser;
    parser.setApplicationDescription(gallery.description);
    parser.addHelpOption();
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    gallery.outputHelp, QStringLiteral("dir"));
    parser.addOption(output);
    parser.process(app);
    if (parser.isSet(output)) {
        // Rendering files leaves the user's settings alone: the appearance switch goes into a
        // configuration folder of its own.
        QTemporaryDir config;
        if (!config.isValid()) {
            std::fprintf(stderr, "%s: cannot create a temporary folder\n",
                         qPrintable(gallery.programName));
            return 1;
        }
        // Set before renderAll, so the appearance it stores lands in config, whose folder is
        // deleted on leaving this block.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QStringList written;
        QString error;
        if (!gallery.renderAll(parser.value(output), &written, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(gallery.programName), qPrintable(error));
            return 1;
        }
        for (const QString& path : written) {
            std::printf("%s\n", qPrintable(path));
        }
        return 0;
    }
    // Declared after app, so the widgets are destroyed before the QApplication they depend on.
    const auto window = gallery.window();
    window->show();
    return app.exec();
}
