#pragma once

#include "platform/host/KRHostSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

// The operating system's identification: the fields of /etc/os-release, or of
// /usr/lib/os-release where the first is missing.
class KROSRelease {
public:
    explicit KROSRelease(KRHostSource source = KRHostSource::current());

    struct Identification {
        // The system's name ("Debian GNU/Linux").
        QString name;
        // The name for people, with the version ("Debian GNU/Linux 12 (bookworm)").
        QString prettyName;
    };

    // Empty when neither file can be read.
    QHash<QString, QString> fields() const;
    // Each is "Linux" where the file gives none, as os-release itself defines.
    Identification identification() const;

    // KEY=VALUE lines, values bare or in single or double quotes; in double quotes a backslash
    // keeps the next of " \ $ ` as it is. Comments, blank lines and malformed lines are skipped.
    static QHash<QString, QString> parse(const QByteArray& text);

private:
    KRHostSource source_;
};
