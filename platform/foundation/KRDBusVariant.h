#pragma once

#include <QtCore/QVariant>

class QDBusArgument;

// Values crossing the session bus. QtDBus hands nested arrays and dictionaries of a received
// message back as QDBusArgument and variants as QDBusVariant; the receiving edge turns them into
// plain QVariant lists, maps and values here, once, recursively.
class KRDBusVariant {
public:
    static QVariant toPlain(const QVariant& value);
    static QVariantMap toPlainMap(const QVariant& value);

    // The part of a map the bus can carry: booleans, numbers, strings, byte arrays and lists and
    // maps of them. Anything else is left out and named in `dropped`.
    static QVariantMap sendable(const QVariantMap& map, QStringList* dropped);

private:
    static QVariant fromArgument(const QDBusArgument& argument);
    static bool sendableValue(const QVariant& value, QVariant* out);
};
