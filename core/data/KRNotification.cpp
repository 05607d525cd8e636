/*
 * Converts alert rules to and from their stored dictionaries and answers the questions asked of a
 * rule: how long to wait between repeats, whether a value reaches the threshold, and which sensor
 * it watches. Reading brings damaged entries back into range, so the rest of the code meets a
 * usable mode and date. The sensor itself is not kept in the rule but looked up by identifier at
 * each call.
 */
#include "core/data/KRNotification.h"

#include "core/data/KRSensorDataStore.h"
#include "core/data/KRStoredDictionary.h"

#include <cmath>

// Stands in identifier_ in place of a sensor key, so such a rule is stored, found and compared
// like the others.
const QString KRNotification::kAnySensorIdentifier = QStringLiteral("any-sensor");

namespace {

constexpr const char* kOwner = "KRNotification";

const QString kIdentifierKey = QStringLiteral("identifier");
const QString kNameKey = QStringLiteral("name");
const QString kSourceTypeKey = QStringLiteral("sourceType");
const QString kRepeatModeKey = QStringLiteral("repeatMode");
const QString kActiveKey = QStringLiteral("active");
const QString kLastTimeFiredKey = QStringLiteral("lastTimeFired");
const QString kThresholdKey = QStringLiteral("threshold");

const QString kCPUSource = QStringLiteral("cpu");
const QString kSensorSource = QStringLiteral("sensor");

// Indexed by the repeat mode, so mode 3 waits 60 seconds. The upper limit of 5 in
// itemFromDictionary() must follow the length of this array.
constexpr qint64 kRepeatDelays[] = {0, 10, 30, 60, 120, 300};

// Dates the platform can hold, in seconds since 1970 (about ±290,000 years either way).
constexpr double kLatestSeconds = 9.0e12;

// Zero is the stored form of "never fired" and gives a null date, as does a time out of range. The
// limit also keeps the milliseconds within 64 bits: 9.0e12 seconds are 9.0e15 milliseconds.
// Fractions are kept to the millisecond, so 1.5 becomes 1500.
QDateTime dateFromSeconds(std::optional<double> seconds) {
    if (!seconds || *seconds == 0 || std::fabs(*seconds) > kLatestSeconds) {
        return QDateTime();
    }
    return QDateTime::fromMSecsSinceEpoch(std::llround(*seconds * 1000), Qt::UTC);
}

} // namespace

std::shared_ptr<KRNotification> KRNotification::itemFromDictionary(const QVariantMap& dictionary) {
    auto rule = std::make_shared<KRNotification>();
    rule->identifier_ = KRStoredDictionary::stringEntry(dictionary, kIdentifierKey, kOwner);
    rule->name_ = KRStoredDictionary::stringEntry(dictionary, kNameKey, kOwner);
    rule->sourceType_ =
        KRStoredDictionary::stringEntry(dictionary, kSourceTypeKey, kOwner) == kCPUSource ? 1 : 0;
    const double mode =
        std::trunc(KRStoredDictionary::numberEntry(dictionary, kRepeatModeKey, kOwner).value_or(0));
    // The range is tested while the mode is still a double, because converting a negative or huge
    // double to unsigned is undefined. With the fraction cut off before, 2.7 gives mode 2, while
    // 0.9 and 6 give 0.
    rule->repeatMode_ = mode >= 1 && mode <= 5 ? static_cast<unsigned>(mode) : 0;
    rule->active_ = KRStoredDictionary::boolEntry(dictionary, kActiveKey, kOwner);
    rule->lastTimeFired_ =
        dateFromSeconds(KRStoredDictionary::numberEntry(dictionary, kLastTimeFiredKey, kOwner));
    rule->threshold_ = KRStoredDictionary::numberEntry(dictionary, kThresholdKey, kOwner);
    return rule;
}

QList<std::shared_ptr<KRNotification>>
KRNotification::itemsFromDictionaries(const QVariantList& dictionaries) {
    QList<std::shared_ptr<KRNotification>> rules;
    for (const QVariantMap& dictionary : KRStoredDictionary::dictionaries(dictionaries, kOwner)) {
        rules.append(itemFromDictionary(dictionary));
    }
    return rules;
}

QVariantList
KRNotification::itemsToDictionaries(const QList<std::shared_ptr<KRNotification>>& items) {
    QVariantList dictionaries;
    dictionaries.reserve(items.size());
    for (const auto& rule : items) {
        // Null pointers are left out, so the result can be shorter than the input.
        if (rule) {
            dictionaries.append(rule->toDictionary());
        }
    }
    return dictionaries;
}

QVariantMap KRNotification::toDictionary() const {
    QVariantMap dictionary = {
        {kIdentifierKey, identifier_.isNull() ? QStringLiteral("") : identifier_},
        {kNameKey, name_.isNull() ? QStringLiteral("") : name_},
        {kSourceTypeKey, sourceType_ == 1 ? kCPUSource : kSensorSource},
        {kRepeatModeKey, qint64(repeatMode_)},
        {kActiveKey, active_},
        {kLastTimeFiredKey,
         lastTimeFired_.isValid() ? lastTimeFired_.toMSecsSinceEpoch() / 1000.0 : 0.0},
    };
    // Left out rather than written as 0, since a threshold of 0 would be met by every positive
    // value after reading back.
    if (threshold_) {
        dictionary.insert(kThresholdKey, *threshold_);
    }
    return dictionary;
}

qint64 KRNotification::repeatDelays() const {
    return repeatMode_ < std::size(kRepeatDelays) ? kRepeatDelays[repeatMode_] : 0;
}

bool KRNotification::isMetByValue(double convertedValue) const {
    // Only the value is rounded, the threshold is taken as it is: with a threshold of 73, 72.5
    // meets it and 72.4 does not.
    return threshold_ && std::round(convertedValue) >= *threshold_;
}

std::shared_ptr<KRSensorEntity> KRNotification::sensor() const {
    KRSensorDataStore* store = KRSensorDataStore::current();
    if (!store || identifier_.isEmpty() || identifier_ == kAnySensorIdentifier) {
        return nullptr;
    }
    return store->getSensorByKey(identifier_);
}
