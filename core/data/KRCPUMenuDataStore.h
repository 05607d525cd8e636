#pragma once

#include "core/data/KRMenuDataStore.h"

#include <functional>
#include <memory>

class KRCPUMenuDataStoreDelegate : public virtual KRDataStoreDelegate {
public:
    virtual void cpuMenuDataStoreActiveItemsDidChange(const QList<KRMenuItem>&) {}
    virtual void cpuMenuDataStoreDropdownItemsDidChange(const QList<KRDropdownItem>&) {}
    // Only processes other than the one that changed the flag hear of it.
    virtual void cpuMenuDataStoreMenuEnabledDidChange(bool) {}
};

// The processor status item: its items come from the default list "cpu_menu_items"; a first run
// shows the first of them and the total usage.
class KRCPUMenuDataStore : public KRMenuDataStore {
public:
    static const QString kMenuEnabledKey;
    static const QString kActiveItemsKey;
    static const QString kDropdownItemsKey;
    static const QString kMenuEnabledDidChangeNotification;
    static const QString kActiveItemsDidChangeNotification;
    static const QString kDropdownItemsDidChangeNotification;
    static const QString kMenuItemsFileName;
    static const QString kDropdownItemsFileName;

    // Whether the processor has efficiency or performance cores; asked when the default sections
    // are computed.
    using CoreKindTest = std::function<bool()>;

    // Without a test, the machine description answers.
    explicit KRCPUMenuDataStore(std::shared_ptr<KRPrefData> prefData, CoreKindTest hasEPCores = {});

protected:
    QList<KRMenuItem> buildAllItems() override;
    QList<KRMenuItem> firstRunActiveItems() override;
    QList<KRDropdownItem> defaultDropdownItems() override;
    void tellActiveItemsDidChange(const QList<KRMenuItem>& items) override;
    void tellDropdownItemsDidChange(const QList<KRDropdownItem>& items) override;
    void tellMenuEnabledDidChange(bool enabled) override;

private:
    CoreKindTest hasEPCores_;
};
