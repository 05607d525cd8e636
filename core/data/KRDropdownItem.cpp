/*
 * Converts drop-down sections to dictionaries and back. Reading goes through the checked entry
 * readers of KRStoredDictionary, and the source type is translated by KRMenuItem, so both kinds of
 * item share one set of source strings. A round trip keeps every field except the type, which
 * comes back as 0.
 */
#include "core/data/KRDropdownItem.h"

#include "core/data/KRStoredDictionary.h"

namespace {

constexpr const char* kOwner = "KRDropdownItem";

// The same keys serve reading and writing. If one is renamed, dictionaries written before lack the
// new key and that field is read as missing.
const QString kIdentifierKey = QStringLiteral("identifier");
const QString kTypeKey = QStringLiteral("type");
const QString kSourceTypeKey = QStringLiteral("sourceType");
const QString kTitleKey = QStringLiteral("title");
const QString kEnabledKey = QStringLiteral("enabled");
const QString kCanChangePositionKey = QStringLiteral("canChangePosition");

} // namespace

KRDropdownItem::KRDropdownItem(const QString& identifier, unsigned type, unsigned sourceType,
                               const QString& title, bool enabled, bool canChangePosition)
    : identifier_(identifier), type_(type), sourceType_(sourceType), title_(title),
      enabled_(enabled), canChangePosition_(canChangePosition) {}

KRDropdownItem KRDropdownItem::itemFromDictionary(const QVariantMap& dictionary) {
    // The 0 is the type: the "type" entry is written by toDictionary() but not read here.
    return KRDropdownItem(
        KRStoredDictionary::stringEntry(dictionary, kIdentifierKey, kOwner), 0,
        sourceTypeFromString(KRStoredDictionary::stringEntry(dictionary, kSourceTypeKey, kOwner)),
        KRStoredDictionary::stringEntry(dictionary, kTitleKey, kOwner),
        KRStoredDictionary::boolEntry(dictionary, kEnabledKey, kOwner),
        KRStoredDictionary::boolEntry(dictionary, kCanChangePositionKey, kOwner));
}

QList<KRDropdownItem> KRDropdownItem::itemsFromDictionaries(const QVariantList& dictionaries) {
    return KRStoredDictionary::itemsFromDictionaries<KRDropdownItem>(dictionaries, kOwner);
}

// No list and an empty list are different inputs, which is why both sides are optional.
std::optional<QVariantList>
KRDropdownItem::itemsToDictionaries(const std::optional<QList<KRDropdownItem>>& items) {
    return KRStoredDictionary::itemsToDictionaries(items);
}

// Together with stringFromType() this folds all types into one: an item given type 5 is written as
// "custom" and read back as 0.
unsigned KRDropdownItem::typeFromString(const QString&) {
    return 0;
}

QString KRDropdownItem::stringFromType(unsigned) {
    return QStringLiteral("custom");
}

unsigned KRDropdownItem::sourceTypeFromString(const QString& string) {
    return KRMenuItem::sourceTypeFromString(string);
}

QString KRDropdownItem::stringFromSourceType(unsigned sourceType) {
    return KRMenuItem::stringFromSourceType(sourceType);
}

QVariantMap KRDropdownItem::toDictionary() const {
    // A default-made item holds null strings; they are written as empty ones, so the entry is
    // present and is a proper string.
    return {
        {kIdentifierKey, identifier_.isNull() ? QStringLiteral("") : identifier_},
        {kTypeKey, stringFromType(type_)},
        {kSourceTypeKey, stringFromSourceType(sourceType_)},
        {kTitleKey, title_.isNull() ? QStringLiteral("") : title_},
        {kEnabledKey, enabled_},
        {kCanChangePositionKey, canChangePosition_},
    };
}
