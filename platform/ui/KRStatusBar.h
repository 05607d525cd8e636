#pragma once

#include <memory>
#include <vector>

class KRStatusBarHost;
class KRStatusItem;

// The desktop's status bar: makes and removes status items and shows them through its host. The
// system one picks its host once, at first use: the system tray where there is one, else a strip
// of its own at the top of the primary screen. Every bar reports its height as the menu bar's
// (KRMenuBar), which the items' views are drawn at. Main thread only.
class KRStatusBar {
public:
    static KRStatusBar& systemStatusBar();

    explicit KRStatusBar(std::unique_ptr<KRStatusBarHost> host);
    ~KRStatusBar();

    KRStatusBar(const KRStatusBar&) = delete;
    KRStatusBar& operator=(const KRStatusBar&) = delete;

    // A new item as wide as its view asks to be, left of the items already in the bar.
    std::shared_ptr<KRStatusItem> statusItemWithVariableLength();
    // Takes the item out of the bar; its view goes back to its owner.
    void removeStatusItem(const std::shared_ptr<KRStatusItem>& item);

    double thickness() const;
    KRStatusBarHost& host() const { return *host_; }
    // The items in the bar, from left to right.
    const std::vector<std::shared_ptr<KRStatusItem>>& items() const { return items_; }

private:
    std::unique_ptr<KRStatusBarHost> host_;
    std::vector<std::shared_ptr<KRStatusItem>> items_;
};
