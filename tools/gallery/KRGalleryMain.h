#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

// The command line shared by the gallery programs: a window to look at, or, with --output DIR,
// PNG files of every scene written into DIR.
class KRGalleryMain {
public:
    struct Gallery {
        QString programName;
        QString description;
        QString outputHelp;
        std::function<bool(const QString& directory, QStringList* written, QString* error)>
            renderAll;
        std::function<std::unique_ptr<QWidget>()> window;
    };

    static int run(int argc, char** argv, const Gallery& gallery);
};
