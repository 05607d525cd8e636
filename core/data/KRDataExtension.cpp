/*
 * Turns nested variants into CBOR bytes and back, refusing the whole value when one part does not
 * qualify. encode() and decode() recurse in the same way, carrying the depth and giving nullopt on
 * failure, which passes up through the levels; the two public methods add or check the outer tag
 * and turn failure into an empty result. Decoding also needs one complete tagged document and the
 * class of each value in the caller's set.
 */
#include "core/data/KRDataExtension.h"

#include <QtCore/QCborArray>
#include <QtCore/QCborMap>
#include <QtCore/QCborStreamReader>
#include <QtCore/QCborValue>
#include <QtCore/QDateTime>

#include <optional>

namespace {

using Class = KRDataExtension::ArchiveClass;

// Archives are nested only as deep as a person writes values by hand; anything deeper is refused
// rather than walked.
constexpr int kMaxDepth = 32;

std::optional<QCborValue> encode(const QVariant& value, int depth) {
    // The outermost value has depth 0, so a number inside 32 nested lists, at depth 32, still
    // passes and one inside 33 does not.
    if (depth > kMaxDepth) {
        return std::nullopt;
    }
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap: {
        QCborMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
            auto encoded = encode(it.value(), depth + 1);
            if (!encoded) {
                return std::nullopt;
            }
            map.insert(it.key(), *encoded);
        }
        return QCborValue(map);
    }
    case QMetaType::QVariantList: {
        QCborArray array;
        for (const QVariant& element : value.toList()) {
            auto encoded = encode(element, depth + 1);
            if (!encoded) {
                return std::nullopt;
            }
            array.append(*encoded);
        }
        return QCborValue(array);
    }
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        // Integers are widened to 64 bits, so an Int 5 comes back as a qlonglong 5. ULongLong and
        // ULong are not listed and are refused by the default, whatever their value.
        return QCborValue(static_cast<qint64>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QCborValue(value.toDouble());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? std::optional(QCborValue(value.toDateTime()))
                                            : std::nullopt;
    default:
        // An invalid variant also ends here, so a dictionary with one unset value is not archived
        // at all.
        return std::nullopt;
    }
}

std::optional<QVariant> decode(const QCborValue& value, const QSet<Class>& classes, int depth) {
    if (depth > kMaxDepth) {
        return std::nullopt;
    }
    auto allowed = [&](Class c) { return classes.contains(c); };
    if (value.isMap() && allowed(Class::Dictionary)) {
        QVariantMap map;
        const QCborMap source = value.toMap();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
            auto decoded = decode(it.value(), classes, depth + 1);
            // One key that is not text, or one refused value, fails the whole map; a partial
            // dictionary is never returned.
            if (!it.key().isString() || !decoded) {
                return std::nullopt;
            }
            map.insert(it.key().toString(), *decoded);
        }
        return map;
    }
    if (value.isArray() && allowed(Class::Array)) {
        QVariantList list;
        for (const QCborValue& element : value.toArray()) {
            auto decoded = decode(element, classes, depth + 1);
            if (!decoded) {
                return std::nullopt;
            }
            list.append(*decoded);
        }
        return list;
    }
    if (value.isString() && allowed(Class::String)) {
        return value.toString();
    }
    // Booleans count as numbers. With Dictionary and Number allowed, {"speed": 1200} is read; with
    // Dictionary alone the 1200 is refused and the result is null.
    if (allowed(Class::Number)) {
        if (value.isInteger()) {
            return QVariant::fromValue<qlonglong>(value.toInteger());
        }
        if (value.isDouble()) {
            return value.toDouble();
        }
        if (value.isBool()) {
            return value.toBool();
        }
    }
    if (value.isByteArray() && allowed(Class::Data)) {
        return value.toByteArray();
    }
    if (value.isDateTime() && allowed(Class::Date) && value.toDateTime().isValid()) {
        return value.toDateTime();
    }
    return std::nullopt;
}

} // namespace

QVariant KRDataExtension::toObjectOfClasses(const QByteArray& data,
                                            const QSet<ArchiveClass>& classes) {
    QCborStreamReader reader(data);
    const QCborValue document = QCborValue::fromCbor(reader);
    // The offset test refuses bytes left over after the document, such as 12 bytes of which the
    // first 10 form it. Signature is CBOR's self-description tag: it marks the format and carries
    // no key or checksum.
    if (reader.lastError() != QCborError::NoError || reader.currentOffset() != data.size() ||
        !document.isTag() || document.tag() != QCborKnownTags::Signature) {
        return {};
    }
    return decode(document.taggedValue(), classes, 0).value_or(QVariant());
}

QByteArray KRDataExtension::archivedDataWithObject(const QVariant& object) {
    const auto encoded = encode(object, 0);
    if (!encoded) {
        return {};
    }
    return QCborValue(QCborKnownTags::Signature, *encoded).toCbor();
}
