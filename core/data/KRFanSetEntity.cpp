/*
 * Stores a named set of fan speeds, with the speed map kept as an archived byte array under
 * "value". setValueDict() archives the map and valueDict() decodes it again, both through the byte
 * accessors, which share their names with the keyed accessors of the base class. Whether a set is
 * the manual one is not stored in it but found by comparing its identifier with the one the
 * current sensor store holds.
 */
#include "core/data/KRFanSetEntity.h"

#include "core/data/KRDataExtension.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRSensorDataStore.h"

const QString KRFanSetEntity::kEntityName = QStringLiteral("FanSet");

namespace {
[[maybe_unused]] const bool registered =
    KRStoreObject::registerClass<KRFanSetEntity>(KRFanSetEntity::kEntityName);
} // namespace

KRFetchRequest KRFanSetEntity::fetchRequest() {
    return KRFetchRequest(kEntityName);
}

QString KRFanSetEntity::identifier() const {
    return KRStoreObject::value(QStringLiteral("identifier")).toString();
}
void KRFanSetEntity::setIdentifier(const QString& identifier) {
    KRStoreObject::setValue(QStringLiteral("identifier"), identifier);
}
QString KRFanSetEntity::name() const {
    return KRStoreObject::value(QStringLiteral("name")).toString();
}
void KRFanSetEntity::setName(const QString& name) {
    KRStoreObject::setValue(QStringLiteral("name"), name);
}
QDateTime KRFanSetEntity::created() const {
    return KRStoreObject::value(QStringLiteral("created")).toDateTime();
}
void KRFanSetEntity::setCreated(const QDateTime& created) {
    KRStoreObject::setValue(QStringLiteral("created"), created);
}
QByteArray KRFanSetEntity::value() const {
    return KRStoreObject::value(QStringLiteral("value")).toByteArray();
}
void KRFanSetEntity::setValue(const QByteArray& value) {
    KRStoreObject::setValue(QStringLiteral("value"), value);
}

QList<std::shared_ptr<KRFanConditionEntity>> KRFanSetEntity::fanConditions() const {
    const auto members = objectsAs<KRFanConditionEntity>(QStringLiteral("fanConditions"));
    return QList<std::shared_ptr<KRFanConditionEntity>>(members.begin(), members.end());
}

std::optional<QVariantMap> KRFanSetEntity::valueDict() const {
    const QByteArray data = value();
    if (data.isEmpty()) {
        return std::nullopt;
    }
    const QVariant decoded = KRDataExtension::toObjectOfClasses(
        data, {KRDataExtension::ArchiveClass::Dictionary, KRDataExtension::ArchiveClass::Number});
    // toMap() would turn a value of another type into an empty map, which a caller could not tell
    // from a stored set without speeds.
    if (decoded.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return decoded.toMap();
}

void KRFanSetEntity::setValueDict(const QVariantMap& speeds) {
    setValue(KRDataExtension::archivedDataWithObject(speeds));
}

bool KRFanSetEntity::isManualFanSet() const {
    const QString own = identifier();
    const KRSensorDataStore* store = KRSensorDataStore::current();
    // Two null strings compare equal, so without the null check a set lacking an identifier would
    // count as manual while the store has no manual id.
    return store && !own.isNull() && own == store->manualFanSetId();
}
