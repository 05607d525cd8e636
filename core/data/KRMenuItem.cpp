/*
 * Turns items into dictionaries of strings for storage and back, writing the type and source as
 * words instead of numbers. Reading accepts incomplete or unknown entries by falling back to a
 * default, and writing puts in all six keys, so a written item can be read back with the same
 * identifier. It also makes items from sensors and loads an item's picture by name when asked.
 */
#include "core/data/KRMenuItem.h"

#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/data/KRStoredDictionary.h"
#include "platform/foundation/KRBundle.h"

namespace {

constexpr const char* kOwner = "KRMenuItem";
const QString kNoValue = QStringLiteral("--");

const QString kIdentifierKey = QStringLiteral("identifier");
const QString kTypeKey = QStringLiteral("type");
const QString kSourceTypeKey = QStringLiteral("sourceType");
const QString kTitleKey = QStringLiteral("title");
const QString kValueKey = QStringLiteral("value");
const QString kImageKey = QStringLiteral("image");

// The position is the KRMenuItemType value, as both conversions index this array: "icon" at 2 is
// KRMenuItemTypeIcon. A new type needs its name at the matching position, and reordering would
// change the meaning of stored items.
const QString kTypeNames[] = {QStringLiteral("label"), QStringLiteral("text"),
                              QStringLiteral("icon"), QStringLiteral("spacer"),
                              QStringLiteral("custom")};
const QString kCPUSource = QStringLiteral("cpu");
const QString kSensorSource = QStringLiteral("sensor");

// Turns a null string into an empty one that is not null, so a field that was never set is still
// written as a string.
QString orEmpty(const QString& string) {
    return string.isNull() ? QStringLiteral("") : string;
}

} // namespace

KRMenuItem::KRMenuItem(const QString& identifier, unsigned type, unsigned sourceType,
                       const QString& title, const QString& value, const QString& imageName)
    : identifier_(identifier), type_(type), sourceType_(sourceType), title_(title), value_(value),
      imageName_(imageName) {}

KRMenuItem KRMenuItem::itemWithSensor(const KRSensorEntity& sensor) {
    const QString name = sensor.name();
    const QString value = KRSensorFormatter::tidyStringValueFromSensor(sensor);
    // The sensor's key becomes the identifier, so two items made from the same sensor are equal
    // even when their values were taken at different moments.
    return KRMenuItem(sensor.key(), KRMenuItemTypeText, KRMenuItemSourceSensor,
                      name.isEmpty() ? kNoValue : name, value.isEmpty() ? kNoValue : value,
                      QString());
}

KRMenuItem KRMenuItem::itemFromDictionary(const QVariantMap& dictionary) {
    return KRMenuItem(
        KRStoredDictionary::stringEntry(dictionary, kIdentifierKey, kOwner),
        typeFromString(KRStoredDictionary::stringEntry(dictionary, kTypeKey, kOwner)),
        sourceTypeFromString(KRStoredDictionary::stringEntry(dictionary, kSourceTypeKey, kOwner)),
        KRStoredDictionary::stringEntry(dictionary, kTitleKey, kOwner),
        KRStoredDictionary::stringEntry(dictionary, kValueKey, kOwner),
        KRStoredDictionary::stringEntry(dictionary, kImageKey, kOwner));
}

QList<KRMenuItem> KRMenuItem::itemsFromDictionaries(const QVariantList& dictionaries) {
    return KRStoredDictionary::itemsFromDictionaries<KRMenuItem>(dictionaries, kOwner);
}

std::optional<QVariantList>
KRMenuItem::itemsToDictionaries(const std::optional<QList<KRMenuItem>>& items) {
    return KRStoredDictionary::itemsToDictionaries(items);
}

// The match is exact, including case: "Icon" is not found and reads as text.
unsigned KRMenuItem::typeFromString(const QString& string) {
    for (unsigned type = 0; type < std::size(kTypeNames); ++type) {
        if (string == kTypeNames[type]) {
            return type;
        }
    }
    return KRMenuItemTypeText;
}

QString KRMenuItem::stringFromType(unsigned type) {
    // Types are plain unsigned numbers that setType() does not check, so the range is tested
    // before indexing: 7 is written as "text" and reads back as 1.
    return type < std::size(kTypeNames) ? kTypeNames[type] : kTypeNames[KRMenuItemTypeText];
}

unsigned KRMenuItem::sourceTypeFromString(const QString& string) {
    return string == kCPUSource ? KRMenuItemSourceCPU : KRMenuItemSourceSensor;
}

QString KRMenuItem::stringFromSourceType(unsigned sourceType) {
    return sourceType == KRMenuItemSourceCPU ? kCPUSource : kSensorSource;
}

QVariantMap KRMenuItem::toDictionary() const {
    return {
        {kIdentifierKey, orEmpty(identifier_)},
        {kTypeKey, stringFromType(type_)},
        {kSourceTypeKey, stringFromSourceType(sourceType_)},
        {kTitleKey, orEmpty(title_)},
        {kValueKey, orEmpty(value_)},
        {kImageKey, orEmpty(imageName_)},
    };
}

QImage KRMenuItem::image() const {
    if (imageName_.isEmpty()) {
        return QImage();
    }
    const QString path = KRBundle::pathForResource(imageName_, QStringLiteral("png"));
    // The result is also a null image when the file is found but cannot be decoded.
    return path.isNull() ? QImage() : QImage(path);
}
