/*
 * Registers the check-box cell for sensor rows and hands its clicks to the delegate.
 */
#include "app/main/KRLogSensorEnabledCellView.h"

#include "platform/ui/KRNibRegistry.h"

const bool KRLogSensorEnabledCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRLogSensorEnabledCellView>(
        QStringLiteral("KRLogSensorEnabledCellView"),
        [](KRLogSensorEnabledCellView& owner) { return checkButtonRow(owner); });

KRLogSensorEnabledCellView::KRLogSensorEnabledCellView(KRConstructionKey key)
    : KRLogEnabledCellView(key) {}

void KRLogSensorEnabledCellView::checkButtonTapped() {
    // Holding the locked pointer keeps the delegate alive until the call returns; without a
    // delegate the click has no effect.
    if (const auto listener = delegate()) {
        listener->logSensorEnabledCellCheckButtonTapped(this, checkButton());
    }
}
