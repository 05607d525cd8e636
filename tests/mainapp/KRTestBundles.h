#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>

// Small application bundles for the installer's tests: an Info.json with the identifier and
// build number, and an executable that only says which copy it is.
inline void krWriteFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

inline QByteArray krReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void krMakeBundle(const QString& path, const QString& identifier, int build,
                         const QByteArray& copy = "source") {
    const QString name = QFileInfo(path).completeBaseName();
    krWriteFile(path + QStringLiteral("/Contents/Info.json"),
                QStringLiteral(R"({"CFBundleIdentifier": "%1", "CFBundleName": "%2",
                                 "CFBundleExecutable": "%2", "CFBundleVersion": "%3"})")
                    .arg(identifier, name)
                    .arg(build)
                    .toUtf8());
    const QString executable = path + QStringLiteral("/Contents/MacOS/") + name;
    krWriteFile(executable, "#!/bin/sh\n# " + copy + "\n");
    QFile::setPermissions(executable, QFile::permissions(executable) | QFile::ExeOwner);
}
