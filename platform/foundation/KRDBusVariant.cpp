/*
 * Converts values in both directions across the bus. Incoming, toPlain unwraps the QtDBus types
 * and leaves data still in marshalled form to fromArgument, which calls toPlain on each piece, so
 * the two recurse together down to plain values. Outgoing, sendable passes the top-level entries
 * of a map through sendableValue, which recurses into lists and maps.
 */
#include "platform/foundation/KRDBusVariant.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusSignature>
#include <QtDBus/QDBusVariant>

QVariant KRDBusVariant::toPlain(const QVariant& value) {
    const int type = value.userType();
    if (type == qMetaTypeId<QDBusArgument>()) {
        return fromArgument(value.value<QDBusArgument>());
    }
    // A variant may hold another variant or a container, hence the recursion instead of returning
    // the inner value directly.
    if (type == qMetaTypeId<QDBusVariant>()) {
        return toPlain(value.value<QDBusVariant>().variant());
    }
    if (type == qMetaTypeId<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (type == qMetaTypeId<QDBusSignature>()) {
        return value.value<QDBusSignature>().signature();
    }
    // A container that is already a plain QVariantList can still hold wrapped items.
    if (type == QMetaType::QVariantList) {
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            list.append(toPlain(item));
        }
        return list;
    }
    if (type == QMetaType::QVariantMap) {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            map.insert(it.key(), toPlain(it.value()));
        }
        return map;
    }
    return value;
}

// A value that is not a map gives an empty map, which a caller cannot tell from an empty map that
// was received.
QVariantMap KRDBusVariant::toPlainMap(const QVariant& value) {
    const QVariant plain = toPlain(value);
    return plain.typeId() == QMetaType::QVariantMap ? plain.toMap() : QVariantMap();
}

// Consumes the argument from front to back: each asVariant takes one element and moves on, so the
// begin and end calls must pair up around exactly their own elements.
QVariant KRDBusVariant::fromArgument(const QDBusArgument& argument) {
    switch (argument.currentType()) {
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            // The key comes before its value in the stream, so these two reads cannot change
            // places.
            const QVariant key = toPlain(argument.asVariant());
            const QVariant item = toPlain(argument.asVariant());
            argument.endMapEntry();
            // QVariantMap has only string keys, so an integer key 7 becomes "7".
            map.insert(key.toString(), item);
        }
        argument.endMap();
        return map;
    }
    case QDBusArgument::ArrayType: {
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd()) {
            list.append(toPlain(argument.asVariant()));
        }
        argument.endArray();
        return list;
    }
    // A structure is not told apart from an array afterwards: (1, "a") becomes a list of two
    // items, and the position is all that identifies a field.
    case QDBusArgument::StructureType: {
        QVariantList list;
        argument.beginStructure();
        while (!argument.atEnd()) {
            list.append(toPlain(argument.asVariant()));
        }
        argument.endStructure();
        return list;
    }
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        return toPlain(argument.asVariant());
    default:
        return QVariant();
    }
}

// Says whether the value can be sent and writes the converted value to out only on success. Lists
// and maps are all or nothing: one item that cannot be sent rejects the whole container.
bool KRDBusVariant::sendableValue(const QVariant& value, QVariant* out) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        *out = value;
        return true;
    // Widened to 64 bits with the sign kept: a short of -5 is sent as a qlonglong of -5.
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        *out = QVariant::fromValue<qlonglong>(value.toLongLong());
        return true;
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        *out = QVariant::fromValue<qulonglong>(value.toULongLong());
        return true;
    // D-Bus has no single-precision type, so a float travels as a double.
    case QMetaType::Float:
        *out = value.toDouble();
        return true;
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            QVariant converted;
            if (!sendableValue(item, &converted)) {
                return false;
            }
            list.append(converted);
        }
        *out = list;
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            QVariant converted;
            if (!sendableValue(it.value(), &converted)) {
                return false;
            }
            map.insert(it.key(), converted);
        }
        *out = map;
        return true;
    }
    default:
        return false;
    }
}

// Only top-level keys are reported: if "a" holds a map with one value that cannot be sent, all of
// "a" is left out and dropped names "a". dropped may be null.
QVariantMap KRDBusVariant::sendable(const QVariantMap& map, QStringList* dropped) {
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QVariant converted;
        if (sendableValue(it.value(), &converted)) {
            result.insert(it.key(), converted);
        } else if (dropped) {
            dropped->append(it.key());
        }
    }
    return result;
}
