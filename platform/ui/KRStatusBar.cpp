/*
 * Keeps the list of status items and passes their arrival and removal to the host that shows them.
 * The host's thickness goes to KRMenuBar at construction and again at each change. An item has its
 * host pointer set while it is in the list and cleared when it leaves.
 */
#include "platform/ui/KRStatusBar.h"

#include "platform/ui/KRMenuBar.h"
#include "platform/ui/KRStatusBarStrip.h"
#include "platform/ui/KRStatusBarTray.h"
#include "platform/ui/KRStatusItem.h"

#include <QtWidgets/QSystemTrayIcon>

#include <algorithm>

KRStatusBar& KRStatusBar::systemStatusBar() {
    // Kept until the process ends: its items live as long.
    static KRStatusBar* bar = new KRStatusBar(
        QSystemTrayIcon::isSystemTrayAvailable()
            ? std::unique_ptr<KRStatusBarHost>(std::make_unique<KRStatusBarTray>())
            : std::unique_ptr<KRStatusBarHost>(std::make_unique<KRStatusBarStrip>()));
    return *bar;
}

KRStatusBar::KRStatusBar(std::unique_ptr<KRStatusBarHost> host) : host_(std::move(host)) {
    KRMenuBar::setHeight(host_->thickness());
    QObject::connect(host_.get(), &KRStatusBarHost::thicknessChanged,
                     [](double thickness) { KRMenuBar::setHeight(thickness); });
}

// Callers may still share the items after the bar is gone, so they let go of the host before it is
// destroyed.
KRStatusBar::~KRStatusBar() {
    for (const auto& item : items_) {
        host_->removeItem(*item);
        item->setHost(nullptr);
    }
}

std::shared_ptr<KRStatusItem> KRStatusBar::statusItemWithVariableLength() {
    auto item = std::make_shared<KRStatusItem>();
    items_.insert(items_.begin(), item);
    item->setHost(host_.get());
    host_->addItem(*item);
    return item;
}

void KRStatusBar::removeStatusItem(const std::shared_ptr<KRStatusItem>& item) {
    const auto at = std::find(items_.begin(), items_.end(), item);
    if (at == items_.end()) {
        return;
    }
    host_->removeItem(*item);
    item->setHost(nullptr);
    // Erased last, because the argument may be a reference into items_ itself, as items() hands it
    // out.
    items_.erase(at);
}

double KRStatusBar::thickness() const {
    return host_->thickness();
}
