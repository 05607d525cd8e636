/*
 * Loads a cell's content in a second step after construction, then lets the subclass set itself
 * up, once per cell.
 */
#include "app/shell/KRTableCellView.h"

#include "platform/ui/KRNibRegistry.h"

KRTableCellView::KRTableCellView(KRConstructionKey) {}

void KRTableCellView::completeConstruction(KRConstructionKey) {
    if (constructed_) {
        return;
    }
    constructed_ = true;
    // The virtual metaObject() names the subclass only after its constructor has run.
    contentView_ = KRNibRegistry::shared().installNibForClass(
        QString::fromLatin1(metaObject()->className()), *this);
    setupUI();
}

QString KRTableCellView::nibNameForClass(const QString& className) {
    return KRNibRegistry::shared().nibNameForClass(className);
}
