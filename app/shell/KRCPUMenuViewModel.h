#pragma once

#include "app/shell/KRMenuViewModel.h"
#include "core/data/KRCPUMenuDataStore.h"

#include <memory>

// The view model of the cpu status item and its drop-down panel, used by the settings pane,
// the status item and the panel; each makes its own. Main thread only.
class KRCPUMenuViewModel : public KRMenuViewModel,
                           public KRCPUMenuDataStoreDelegate,
                           public std::enable_shared_from_this<KRCPUMenuViewModel> {
public:
    // Over the data manager's store.
    static std::shared_ptr<KRCPUMenuViewModel> create();
    // Reads the three values and joins the store's delegates.
    static std::shared_ptr<KRCPUMenuViewModel> create(std::shared_ptr<KRCPUMenuDataStore> store);

    void cpuMenuDataStoreActiveItemsDidChange(const QList<KRMenuItem>& items) override;
    void cpuMenuDataStoreDropdownItemsDidChange(const QList<KRDropdownItem>& items) override;
    void cpuMenuDataStoreMenuEnabledDidChange(bool enabled) override;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRCPUMenuViewModel(Key, std::shared_ptr<KRCPUMenuDataStore> store);
};
