/*
 * Puts a KRCPUUptimeView into a collection item: updateUI copies the item's text to the view, then
 * has the view redraw.
 */
#include "app/screens/KRCPUUptimeCell.h"

#include "platform/ui/KRNibRegistry.h"

const bool KRCPUUptimeCell::nibRegistered_ = KRNibRegistry::shared().registerNib<KRCPUUptimeCell>(
    QStringLiteral("KRCPUUptimeCell"), &KRCPUUptimeCell::loadNib);

KRCPUUptimeCell::KRCPUUptimeCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

QWidget* KRCPUUptimeCell::loadNib(KRCPUUptimeCell& owner) {
    auto view = KRTwoPhase::make<KRCPUUptimeView>();
    owner.uptimeView_ = view.get();
    return view.release();
}

void KRCPUUptimeCell::updateUI() {
    // The view paints its own copy, so the text must be handed over first.
    uptimeView_->setUptimeValue(uptimeValue_);
    uptimeView_->updateUI();
}
