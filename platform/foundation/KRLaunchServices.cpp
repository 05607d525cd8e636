/*
 * Turns a bundle's information into a desktop entry file and removes that file again. Registering
 * and unregistering both get the path from desktopEntryPath, so the identifier alone is enough to
 * find the entry later. registerBundle collects the URL schemes first, because they decide both
 * the field code on the Exec line and the MimeType key, then builds the entry in memory and
 * compares it with the file on disk.
 */
#include "platform/foundation/KRLaunchServices.h"

#include "platform/foundation/KRDesktopEntry.h"
#include "platform/foundation/KRFileManager.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

namespace {

bool fail(QString* error, const QString& message) {
    if (error) {
        *error = message;
    }
    return false;
}

} // namespace

QString KRLaunchServices::applicationsFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/applications");
}

QString KRLaunchServices::desktopEntryPath(const QString& bundleIdentifier) {
    // At least two parts joined by dots are needed, and a slash is refused, which keeps the file
    // inside the applications folder: "org.example.app" passes, "app" and "../app" do not.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+$"));
    const QString folder = applicationsFolder();
    if (folder.isEmpty() || !name.match(bundleIdentifier).hasMatch()) {
        return QString();
    }
    return folder + QLatin1Char('/') + bundleIdentifier + QStringLiteral(".desktop");
}

QStringList KRLaunchServices::urlSchemes(const KRBundle& bundle) {
    static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    QStringList schemes;
    const QVariantList types =
        bundle.infoDictionary().value(QStringLiteral("CFBundleURLTypes")).toList();
    for (const QVariant& type : types) {
        const QVariantList names =
            type.toMap().value(QStringLiteral("CFBundleURLSchemes")).toList();
        for (const QVariant& value : names) {
            // Schemes do not depend on case, so they are lowered before the checks: "Foo" and
            // "foo" give one entry, while "1foo" is dropped because a scheme starts with a letter.
            const QString lower = value.toString().toLower();
            if (scheme.match(lower).hasMatch() && !schemes.contains(lower)) {
                schemes << lower;
            }
        }
    }
    return schemes;
}

bool KRLaunchServices::registerBundle(const KRBundle& bundle, QString* error) {
    const QString path = desktopEntryPath(bundle.bundleIdentifier());
    if (path.isEmpty()) {
        return fail(
            error,
            QStringLiteral("the bundle at %1 has no usable identifier").arg(bundle.bundlePath()));
    }
    const QStringList schemes = urlSchemes(bundle);
    // "%u" is where the desktop puts the URL being opened; a bundle without schemes is started
    // without an argument.
    const auto exec = KRDesktopEntry::execLine(
        {bundle.executablePath()},
        schemes.isEmpty() ? QStringList() : QStringList{QStringLiteral("%u")});
    if (!exec) {
        return fail(error, QStringLiteral("the executable of %1 cannot be named in a desktop entry")
                               .arg(bundle.bundlePath()));
    }
    const QString name = bundle.infoDictionary().value(QStringLiteral("CFBundleName")).toString();
    KRDesktopEntry entry;
    entry.setValue(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.setValue(QStringLiteral("Name"), name.isEmpty() ? bundle.bundleIdentifier() : name);
    entry.setValue(QStringLiteral("Exec"), *exec);
    entry.setValue(QStringLiteral("Terminal"), QStringLiteral("false"));
    entry.setValue(QStringLiteral("Categories"), QStringLiteral("System;Monitor;"));
    if (!schemes.isEmpty()) {
        QString types;
        for (const QString& scheme : schemes) {
            // Each item ends with a semicolon, the last one too: "foo" and "bar" become
            // "x-scheme-handler/foo;x-scheme-handler/bar;".
            types += QStringLiteral("x-scheme-handler/") + scheme + QLatin1Char(';');
        }
        entry.setValue(QStringLiteral("MimeType"), types);
    }
    QFile existing(path);
    // Compares the exact bytes, so an unchanged registration leaves the file untouched. A file
    // that is missing or cannot be opened goes on to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == entry.serialized()) {
        return true;
    }
    return entry.write(path, error);
}

bool KRLaunchServices::unregisterBundle(const QString& bundleIdentifier, QString* error) {
    const QString path = desktopEntryPath(bundleIdentifier);
    if (path.isEmpty()) {
        return fail(error, QStringLiteral("\"%1\" names no desktop entry").arg(bundleIdentifier));
    }
    // QFile::remove fails on a missing file, hence the test first; itemExists also sees a dangling
    // link, which is then removed.
    if (KRFileManager::itemExists(path) && !QFile::remove(path)) {
        return fail(error, QStringLiteral("cannot remove %1").arg(path));
    }
    return true;
}
