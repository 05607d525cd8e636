#pragma once

#include "core/data/KRMenuItem.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

// One section of a status item's drop-down panel, for example the fan control or the processor
// usage graph. Sections are equal when their identifiers are, whatever else differs.
class KRDropdownItem {
public:
    KRDropdownItem() = default;
    // The type is always 0, the only one there is; it is kept for the dictionary form.
    KRDropdownItem(const QString& identifier, unsigned type, unsigned sourceType,
                   const QString& title, bool enabled, bool canChangePosition);

    // A missing or mistyped entry leaves its field empty; the stored type is ignored.
    static KRDropdownItem itemFromDictionary(const QVariantMap& dictionary);
    // Elements that are not dictionaries are skipped (and logged).
    static QList<KRDropdownItem> itemsFromDictionaries(const QVariantList& dictionaries);
    // Nothing for nothing.
    static std::optional<QVariantList>
    itemsToDictionaries(const std::optional<QList<KRDropdownItem>>& items);

    static unsigned typeFromString(const QString& string);
    static QString stringFromType(unsigned type);
    static unsigned sourceTypeFromString(const QString& string);
    static QString stringFromSourceType(unsigned sourceType);

    QVariantMap toDictionary() const;

    const QString& identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }
    unsigned type() const { return type_; }
    void setType(unsigned type) { type_ = type; }
    unsigned sourceType() const { return sourceType_; }
    void setSourceType(unsigned sourceType) { sourceType_ = sourceType; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool canChangePosition() const { return canChangePosition_; }
    void setCanChangePosition(bool canChangePosition) { canChangePosition_ = canChangePosition; }

    bool operator==(const KRDropdownItem& other) const { return identifier_ == other.identifier_; }
    size_t hash() const { return qHash(identifier_); }

private:
    QString identifier_;
    unsigned type_ = 0;
    unsigned sourceType_ = KRMenuItemSourceSensor;
    QString title_;
    bool enabled_ = false;
    bool canChangePosition_ = false;
};

inline size_t qHash(const KRDropdownItem& item, size_t seed = 0) {
    return qHash(item.identifier(), seed);
}
