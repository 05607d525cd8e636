#pragma once

#include "core/data/KRDataStore.h"
#include "platform/store/KRPredicate.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class KRCoreDataStack;
class KRFanConditionEntity;
class KRFanSetEntity;
class KRGraphPointEntity;
class KRPrefData;
class KRSensorCategoryEntity;
class KRSensorEntity;
class KRStoreContext;
class KRStoreObject;

// Told on the main thread when the store's notifications arrive.
class KRSensorDataStoreDelegate : public virtual KRDataStoreDelegate {
public:
    virtual void sensorDataStoreMainSensorDidChange(const std::shared_ptr<KRSensorEntity>&) {}
    // Every Sensor row, after the view context took in what the helper wrote.
    virtual void sensorDataStoreSensorsDidChanged(const QList<std::shared_ptr<KRSensorEntity>>&) {}
    virtual void sensorDataStoreSensorSettingsDidChange() {}
    virtual void sensorDataStoreFanSettingsDidChange() {}
    virtual void sensorDataStoreFanControlSettingsDidChange() {}
};

// The data store over the object store: queries and creation of sensors, categories, fan sets,
// fan conditions and graph points, saves, and the sensor and fan settings of the shared suite
// with their broadcasts. The forms without a context use the view context and run on the main
// thread; settings may be read and written from any thread.
class KRSensorDataStore : public KRDataStore {
public:
    enum FanValueType : unsigned { FanValueRPM = 0, FanValuePercent = 1 };
    enum FanControlMode : unsigned {
        FanControlSystem = 0,
        FanControlManual = 1,
        FanControlAuto = 2
    };

    static const QString kMainSensorKey;
    static const QString kTempUnitCelsiusKey;
    static const QString kShowUnknownSensorsKey;
    static const QString kShowHIDSensorsKey;
    static const QString kShowComputedSensorsKey;
    static const QString kFanValueTypeKey;
    static const QString kManualLinkEnabledKey;
    static const QString kAutoBoostNotificationEnabledKey;
    static const QString kFanControlModeKey;
    static const QString kManualFanSetIdKey;
    static const QString kLegacyFanSetNameKey;
    static const QString kDidAutoBoostKey;

    static const QString kMainSensorDidChangeNotification;
    static const QString kDataDidWriteNotification;
    static const QString kSensorSettingsDidChangeNotification;
    static const QString kFanSettingsDidChangeNotification;
    static const QString kFanControlSettingsDidChangeNotification;

    // The time source of new fan sets and conditions.
    using Clock = std::function<QDateTime()>;

    KRSensorDataStore(std::shared_ptr<KRCoreDataStack> coreDataStack,
                      std::shared_ptr<KRPrefData> prefData);
    ~KRSensorDataStore() override;

    // The store of this process (the one the data manager made), or null before it exists. The
    // stored rows and the value texts read the display settings through it.
    static KRSensorDataStore* current();
    // Whether fan values are shown as shares of their range; no while there is no store.
    static bool showsFanPercent();

    const std::shared_ptr<KRCoreDataStack>& coreDataStack() const { return coreDataStack_; }
    void setClock(Clock clock);

    // Settings.
    std::shared_ptr<KRSensorEntity> mainSensor();
    void setMainSensor(const std::shared_ptr<KRSensorEntity>& sensor);
    bool tempUnitCelsius() const;
    void setTempUnitCelsius(bool celsius);
    bool showUnknownSensors() const;
    void setShowUnknownSensors(bool show);
    bool showHIDSensors() const;
    void setShowHIDSensors(bool show);
    bool showComputedSensors() const;
    void setShowComputedSensors(bool show);
    unsigned fanValueType() const;
    void setFanValueType(unsigned type);
    bool manualLinkEnabled() const;
    void setManualLinkEnabled(bool enabled);
    bool autoBoostNotificationEnabled() const;
    void setAutoBoostNotificationEnabled(bool enabled);
    unsigned fanControlMode() const;
    void setFanControlMode(unsigned mode);
    QString manualFanSetId() const;
    void setManualFanSetId(const QString& identifier);
    bool didAutoBoost() const;
    void setDidAutoBoost(bool didAutoBoost);

    // Queries.
    std::shared_ptr<KRSensorEntity> getSensorByKey(const QString& key);
    std::shared_ptr<KRSensorEntity> getSensorByKey(const QString& key,
                                                   const std::shared_ptr<KRStoreContext>& context);
    std::shared_ptr<KRSensorEntity> sensorWhere(const KRPredicate& predicate,
                                                const std::shared_ptr<KRStoreContext>& context);
    QList<std::shared_ptr<KRSensorEntity>> allSensors();
    QList<std::shared_ptr<KRSensorEntity>>
    allSensorsInContext(const std::shared_ptr<KRStoreContext>& context);
    // Fans that are not computed.
    QList<std::shared_ptr<KRSensorEntity>> fanSensors();
    QList<std::shared_ptr<KRSensorEntity>>
    fanSensorsInContext(const std::shared_ptr<KRStoreContext>& context);
    // The temperature sensors the user chose to see, in category order.
    QList<std::shared_ptr<KRSensorEntity>> tempSensors();
    QList<std::shared_ptr<KRSensorEntity>>
    tempSensorsInContext(const std::shared_ptr<KRStoreContext>& context);
    std::shared_ptr<KRSensorCategoryEntity> getCategoryWithName(const QString& name);
    std::shared_ptr<KRSensorCategoryEntity> getCategoryWithType(qint16 type);
    std::shared_ptr<KRSensorCategoryEntity> categoryWhere(const KRPredicate& predicate);
    std::shared_ptr<KRSensorCategoryEntity>
    categoryWhere(const KRPredicate& predicate, const std::shared_ptr<KRStoreContext>& context);
    QList<std::shared_ptr<KRSensorCategoryEntity>> allCategories();
    std::shared_ptr<KRFanSetEntity> getFanSetById(const QString& identifier);
    QList<std::shared_ptr<KRFanSetEntity>> allFanSets();
    QList<std::shared_ptr<KRFanSetEntity>>
    allFanSetsInContext(const std::shared_ptr<KRStoreContext>& context);
    std::shared_ptr<KRFanSetEntity> manualFanSet();
    QList<std::shared_ptr<KRFanConditionEntity>> allFanConditions();
    QList<std::shared_ptr<KRFanConditionEntity>>
    allFanConditionsInContext(const std::shared_ptr<KRStoreContext>& context);

    // Creation: inserted into the context, not saved.
    std::shared_ptr<KRSensorEntity>
    createSensorWithKey(const QString& key, const std::shared_ptr<KRStoreContext>& context);
    std::shared_ptr<KRSensorCategoryEntity>
    createOrUpdateCategoryWithName(const QString& name,
                                   const std::shared_ptr<KRStoreContext>& context);
    std::shared_ptr<KRFanSetEntity> createFanSetWithName(const QString& name,
                                                         const QVariantMap& speeds);
    // The identifier is the creation second; a second already taken gives the next free one.
    std::shared_ptr<KRFanSetEntity>
    createFanSetWithName(const QString& name, const QVariantMap& speeds,
                         const std::shared_ptr<KRStoreContext>& context);
    // Null unless both the fan set and the sensor are given.
    std::shared_ptr<KRFanConditionEntity>
    createFanConditionWithFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet,
                                 const std::shared_ptr<KRSensorEntity>& sensor, double threshold,
                                 unsigned batteryState, bool externalDisplayConnected);
    std::shared_ptr<KRGraphPointEntity> createGraphPoint();
    std::shared_ptr<KRGraphPointEntity>
    createGraphPointInContext(const std::shared_ptr<KRStoreContext>& context);
    // A user-made sensor from {"key", "name", "category_type"}.
    std::shared_ptr<KRSensorEntity> createSensorWithCustomInfo(const QVariantMap& info);

    std::shared_ptr<KRStoreContext> newContext();
    // Changes whenever another process has written the store since the last call; nothing
    // without a store.
    std::optional<qint64> storeVersion();
    // Deletes the matching graph points in the store at once (no delete rules, the view context
    // forgets them) and tells the other processes as a save would. Returns how many went.
    qint64 deleteGraphPoints(const KRPredicate& predicate);
    void deleteObject(const std::shared_ptr<KRStoreObject>& object);
    // Reads the view context's objects again, unless no other process has written the store
    // since the last refresh.
    void refreshAllObjects();
    void save();
    // Whether the view context holds changes that no save has written yet.
    bool hasUnsavedChanges() const;
    // Drops every unsaved change of the view context (the fan rules editor's Cancel).
    void rollback();
    void saveContext(const std::shared_ptr<KRStoreContext>& context);
    void clearData() override;

private:
    class SaveObserver;

    std::shared_ptr<KRStoreContext> viewContext() const;
    void viewContextDidSave();
    void tellSensorsDidChange();

    std::shared_ptr<KRCoreDataStack> coreDataStack_;
    std::shared_ptr<KRPrefData> prefData_;
    std::shared_ptr<SaveObserver> saveObserver_;
    std::shared_ptr<KRSensorEntity> mainSensor_;
    // The store's version at the view context's last refresh; none until the next one after a
    // write of this process.
    std::optional<qint64> refreshedVersion_;
    Clock clock_;
};
