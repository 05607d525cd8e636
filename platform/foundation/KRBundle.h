#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// An application bundle: a folder <Name>.app with Contents/Info.json (CFBundleIdentifier,
// CFBundleVersion, CFBundleShortVersionString, CFBundleExecutable), Contents/MacOS/<executable>,
// Contents/Frameworks/ and Contents/Resources/.
class KRBundle {
public:
    explicit KRBundle(const QString& bundlePath);

    // The bundle of the running executable; invalid when it does not run from one.
    static const KRBundle& mainBundle();
    static QString runningExecutablePath();

    // The folder that holds the resources: KELVARA_RESOURCES when set (never in a process with
    // raised privileges), else the main bundle's Contents/Resources; null when neither exists.
    static QString resourcesPath();
    // A resource file by name, extension and optional subfolder; null when there is none.
    static QString pathForResource(const QString& name, const QString& extension,
                                   const QString& subdirectory = QString());

    bool isValid() const { return !bundleIdentifier().isEmpty(); }
    const QString& bundlePath() const { return path_; }
    const QVariantMap& infoDictionary() const { return info_; }
    QString bundleIdentifier() const;
    QString buildNumber() const;
    QString shortVersion() const;
    // Contents/MacOS/<CFBundleExecutable>; null when the name is missing or leaves the folder.
    QString executablePath() const;
    QString resourcePath() const;

private:
    QString infoString(const char* key) const;

    QString path_;
    QVariantMap info_;
};
