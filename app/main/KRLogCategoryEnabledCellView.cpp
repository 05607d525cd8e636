/*
 * Registers the check-box cell for category rows and hands its clicks to the delegate.
 */
#include "app/main/KRLogCategoryEnabledCellView.h"

#include "platform/ui/KRNibRegistry.h"

const bool KRLogCategoryEnabledCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRLogCategoryEnabledCellView>(
        QStringLiteral("KRLogCategoryEnabledCellView"),
        [](KRLogCategoryEnabledCellView& owner) { return checkButtonRow(owner); });

KRLogCategoryEnabledCellView::KRLogCategoryEnabledCellView(KRConstructionKey key)
    : KRLogEnabledCellView(key) {}

void KRLogCategoryEnabledCellView::checkButtonTapped() {
    // The locked pointer keeps the delegate alive during the call; if it is already gone, the
    // click is dropped.
    if (const auto listener = delegate()) {
        listener->logCategoryEnabledCellCheckButtonTapped(this, checkButton());
    }
}
