/*
 * Reads loosely typed values without the silent conversions of QVariant, by checking the type id
 * before any value is taken out. The entry readers share one pattern: an absent key quietly gives
 * the empty result, and a wrong type gives the same result but is logged with the owner. The two
 * list readers apply the idea to whole arrays, one skipping bad elements and the other rejecting a
 * value that is no list. Nothing is kept between calls.
 */
#include "core/data/KRStoredDictionary.h"

#include <cmath>

namespace {

// Strings are left out on purpose of the check: "5" does not count as a number although QVariant
// could convert it. Booleans are missing as well, so callers that accept them test for them first.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

void logWrongType(const char* owner, const QString& key, const QVariant& value,
                  const char* expected) {
    // An invalid QVariant has no type name, and passing a null pointer to %s is undefined, hence
    // the "null" text.
    qWarning("%s: the stored \"%s\" is a %s, not a %s; it is read as missing", owner,
             qPrintable(key), value.metaType().name() ? value.metaType().name() : "null", expected);
}

} // namespace

QString KRStoredDictionary::stringEntry(const QVariantMap& dictionary, const QString& key,
                                        const char* owner) {
    const auto found = dictionary.constFind(key);
    if (found == dictionary.cend()) {
        return QString();
    }
    // A stored 5 gives a null string here, not "5". A stored empty string passes and comes back
    // non-null, so callers can tell it from a missing entry.
    if (found->typeId() != QMetaType::QString) {
        logWrongType(owner, key, *found, "string");
        return QString();
    }
    return found->toString();
}

bool KRStoredDictionary::boolEntry(const QVariantMap& dictionary, const QString& key,
                                   const char* owner) {
    const auto found = dictionary.constFind(key);
    if (found == dictionary.cend()) {
        return false;
    }
    if (found->typeId() == QMetaType::Bool) {
        return found->toBool();
    }
    if (isNumber(*found)) {
        // Compared as a double, so 0.5 counts as true; converting to an integer first could round
        // or cut a fraction to zero.
        return found->toDouble() != 0;
    }
    logWrongType(owner, key, *found, "boolean");
    return false;
}

std::optional<double> KRStoredDictionary::numberEntry(const QVariantMap& dictionary,
                                                      const QString& key, const char* owner) {
    const auto found = dictionary.constFind(key);
    if (found == dictionary.cend()) {
        return std::nullopt;
    }
    if (found->typeId() == QMetaType::Bool) {
        return found->toBool() ? 1.0 : 0.0;
    }
    // NaN and infinity fail here and are logged like a wrong type. Whole numbers beyond 2^53 lose
    // precision as a double: 9007199254740993 comes back as 9007199254740992.
    if (isNumber(*found) && std::isfinite(found->toDouble())) {
        return found->toDouble();
    }
    logWrongType(owner, key, *found, "number");
    return std::nullopt;
}

// Positions can shift: a dictionary, a 7 and another dictionary give two results, and the log
// names element 1, counted from 0 in the original list.
QList<QVariantMap> KRStoredDictionary::dictionaries(const QVariantList& list, const char* owner) {
    QList<QVariantMap> result;
    result.reserve(list.size());
    for (qsizetype index = 0; index < list.size(); ++index) {
        const QVariant& element = list.at(index);
        if (element.typeId() == QMetaType::QVariantMap) {
            result.append(element.toMap());
        } else {
            qWarning("%s: stored element %lld is a %s, not a dictionary; it is skipped", owner,
                     static_cast<long long>(index),
                     element.metaType().name() ? element.metaType().name() : "null");
        }
    }
    return result;
}

std::optional<QVariantList> KRStoredDictionary::list(const QVariant& value, const QString& key) {
    // Not logged, because a setting that was never stored is a normal case.
    if (!value.isValid()) {
        return std::nullopt;
    }
    // Each string is wrapped in a QVariant so that callers handle one list type. An empty string
    // list gives an empty list, not a missing one.
    if (value.typeId() == QMetaType::QStringList) {
        QVariantList strings;
        for (const QString& string : value.toStringList()) {
            strings.append(string);
        }
        return strings;
    }
    if (value.typeId() != QMetaType::QVariantList) {
        qWarning("The stored \"%s\" is a %s, not a list; it is read as missing", qPrintable(key),
                 value.metaType().name() ? value.metaType().name() : "null");
        return std::nullopt;
    }
    // Just the container has been checked; the elements may be of any type, so callers test each
    // one, as KRSensorMenuDataStore does with its legacy keys.
    return value.toList();
}
