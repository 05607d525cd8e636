/*
 * Serves sensors, categories, fan sets, fan conditions and graph points from a Core Data style
 * store, along with the related settings in the shared defaults suite. Queries and inserts go
 * through a context, by default the view context; without a stack or context they yield an empty
 * list or null. Setters write to the preferences, mostly with a broadcast, and the constructor's
 * observers turn broadcasts into delegate calls. Two pieces of cached state need care: the main
 * sensor, dropped when its broadcast arrives, and the store version of the last refresh, which
 * lets refreshAllObjects() skip needless reads.
 */
#include "core/data/KRSensorDataStore.h"

#include "core/data/KRCoreDataStack.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRGraphPointEntity.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"
#include "platform/store/KRFetchRequest.h"
#include "platform/store/KRSortDescriptor.h"
#include "platform/store/KRStoreContext.h"
#include "platform/store/KRStoreCoordinator.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

// These strings are the names under which values lie in the shared suite, so a changed literal
// would orphan what is already stored there.
const QString KRSensorDataStore::kMainSensorKey = QStringLiteral("KRMainSensor");
const QString KRSensorDataStore::kTempUnitCelsiusKey = QStringLiteral("KRTempUnitCelsius");
const QString KRSensorDataStore::kShowUnknownSensorsKey = QStringLiteral("KRShowUnknownSensorsKey");
const QString KRSensorDataStore::kShowHIDSensorsKey = QStringLiteral("KRShowHIDSensorsKey");
const QString KRSensorDataStore::kShowComputedSensorsKey =
    QStringLiteral("KRShowComputedSensorsKey");
const QString KRSensorDataStore::kFanValueTypeKey = QStringLiteral("KRFanValueTypeKey");
const QString KRSensorDataStore::kManualLinkEnabledKey =
    QStringLiteral("KRFanControllerManualLinkEnabledKey");
const QString KRSensorDataStore::kAutoBoostNotificationEnabledKey =
    QStringLiteral("KRFanControllerAutoBoostNotificationEnabledKey");
const QString KRSensorDataStore::kFanControlModeKey = QStringLiteral("KRFanControllerModeKey");
const QString KRSensorDataStore::kManualFanSetIdKey =
    QStringLiteral("KRFanControllerManualFanSetIdKey");
// Read by manualFanSetId() when the current key holds nothing, and removed by clearData(); no
// setter here writes a value to it.
const QString KRSensorDataStore::kLegacyFanSetNameKey =
    QStringLiteral("KRFanControllerFanSetNameKey");
const QString KRSensorDataStore::kDidAutoBoostKey =
    QStringLiteral("KRFanControllerDidAutoBoostKey");

// Names of distributed notifications: sender and observer may be different processes, so both must
// use the same literal.
const QString KRSensorDataStore::kMainSensorDidChangeNotification =
    QStringLiteral("KRSensorDataMainSensorDidChangeNotification");
const QString KRSensorDataStore::kDataDidWriteNotification =
    QStringLiteral("KRSensorDataStoreDataDidWriteNotification");
const QString KRSensorDataStore::kSensorSettingsDidChangeNotification =
    QStringLiteral("KRSensorSettingsDidChangeNotification");
const QString KRSensorDataStore::kFanSettingsDidChangeNotification =
    QStringLiteral("KRFanSettingsDidChangeNotification");
const QString KRSensorDataStore::kFanControlSettingsDidChangeNotification =
    QStringLiteral("KRFanControlSettingsDidChangeNotification");

namespace {

// Backs current(). The pointer is not owning: the store constructed last sets it, and its
// destructor takes it back.
std::atomic<KRSensorDataStore*> currentStore{nullptr};

// The category types and the source type that the queries below compare with; they must match the
// numbers held in the database.
constexpr qint16 kTemperature = 0;
constexpr qint16 kFan = 1;
constexpr qint16 kSourceComputed = 2;

// Common path of the queries: a null context gives an empty list, so callers need no check of
// their own. Without a sort no descriptor is added, and callers must not count on the order of the
// result.
template <typename T>
QList<std::shared_ptr<T>>
fetch(const std::shared_ptr<KRStoreContext>& context, std::optional<KRPredicate> predicate,
      std::optional<KRSortDescriptor> sort = std::nullopt, int limit = 0) {
    if (!context) {
        return {};
    }
    KRFetchRequest request = T::fetchRequest();
    request.predicate = std::move(predicate);
    if (sort) {
        request.sortDescriptors.push_back(*sort);
    }
    request.fetchLimit = limit;
    const auto objects = context->template fetchAs<T>(request);
    return QList<std::shared_ptr<T>>(objects.begin(), objects.end());
}

// Asks for one object at most. As no sort is passed, a predicate that matches several objects does
// not determine which one comes back, so callers use it with values meant to be unique, such as a
// key or an identifier.
template <typename T>
std::shared_ptr<T> fetchFirst(const std::shared_ptr<KRStoreContext>& context,
                              const KRPredicate& predicate) {
    const auto found = fetch<T>(context, predicate, std::nullopt, 1);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Passes saves of the view context on to the store. It is a separate shared object because the
// context is given a shared pointer to it and may hold it longer than the store lives; the store
// clears the back pointer when it goes.
class KRSensorDataStore::SaveObserver : public KRStoreContext::Observer {
public:
    explicit SaveObserver(KRSensorDataStore* store) : store(store) {}
    void contextDidSave(KRStoreContext&, const KRStoreContext::Changes&) override {
        if (store) {
            store->viewContextDidSave();
        }
    }
    // Not owned; null once the store is destroyed, which turns later saves into no-ops.
    KRSensorDataStore* store;
};

// Wires up the broadcasts. In each observe() call the first callback brings this object's own
// state up to date and the second tells the delegates. The clock starts as the system time and can
// be replaced with setClock().
KRSensorDataStore::KRSensorDataStore(std::shared_ptr<KRCoreDataStack> coreDataStack,
                                     std::shared_ptr<KRPrefData> prefData)
    : coreDataStack_(std::move(coreDataStack)), prefData_(std::move(prefData)),
      saveObserver_(std::make_shared<SaveObserver>(this)),
      clock_([] { return QDateTime::currentDateTime(); }) {
    // The cached sensor is dropped first, so the mainSensor() call made for the first delegate
    // looks it up again from the stored key; later delegates get the newly cached one.
    observe(
        kMainSensorDidChangeNotification, [this] { mainSensor_.reset(); },
        [this] {
            forEachDelegate<KRSensorDataStoreDelegate>([this](KRSensorDataStoreDelegate& d) {
                d.sensorDataStoreMainSensorDidChange(mainSensor());
            });
        });
    // The view context takes in what another process wrote before the delegates are told, so
    // they never draw the previous sample.
    observe(
        kDataDidWriteNotification,
        [this] {
            // The version is noted before the refresh on purpose. If another process writes
            // between the two steps, the noted version is already out of date and the next
            // refreshAllObjects() reads once more; noted afterwards, that write could be missed.
            if (const auto context = viewContext()) {
                refreshedVersion_ = storeVersion();
                context->refreshAllObjects();
            }
        },
        [this] { tellSensorsDidChange(); });
    // The settings observers have no first callback: settings are read from the preferences on
    // each call, so there is no cached copy to renew.
    observe(kSensorSettingsDidChangeNotification, {}, [this] {
        forEachDelegate<KRSensorDataStoreDelegate>(
            [](KRSensorDataStoreDelegate& d) { d.sensorDataStoreSensorSettingsDidChange(); });
    });
    observe(kFanSettingsDidChangeNotification, {}, [this] {
        forEachDelegate<KRSensorDataStoreDelegate>(
            [](KRSensorDataStoreDelegate& d) { d.sensorDataStoreFanSettingsDidChange(); });
    });
    observe(kFanControlSettingsDidChangeNotification, {}, [this] {
        forEachDelegate<KRSensorDataStoreDelegate>(
            [](KRSensorDataStoreDelegate& d) { d.sensorDataStoreFanControlSettingsDidChange(); });
    });
    if (const auto context = viewContext()) {
        context->addObserver(saveObserver_);
    }
    currentStore.store(this);
}

// Cuts the observer loose first, so a context that outlives this store no longer calls into it.
KRSensorDataStore::~KRSensorDataStore() {
    saveObserver_->store = nullptr;
    KRSensorDataStore* self = this;
    // Clears the global pointer only if it still names this store. With stores A and then B
    // constructed, destroying A leaves B current. The call needs a local copy because it
    // overwrites its expected value when the comparison fails.
    currentStore.compare_exchange_strong(self, nullptr);
}

KRSensorDataStore* KRSensorDataStore::current() {
    return currentStore.load();
}

// Lets code without a store at hand ask for the fan unit; false while no store exists.
bool KRSensorDataStore::showsFanPercent() {
    const KRSensorDataStore* store = current();
    return store && store->fanValueType() == FanValuePercent;
}

// The clock supplies the creation dates of fan sets and fan conditions, and through them the fan
// set identifiers.
void KRSensorDataStore::setClock(Clock clock) {
    clock_ = std::move(clock);
}

// Null when there is no stack. The methods below rely on that null being passed on: queries return
// nothing, creation returns null and saving does nothing.
std::shared_ptr<KRStoreContext> KRSensorDataStore::viewContext() const {
    return coreDataStack_ ? coreDataStack_->viewContext() : nullptr;
}

// Reached from the save observer and directly from deleteGraphPoints(). The post ends in the
// kDataDidWriteNotification observer of the stores that receive it, which refresh and then tell
// their delegates.
void KRSensorDataStore::viewContextDidSave() {
    // Only the helper writes samples; the other processes refresh when they hear of it.
    if (coreDataStack_ && coreDataStack_->writeOnly()) {
        KRNotificationUtils::postGlobalNotification(kDataDidWriteNotification);
    }
}

void KRSensorDataStore::tellSensorsDidChange() {
    // One fetch however many delegates listen, none without one.
    std::optional<QList<std::shared_ptr<KRSensorEntity>>> sensors;
    forEachDelegate<KRSensorDataStoreDelegate>([this, &sensors](KRSensorDataStoreDelegate& d) {
        // The optional separates "not fetched yet" from "fetched and empty", so an empty store is
        // not queried again for each delegate.
        if (!sensors) {
            sensors = allSensors();
        }
        d.sensorDataStoreSensorsDidChanged(*sensors);
    });
}

// Settings

std::shared_ptr<KRSensorEntity> KRSensorDataStore::mainSensor() {
    // A found sensor is kept until setMainSensor() or the main sensor broadcast replaces it. A
    // failed search is not kept: while the store has no suitable sensor, each call searches again.
    if (mainSensor_) {
        return mainSensor_;
    }
    const QString key = prefData_->stringForKey(kMainSensorKey);
    if (!key.isNull()) {
        mainSensor_ = getSensorByKey(key);
    }
    // Reached with no stored key and also with a key whose sensor no longer exists. The fallbacks
    // are tried in order and are only cached, never written, so the user's stored choice stays as
    // it was.
    if (!mainSensor_) {
        mainSensor_ = getSensorByKey(QStringLiteral("AverageCPU"));
    }
    if (!mainSensor_) {
        mainSensor_ = getSensorByKey(QStringLiteral("TC0P"));
    }
    if (!mainSensor_) {
        // The last resort takes from the shown temperature sensors only, so the result depends on
        // the show settings at the time of the lookup.
        const auto temperatures = tempSensors();
        if (!temperatures.isEmpty()) {
            mainSensor_ = temperatures.first();
        }
    }
    return mainSensor_;
}

// Null, or a sensor without a key, removes the stored key. After null the cache is empty too, so
// the next mainSensor() goes through the fallbacks.
void KRSensorDataStore::setMainSensor(const std::shared_ptr<KRSensorEntity>& sensor) {
    mainSensor_ = sensor;
    const QVariant key = sensor && !sensor->key().isNull() ? QVariant(sensor->key()) : QVariant();
    prefData_->setObject(key, kMainSensorKey, kMainSensorDidChangeNotification);
}

// Celsius applies until something is stored; the default is returned without being written.
bool KRSensorDataStore::tempUnitCelsius() const {
    return prefData_->objectForKey(kTempUnitCelsiusKey, true).toBool();
}
void KRSensorDataStore::setTempUnitCelsius(bool celsius) {
    prefData_->setObject(celsius, kTempUnitCelsiusKey, kSensorSettingsDidChangeNotification);
}
// The three show settings decide what the category's filterSensors() lets through, and so what
// tempSensors() returns. Their setters share one broadcast, which tells listeners that a sensor
// setting changed and carries the key and value.
bool KRSensorDataStore::showUnknownSensors() const {
    return prefData_->boolForKey(kShowUnknownSensorsKey);
}
void KRSensorDataStore::setShowUnknownSensors(bool show) {
    prefData_->setObject(show, kShowUnknownSensorsKey, kSensorSettingsDidChangeNotification);
}
bool KRSensorDataStore::showHIDSensors() const {
    return prefData_->boolForKey(kShowHIDSensorsKey);
}
void KRSensorDataStore::setShowHIDSensors(bool show) {
    prefData_->setObject(show, kShowHIDSensorsKey, kSensorSettingsDidChangeNotification);
}
// Unlike the unknown and HID settings, this one passes an explicit default: computed sensors are
// shown until the user turns them off.
bool KRSensorDataStore::showComputedSensors() const {
    return prefData_->objectForKey(kShowComputedSensorsKey, true).toBool();
}
void KRSensorDataStore::setShowComputedSensors(bool show) {
    prefData_->setObject(show, kShowComputedSensorsKey, kSensorSettingsDidChangeNotification);
}
unsigned KRSensorDataStore::fanValueType() const {
    return static_cast<unsigned>(prefData_->integerForKey(kFanValueTypeKey));
}
void KRSensorDataStore::setFanValueType(unsigned type) {
    // Widened to a signed 64-bit integer, which holds any unsigned value unchanged; the getter's
    // cast brings the same number back. setFanControlMode() does likewise.
    prefData_->setObject(qint64(type), kFanValueTypeKey, kFanSettingsDidChangeNotification);
}
bool KRSensorDataStore::manualLinkEnabled() const {
    return prefData_->objectForKey(kManualLinkEnabledKey, true).toBool();
}
void KRSensorDataStore::setManualLinkEnabled(bool enabled) {
    prefData_->setObject(enabled, kManualLinkEnabledKey, kFanControlSettingsDidChangeNotification);
}
bool KRSensorDataStore::autoBoostNotificationEnabled() const {
    return prefData_->boolForKey(kAutoBoostNotificationEnabledKey);
}
// Written without a broadcast name, so no delegate hears of the change; readers see it when they
// next ask. setDidAutoBoost() works the same way.
void KRSensorDataStore::setAutoBoostNotificationEnabled(bool enabled) {
    prefData_->setObject(enabled, kAutoBoostNotificationEnabledKey);
}
unsigned KRSensorDataStore::fanControlMode() const {
    return static_cast<unsigned>(prefData_->integerForKey(kFanControlModeKey));
}
void KRSensorDataStore::setFanControlMode(unsigned mode) {
    prefData_->setObject(qint64(mode), kFanControlModeKey,
                         kFanControlSettingsDidChangeNotification);
}

// Null means that no set is chosen. A valid value under the current key wins, and the legacy key
// is then not looked at.
QString KRSensorDataStore::manualFanSetId() const {
    if (prefData_->objectForKey(kManualFanSetIdKey).isValid()) {
        return prefData_->stringForKey(kManualFanSetIdKey);
    }
    // Older versions kept the set under another key: carry it over once, quietly.
    const QString legacy = prefData_->stringForKey(kLegacyFanSetNameKey);
    if (!legacy.isNull()) {
        // Stored without a broadcast, because this is a getter: a post here would tell listeners
        // of a settings change that did not happen.
        prefData_->setObject(legacy, kManualFanSetIdKey);
    }
    return legacy;
}
void KRSensorDataStore::setManualFanSetId(const QString& identifier) {
    // A null identifier becomes an invalid value, which removes the key. An empty but non-null
    // string is stored as it is.
    prefData_->setObject(identifier.isNull() ? QVariant() : QVariant(identifier),
                         kManualFanSetIdKey, kFanControlSettingsDidChangeNotification);
}
bool KRSensorDataStore::didAutoBoost() const {
    return prefData_->boolForKey(kDidAutoBoostKey);
}
void KRSensorDataStore::setDidAutoBoost(bool didAutoBoost) {
    prefData_->setObject(didAutoBoost, kDidAutoBoostKey);
}

// Queries

std::shared_ptr<KRSensorEntity> KRSensorDataStore::getSensorByKey(const QString& key) {
    return getSensorByKey(key, viewContext());
}

// The overloads that take a context are for work outside the view context: what they return
// belongs to the context passed in, for instance one from newContext().
std::shared_ptr<KRSensorEntity>
KRSensorDataStore::getSensorByKey(const QString& key,
                                  const std::shared_ptr<KRStoreContext>& context) {
    return sensorWhere(KRPredicate::equal(QStringLiteral("key"), key), context);
}

std::shared_ptr<KRSensorEntity>
KRSensorDataStore::sensorWhere(const KRPredicate& predicate,
                               const std::shared_ptr<KRStoreContext>& context) {
    return fetchFirst<KRSensorEntity>(context, predicate);
}

QList<std::shared_ptr<KRSensorEntity>> KRSensorDataStore::allSensors() {
    return allSensorsInContext(viewContext());
}

QList<std::shared_ptr<KRSensorEntity>>
KRSensorDataStore::allSensorsInContext(const std::shared_ptr<KRStoreContext>& context) {
    return fetch<KRSensorEntity>(context, std::nullopt);
}

// Leaves out computed fan values whatever the show settings say. The show settings are not applied
// here, in contrast to tempSensors().
QList<std::shared_ptr<KRSensorEntity>> KRSensorDataStore::fanSensors() {
    return fanSensorsInContext(viewContext());
}

QList<std::shared_ptr<KRSensorEntity>>
KRSensorDataStore::fanSensorsInContext(const std::shared_ptr<KRStoreContext>& context) {
    return fetch<KRSensorEntity>(
        context, KRPredicate::equal(QStringLiteral("category.type"), kFan) &&
                     KRPredicate::notEqual(QStringLiteral("sourceType"), kSourceComputed));
}

QList<std::shared_ptr<KRSensorEntity>> KRSensorDataStore::tempSensors() {
    return tempSensorsInContext(viewContext());
}

QList<std::shared_ptr<KRSensorEntity>>
KRSensorDataStore::tempSensorsInContext(const std::shared_ptr<KRStoreContext>& context) {
    // Goes through the temperature category rather than querying sensors directly, because the
    // category applies the show settings and keeps its own sensor order. Without that category, as
    // in a store not yet filled, the list is empty.
    const auto category =
        categoryWhere(KRPredicate::equal(QStringLiteral("type"), kTemperature), context);
    return category ? category->filterSensors() : QList<std::shared_ptr<KRSensorEntity>>();
}

std::shared_ptr<KRSensorCategoryEntity>
KRSensorDataStore::getCategoryWithName(const QString& name) {
    return categoryWhere(KRPredicate::equal(QStringLiteral("name"), name));
}

std::shared_ptr<KRSensorCategoryEntity> KRSensorDataStore::getCategoryWithType(qint16 type) {
    return categoryWhere(KRPredicate::equal(QStringLiteral("type"), type));
}

std::shared_ptr<KRSensorCategoryEntity>
KRSensorDataStore::categoryWhere(const KRPredicate& predicate) {
    return categoryWhere(predicate, viewContext());
}

std::shared_ptr<KRSensorCategoryEntity>
KRSensorDataStore::categoryWhere(const KRPredicate& predicate,
                                 const std::shared_ptr<KRStoreContext>& context) {
    return fetchFirst<KRSensorCategoryEntity>(context, predicate);
}

QList<std::shared_ptr<KRSensorCategoryEntity>> KRSensorDataStore::allCategories() {
    return fetch<KRSensorCategoryEntity>(viewContext(), std::nullopt,
                                         KRSortDescriptor{QStringLiteral("type"), true});
}

std::shared_ptr<KRFanSetEntity> KRSensorDataStore::getFanSetById(const QString& identifier) {
    return fetchFirst<KRFanSetEntity>(viewContext(),
                                      KRPredicate::equal(QStringLiteral("identifier"), identifier));
}

QList<std::shared_ptr<KRFanSetEntity>> KRSensorDataStore::allFanSets() {
    return allFanSetsInContext(viewContext());
}

QList<std::shared_ptr<KRFanSetEntity>>
KRSensorDataStore::allFanSetsInContext(const std::shared_ptr<KRStoreContext>& context) {
    return fetch<KRFanSetEntity>(context, std::nullopt,
                                 KRSortDescriptor{QStringLiteral("created"), true});
}

// Null in two cases: no set is chosen, or the stored identifier names a set that is no longer in
// the store.
std::shared_ptr<KRFanSetEntity> KRSensorDataStore::manualFanSet() {
    const QString identifier = manualFanSetId();
    return identifier.isNull() ? nullptr : getFanSetById(identifier);
}

QList<std::shared_ptr<KRFanConditionEntity>> KRSensorDataStore::allFanConditions() {
    return allFanConditionsInContext(viewContext());
}

QList<std::shared_ptr<KRFanConditionEntity>>
KRSensorDataStore::allFanConditionsInContext(const std::shared_ptr<KRStoreContext>& context) {
    return fetch<KRFanConditionEntity>(context, std::nullopt,
                                       KRSortDescriptor{QStringLiteral("created"), true});
}

// Creation

std::shared_ptr<KRSensorEntity>
KRSensorDataStore::createSensorWithKey(const QString& key,
                                       const std::shared_ptr<KRStoreContext>& context) {
    if (!context) {
        return nullptr;
    }
    // An existing sensor is returned untouched. A new one has only its key set, and the caller
    // fills in the rest and saves.
    if (auto existing = getSensorByKey(key, context)) {
        return existing;
    }
    auto sensor = context->insertNewObjectAs<KRSensorEntity>(KRSensorEntity::kEntityName);
    if (sensor) {
        sensor->setKey(key);
    }
    return sensor;
}

std::shared_ptr<KRSensorCategoryEntity>
KRSensorDataStore::createOrUpdateCategoryWithName(const QString& name,
                                                  const std::shared_ptr<KRStoreContext>& context) {
    if (!context) {
        return nullptr;
    }
    // An existing category comes back unchanged; only a new one is given the name. Its type is
    // left to the caller in both cases.
    if (auto existing = categoryWhere(KRPredicate::equal(QStringLiteral("name"), name), context)) {
        return existing;
    }
    auto category =
        context->insertNewObjectAs<KRSensorCategoryEntity>(KRSensorCategoryEntity::kEntityName);
    if (category) {
        category->setName(name);
    }
    return category;
}

std::shared_ptr<KRFanSetEntity> KRSensorDataStore::createFanSetWithName(const QString& name,
                                                                        const QVariantMap& speeds) {
    return createFanSetWithName(name, speeds, viewContext());
}

std::shared_ptr<KRFanSetEntity>
KRSensorDataStore::createFanSetWithName(const QString& name, const QVariantMap& speeds,
                                        const std::shared_ptr<KRStoreContext>& context) {
    if (!context) {
        return nullptr;
    }
    // Read once, so the identifier and the creation date come from the same moment.
    const QDateTime now = clock_();
    // The identifier is the creation time rounded to the second; a set made within the same
    // second takes the next free one, so an identifier never names two sets.
    qint64 second = QString::asprintf("%.0f", now.toMSecsSinceEpoch() / 1000.0).toLongLong();
    // With a clock at 1700000000600 ms the start value is 1700000001. If a set already has that
    // identifier the loop tries 1700000002, and so on until one is free. The search runs in the
    // context the set will be inserted into.
    while (fetchFirst<KRFanSetEntity>(
        context, KRPredicate::equal(QStringLiteral("identifier"), QString::number(second)))) {
        ++second;
    }
    auto fanSet = context->insertNewObjectAs<KRFanSetEntity>(KRFanSetEntity::kEntityName);
    if (!fanSet) {
        return nullptr;
    }
    fanSet->setIdentifier(QString::number(second));
    fanSet->setName(name);
    fanSet->setValueDict(speeds);
    fanSet->setCreated(now);
    return fanSet;
}

// Needs a fan set, a sensor and a view context, and inserts nothing if one is missing. The
// condition keeps the sensor's key rather than the sensor itself. Nothing is saved here.
std::shared_ptr<KRFanConditionEntity> KRSensorDataStore::createFanConditionWithFanSet(
    const std::shared_ptr<KRFanSetEntity>& fanSet, const std::shared_ptr<KRSensorEntity>& sensor,
    double threshold, unsigned batteryState, bool externalDisplayConnected) {
    const auto context = viewContext();
    if (!fanSet || !sensor || !context) {
        return nullptr;
    }
    auto condition =
        context->insertNewObjectAs<KRFanConditionEntity>(KRFanConditionEntity::kEntityName);
    if (!condition) {
        return nullptr;
    }
    condition->setFanSet(fanSet);
    condition->setSensorKey(sensor->key());
    condition->setThreshold(threshold);
    // The attribute is 16 bits wide, so larger values are capped at 32767. A plain cast would turn
    // 40000 into -25536.
    condition->setBatteryState(
        static_cast<qint16>(std::min<unsigned>(batteryState, std::numeric_limits<qint16>::max())));
    condition->setExternalDisplayConnected(externalDisplayConnected);
    condition->setCreated(clock_());
    return condition;
}

std::shared_ptr<KRGraphPointEntity> KRSensorDataStore::createGraphPoint() {
    return createGraphPointInContext(viewContext());
}

std::shared_ptr<KRGraphPointEntity>
KRSensorDataStore::createGraphPointInContext(const std::shared_ptr<KRStoreContext>& context) {
    if (!context) {
        return nullptr;
    }
    return context->insertNewObjectAs<KRGraphPointEntity>(KRGraphPointEntity::kEntityName);
}

// Builds a sensor from a map with "key", "name" and "category_type"; without a key nothing is
// created. A key that already exists reuses that sensor, which is then renamed and marked as
// custom.
std::shared_ptr<KRSensorEntity>
KRSensorDataStore::createSensorWithCustomInfo(const QVariantMap& info) {
    const QString key = info.value(QStringLiteral("key")).toString();
    if (key.isEmpty()) {
        return nullptr;
    }
    auto sensor = createSensorWithKey(key, viewContext());
    if (!sensor) {
        return nullptr;
    }
    const QString name = info.value(QStringLiteral("name")).toString();
    sensor->setName(name);
    sensor->setFullName(name);
    // A missing or non-numeric type converts to 0, the temperature category. If the store has no
    // category of the type, the sensor keeps the category it had, which for a new one is none.
    const auto category = getCategoryWithType(
        static_cast<qint16>(info.value(QStringLiteral("category_type")).toInt()));
    if (category) {
        sensor->setCategory(category);
    }
    sensor->setIsCustom(true);
    return sensor;
}

// Contexts and saving

std::shared_ptr<KRStoreContext> KRSensorDataStore::newContext() {
    return coreDataStack_ ? coreDataStack_->newContext() : nullptr;
}

// Empty without a stack or coordinator, or when the coordinator gives no version;
// refreshAllObjects() then cannot skip its work.
std::optional<qint64> KRSensorDataStore::storeVersion() {
    const auto coordinator =
        coreDataStack_ ? coreDataStack_->persistentStoreCoordinator() : nullptr;
    return coordinator ? coordinator->dataVersion() : std::nullopt;
}

// Returns the number of points deleted, with 0 standing for a missing context, a failed delete and
// no match alike; in those cases nothing is announced.
qint64 KRSensorDataStore::deleteGraphPoints(const KRPredicate& predicate) {
    const auto context = viewContext();
    const auto deleted =
        context ? context->deleteObjects(KRGraphPointEntity::kEntityName, predicate) : std::nullopt;
    if (!deleted || *deleted == 0) {
        return 0;
    }
    // The stored version does not reflect a delete by this process, so it is forgotten to make the
    // next refreshAllObjects() read again. The delete is then announced just as a save would be.
    refreshedVersion_.reset();
    viewContextDidSave();
    return *deleted;
}

// Deletes in the view context only; this method neither saves nor broadcasts, so the caller
// follows up with save() or rollback().
void KRSensorDataStore::deleteObject(const std::shared_ptr<KRStoreObject>& object) {
    const auto context = viewContext();
    if (context && object) {
        context->deleteObject(object);
    }
}

void KRSensorDataStore::refreshAllObjects() {
    if (!coreDataStack_) {
        return;
    }
    // Nothing to read again while no other process wrote since the last refresh (the one the
    // helper's notification brought, say).
    const auto version = storeVersion();
    // With 41 noted and 41 reported the call ends here; after another process writes, the number
    // differs and the refresh runs. The first test matters: two empty versions compare equal, and
    // an unknown version must lead to a refresh, not a skip.
    if (version && version == refreshedVersion_) {
        return;
    }
    refreshedVersion_ = version;
    coreDataStack_->refreshAllObjectsInViewContext();
}

void KRSensorDataStore::save() {
    if (coreDataStack_) {
        // Forgets the noted version for the same reason as deleteGraphPoints(): this process's own
        // write would not show in it.
        refreshedVersion_.reset();
        coreDataStack_->saveViewContext();
    }
}

bool KRSensorDataStore::hasUnsavedChanges() const {
    const auto context = viewContext();
    return context && context->hasChanges();
}

void KRSensorDataStore::rollback() {
    if (const auto context = viewContext()) {
        context->rollback();
    }
}

void KRSensorDataStore::saveContext(const std::shared_ptr<KRStoreContext>& context) {
    if (coreDataStack_ && context) {
        // A write of this process leaves the store's version as it was.
        refreshedVersion_.reset();
        coreDataStack_->saveContext(context);
    }
}

// Resets preferences only and deletes no objects from the store. Removing the main sensor
// broadcasts on its own and empties the cache, so no sensor of the old store is handed out
// afterwards.
void KRSensorDataStore::clearData() {
    setMainSensor(nullptr);
    // The fan sets go with the store: a reset machine is back in system mode, choosing none.
    prefData_->setObject(QVariant(), kLegacyFanSetNameKey);
    // Both identifier keys have to go: with only the current one removed, manualFanSetId() would
    // copy the legacy value back.
    prefData_->setObject(QVariant(), kManualFanSetIdKey);
    // The mode is removed last and is the only one of the three with a broadcast, so listeners get
    // a single call and find all three values already gone.
    prefData_->setObject(QVariant(), kFanControlModeKey, kFanControlSettingsDidChangeNotification);
}
