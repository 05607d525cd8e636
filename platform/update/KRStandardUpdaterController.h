#pragma once

#include "platform/update/KRUpdater.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>

// The updater with its own user interface: a check the user asks for always ends in a message
// (also when there is no feed to read), and an automatic check speaks only when it found a newer
// version. Main thread only.
class KRStandardUpdaterController {
public:
    struct Message {
        QString text;
        QString informativeText;
        // The download page to offer, when there is one.
        QUrl downloadURL;
    };

    explicit KRStandardUpdaterController(bool startingUpdater);
    ~KRStandardUpdaterController();

    KRUpdater& updater() { return *updater_; }
    void startUpdater();

    // The user's check, with the result in a window of its own; sender is the control that
    // asked (its window becomes the parent).
    void checkForUpdates(QWidget* sender);

    // What a check's result tells the user; application names the program and the version it
    // runs as "1.0.0 (100)".
    static Message messageForResult(const KRUpdater::Result& result, const QString& application,
                                    const QString& runningVersion);

private:
    static void show(QWidget* parent, const Message& message);

    std::unique_ptr<KRUpdater> updater_;
};
