#pragma once

#include "app/shell/KRMenuViewModel.h"
#include "core/data/KRSensorMenuDataStore.h"

#include <memory>

// The view model of the sensor status item and its drop-down panel, used by the settings pane,
// the status item and the panel; each makes its own. Main thread only.
class KRSensorMenuViewModel : public KRMenuViewModel,
                              public KRSensorMenuDataStoreDelegate,
                              public std::enable_shared_from_this<KRSensorMenuViewModel> {
public:
    // Over the data manager's store.
    static std::shared_ptr<KRSensorMenuViewModel> create();
    // Reads the three values and joins the store's delegates.
    static std::shared_ptr<KRSensorMenuViewModel>
    create(std::shared_ptr<KRSensorMenuDataStore> store);

    // Whether the menu bar shows the item of that identifier (a sensor key).
    bool isActiveItemById(const QString& identifier) const;

    void sensorMenuDataStoreActiveItemsDidChange(const QList<KRMenuItem>& items) override;
    void sensorMenuDataStoreDropdownItemsDidChange(const QList<KRDropdownItem>& items) override;
    void sensorMenuDataStoreMenuEnabledDidChange(bool enabled) override;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRSensorMenuViewModel(Key, std::shared_ptr<KRSensorMenuDataStore> store);
};
