#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <optional>

class KRSensorEntity;

enum KRMenuItemType : unsigned {
    KRMenuItemTypeLabel = 0,
    KRMenuItemTypeText = 1,
    KRMenuItemTypeIcon = 2,
    KRMenuItemTypeSpacer = 3,
    KRMenuItemTypeCustom = 4,
};

// Where a menu-bar or drop-down item gets its data; also used by the drop-down items.
enum KRMenuItemSourceType : unsigned {
    KRMenuItemSourceSensor = 0,
    KRMenuItemSourceCPU = 1,
};

// One element of a menu-bar status item: a stacked label, a text value, an icon, a spacer or a
// custom element. Items are equal when their identifiers are, whatever else differs, so the
// stores and editors find, move and replace them by identifier.
class KRMenuItem {
public:
    KRMenuItem() = default;
    KRMenuItem(const QString& identifier, unsigned type, unsigned sourceType, const QString& title,
               const QString& value, const QString& imageName);

    // A text item for a stored sensor: its key, its name and its short value text at this
    // moment ("--" for a missing name or value), without image.
    static KRMenuItem itemWithSensor(const KRSensorEntity& sensor);

    // A missing or mistyped entry leaves its field empty; an unknown type reads as text and an
    // unknown source as sensor.
    static KRMenuItem itemFromDictionary(const QVariantMap& dictionary);
    // Elements that are not dictionaries are skipped (and logged).
    static QList<KRMenuItem> itemsFromDictionaries(const QVariantList& dictionaries);
    // Nothing for nothing.
    static std::optional<QVariantList>
    itemsToDictionaries(const std::optional<QList<KRMenuItem>>& items);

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
    const QString& value() const { return value_; }
    void setValue(const QString& value) { value_ = value; }
    const QString& imageName() const { return imageName_; }
    void setImageName(const QString& imageName) { imageName_ = imageName; }

    // The PNG image of that name among the application's resources; null without a name or
    // when there is no such image.
    QImage image() const;

    bool operator==(const KRMenuItem& other) const { return identifier_ == other.identifier_; }
    size_t hash() const { return qHash(identifier_); }

private:
    QString identifier_;
    unsigned type_ = KRMenuItemTypeLabel;
    unsigned sourceType_ = KRMenuItemSourceSensor;
    QString title_;
    QString value_;
    QString imageName_;
};

inline size_t qHash(const KRMenuItem& item, size_t seed = 0) {
    return qHash(item.identifier(), seed);
}
