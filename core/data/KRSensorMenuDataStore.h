#pragma once

#include "core/data/KRMenuDataStore.h"

#include <memory>

class KRSensorDataStore;

class KRSensorMenuDataStoreDelegate : public virtual KRDataStoreDelegate {
public:
    virtual void sensorMenuDataStoreActiveItemsDidChange(const QList<KRMenuItem>&) {}
    virtual void sensorMenuDataStoreDropdownItemsDidChange(const QList<KRDropdownItem>&) {}
    // Only processes other than the one that changed the flag hear of it.
    virtual void sensorMenuDataStoreMenuEnabledDidChange(bool) {}
};

// The sensor status item: its items are those of the default list "sensor_menu_items" followed
// by one per fan and one per shown sensor of the other categories. A first run shows the first
// default item and the sensors an earlier version chose, or else the main sensor.
class KRSensorMenuDataStore : public KRMenuDataStore {
public:
    static const QString kMenuEnabledKey;
    static const QString kActiveItemsKey;
    static const QString kDropdownItemsKey;
    static const QString kLegacyMenuSensorsKey;
    static const QString kMenuEnabledDidChangeNotification;
    static const QString kActiveItemsDidChangeNotification;
    static const QString kDropdownItemsDidChangeNotification;
    static const QString kMenuItemsFileName;
    static const QString kDropdownItemsFileName;

    KRSensorMenuDataStore(std::shared_ptr<KRPrefData> prefData,
                          std::shared_ptr<KRSensorDataStore> sensorDataStore);

    const std::shared_ptr<KRSensorDataStore>& sensorDataStore() const { return sensorDataStore_; }

protected:
    QList<KRMenuItem> buildAllItems() override;
    QList<KRMenuItem> firstRunActiveItems() override;
    // Sections for sensors the machine lacks are left out.
    QList<KRDropdownItem> defaultDropdownItems() override;
    void tellActiveItemsDidChange(const QList<KRMenuItem>& items) override;
    void tellDropdownItemsDidChange(const QList<KRDropdownItem>& items) override;
    void tellMenuEnabledDidChange(bool enabled) override;

private:
    bool keepsSection(const KRDropdownItem& item, bool hasFans);

    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
};
