#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

// Typed reads of the dictionary forms kept in the shared suite and in bundle JSON files. That
// data comes from outside the process: an entry of the wrong type is treated as missing and
// logged with the owner's name, so a damaged value never turns into a wrong one.
class KRStoredDictionary {
public:
    // Null when the entry is missing or not a string.
    static QString stringEntry(const QVariantMap& dictionary, const QString& key,
                               const char* owner);
    // False when missing; numbers count as their truth value.
    static bool boolEntry(const QVariantMap& dictionary, const QString& key, const char* owner);
    // Nothing when missing, not a number or not finite; booleans count as 0 and 1.
    static std::optional<double> numberEntry(const QVariantMap& dictionary, const QString& key,
                                             const char* owner);
    // The list's dictionaries in order; any other element is left out.
    static QList<QVariantMap> dictionaries(const QVariantList& list, const char* owner);
    // The value as a list; nothing when it is missing or of another type.
    static std::optional<QVariantList> list(const QVariant& value, const QString& key);

    // The array forms of an item class with `itemFromDictionary` and `toDictionary`.
    template <typename Item>
    static QList<Item> itemsFromDictionaries(const QVariantList& list, const char* owner) {
        QList<Item> items;
        for (const QVariantMap& dictionary : dictionaries(list, owner)) {
            items.append(Item::itemFromDictionary(dictionary));
        }
        return items;
    }
    template <typename Item>
    static std::optional<QVariantList>
    itemsToDictionaries(const std::optional<QList<Item>>& items) {
        if (!items) {
            return std::nullopt;
        }
        QVariantList list;
        list.reserve(items->size());
        for (const Item& item : *items) {
            list.append(item.toDictionary());
        }
        return list;
    }
};
