/*
 * Maps a stored category record to typed accessors and decides which of its sensors are shown. The
 * accessors read and write the generic values of KRStoreObject by name, while the filter also asks
 * the current KRSensorDataStore for the show settings. The filter therefore depends on which store
 * is current, and still gives a result when there is none.
 */
#include "core/data/KRSensorCategoryEntity.h"

#include "core/data/KRLocalized.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"

namespace {

constexpr qint16 kSourceHID = 1;
constexpr qint16 kSourceComputed = 2;

} // namespace

const QString KRSensorCategoryEntity::kEntityName = QStringLiteral("Category");

namespace {
// Registration runs during static initialization. It must stay below the definition of
// kEntityName, because statics of one source file are initialized in the order they are written.
[[maybe_unused]] const bool registered =
    KRStoreObject::registerClass<KRSensorCategoryEntity>(KRSensorCategoryEntity::kEntityName);
} // namespace

KRFetchRequest KRSensorCategoryEntity::fetchRequest() {
    return KRFetchRequest(kEntityName);
}

QString KRSensorCategoryEntity::name() const {
    return KRStoreObject::value(QStringLiteral("name")).toString();
}
void KRSensorCategoryEntity::setName(const QString& name) {
    KRStoreObject::setValue(QStringLiteral("name"), name);
}
qint16 KRSensorCategoryEntity::type() const {
    return static_cast<qint16>(integerValue(QStringLiteral("type")));
}
void KRSensorCategoryEntity::setType(qint16 type) {
    KRStoreObject::setValue(QStringLiteral("type"), type);
}

QList<std::shared_ptr<KRSensorEntity>> KRSensorCategoryEntity::sensors() const {
    QList<std::shared_ptr<KRSensorEntity>> result;
    for (const auto& object : objects(QStringLiteral("sensors"))) {
        // An object of another class is left out, so the list never holds a null pointer.
        if (auto sensor = std::dynamic_pointer_cast<KRSensorEntity>(object)) {
            result.append(std::move(sensor));
        }
    }
    return result;
}

void KRSensorCategoryEntity::setSensors(const QList<std::shared_ptr<KRSensorEntity>>& sensors) {
    std::vector<std::shared_ptr<KRStoreObject>> members(sensors.begin(), sensors.end());
    setObjects(QStringLiteral("sensors"), members);
}

QString KRSensorCategoryEntity::localizedName() const {
    static const char* const keys[] = {"category-temperature-name", "category-fan-name",
                                       "category-voltage-name", "category-current-name",
                                       "category-power-name"};
    const qint16 t = type();
    // The type is the index into keys, for example 1 gives category-fan-name. A type outside 0 to
    // 4 would read past the array, so it falls back to the stored name.
    if (t < 0 || t > 4) {
        return name();
    }
    return KRLocalized::string(QString::fromLatin1(keys[t]));
}

QList<std::shared_ptr<KRSensorEntity>> KRSensorCategoryEntity::filterSensors() const {
    // The settings are read for every sensor, so a change made meanwhile by another process
    // takes effect at once.
    const KRSensorDataStore* store = KRSensorDataStore::current();
    QList<std::shared_ptr<KRSensorEntity>> result;
    for (const auto& sensor : sensors()) {
        // Without a current store computed sensors stay visible, while the two checks below hide
        // HID and unknown sensors. This matches the settings' defaults, where only computed
        // sensors start out shown.
        if (sensor->sourceType() == kSourceComputed && store && !store->showComputedSensors()) {
            continue;
        }
        if (sensor->sourceType() == kSourceHID && (!store || !store->showHIDSensors())) {
            continue;
        }
        if (sensor->isUnknownSensor() && (!store || !store->showUnknownSensors())) {
            continue;
        }
        result.append(sensor);
    }
    return result;
}
