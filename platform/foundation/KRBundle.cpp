/*
 * Reads a bundle's Info.json once, in the constructor, and answers later questions from info_,
 * which stays empty when the file cannot be opened or is not a JSON object; isValid is then false.
 * The static resource lookups do not use the path of a KRBundle object but the folder that
 * KRResourceLocator gives.
 */
#include "platform/foundation/KRBundle.h"

#include "platform/iokit/KRResourceLocator.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstdio>

KRBundle::KRBundle(const QString& bundlePath) : path_(QDir::cleanPath(bundlePath)) {
    QFile file(path_ + QStringLiteral("/Contents/Info.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        std::fprintf(stderr, "Kelvara: %s is not a JSON object: %s\n", qPrintable(file.fileName()),
                     qPrintable(error.errorString()));
        return;
    }
    info_ = document.object().toVariantMap();
}

QString KRBundle::runningExecutablePath() {
    // canonicalFilePath follows links to the real executable, so starting the program through a
    // symbolic link does not hide its bundle.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

const KRBundle& KRBundle::mainBundle() {
    static const KRBundle bundle = [] {
        // <Name>.app/Contents/MacOS/<executable>
        QDir folder = QFileInfo(runningExecutablePath()).dir();
        // Each cdUp moves folder one level up, and only after the name before it matched:
        // /opt/A.app/Contents/MacOS/a starts in MacOS and ends with folder at /opt/A.app.
        const bool inBundle = folder.dirName() == QLatin1String("MacOS") && folder.cdUp() &&
                              folder.dirName() == QLatin1String("Contents") && folder.cdUp() &&
                              folder.dirName().endsWith(QLatin1String(".app"));
        return KRBundle(inBundle ? folder.path() : QString());
    }();
    return bundle;
}

QString KRBundle::resourcesPath() {
    return QString::fromStdString(KRResourceLocator::resourcesPath());
}

QString KRBundle::pathForResource(const QString& name, const QString& extension,
                                  const QString& subdirectory) {
    const QString root = resourcesPath();
    if (root.isEmpty() || name.isEmpty()) {
        return QString();
    }
    const QString fileName = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    // cleanPath resolves ".." in the text: with root /r, the name "../r2/x" becomes /r2/x, which
    // fails the prefix test below. The slash added there matters, since /r2/x does start with /r.
    const QString path = QDir::cleanPath(
        root + (subdirectory.isEmpty() ? QString() : QLatin1Char('/') + subdirectory) +
        QLatin1Char('/') + fileName);
    // A name never reaches outside the resources.
    if (!path.startsWith(QDir::cleanPath(root) + QLatin1Char('/'))) {
        return QString();
    }
    return QFileInfo::exists(path) ? path : QString();
}

// A value of another type counts as missing, so a numeric identifier gives a null string.
QString KRBundle::infoString(const char* key) const {
    const QVariant value = info_.value(QString::fromLatin1(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString KRBundle::bundleIdentifier() const {
    return infoString("CFBundleIdentifier");
}

// Unlike infoString, this accepts a number too: 42 in the JSON gives "42".
QString KRBundle::buildNumber() const {
    const QVariant value = info_.value(QStringLiteral("CFBundleVersion"));
    return value.isValid() ? value.toString() : QString();
}

QString KRBundle::shortVersion() const {
    return infoString("CFBundleShortVersionString");
}

QString KRBundle::executablePath() const {
    const QString name = infoString("CFBundleExecutable");
    // The name has to be a single path component, which keeps the result directly inside
    // Contents/MacOS; whether the file exists is not checked.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") ||
        name == QLatin1String(".")) {
        return QString();
    }
    return path_ + QStringLiteral("/Contents/MacOS/") + name;
}

QString KRBundle::resourcePath() const {
    return path_ + QStringLiteral("/Contents/Resources");
}
