#pragma once

#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRRunningApplication.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

// Finding, starting and listing applications. An application is started by running its
// bundle's executable directly, never through a shell, detached from the caller.
class KRWorkspace {
public:
    // Success, and a description of the failure (null on success).
    using OpenCompletion = std::function<void(bool success, const QString& error)>;

    static std::vector<KRRunningApplication> runningApplications(const QString& bundleIdentifier);
    static bool isRunning(const QString& bundleIdentifier);

    // Starts the application of the bundle; the completion (when given) runs on the main queue.
    static void openApplication(const QString& bundlePath, OpenCompletion completion);
    // The same, with the arguments for its executable.
    static void openApplication(const QString& bundlePath, const QStringList& arguments,
                                OpenCompletion completion);
    // Starts the application with the bundle identifier wherever it is found; false when none.
    static bool launchApplication(const QString& bundleIdentifier);
    // Hands the URL to the running application with the identifier, or, when none runs, starts
    // it with the URL as its argument, so the URL waits in it until it handles links. False, with
    // the reason, when neither can be done.
    static bool openURL(const QString& url, const QString& bundleIdentifier,
                        QString* error = nullptr);

    // Where the application with the identifier is: the place it last ran from, else the main
    // bundle, the bundles inside it or beside it, or the install folder. Null when not found.
    static QString pathForApplication(const QString& bundleIdentifier);
    static void registerApplication(const KRBundle& bundle);

    // The icon theme's names for the icon of a file, by its type: the type's own icon, then the
    // generic one of its kind ("application-x-executable").
    static QStringList iconNamesForFile(const QString& path);

    // Opens the file or folder with the desktop's default application for its type: the
    // desktop's opener (xdg-open) is started directly, never through a shell, with the file's
    // URL as its one argument. False when nothing is at the path or the opener cannot start.
    static bool openFile(const QString& path);

    enum class RevealResult { SelectedInFileManager, OpenedFolder, Failed };
    using RevealCompletion = std::function<void(RevealResult result)>;

    // Shows the file selected in the desktop's file manager (ShowItems of
    // org.freedesktop.FileManager1 on the session bus). When no file manager answers, or there is
    // no file at the path yet, the file's folder is opened instead. Returns at once; the
    // completion (when given) runs on the main thread once that is done.
    static void activateFileViewerSelectingFile(const QString& path,
                                                RevealCompletion completion = {});
};
