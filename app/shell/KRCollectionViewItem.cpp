/*
 * Loads an item's nib in a second construction phase, after the constructors have run, so that
 * metaObject() names the subclass and viewDidLoad() and setupUI() reach its overrides; later calls
 * do nothing.
 */
#include "app/shell/KRCollectionViewItem.h"

#include "platform/ui/KRNibRegistry.h"

KRCollectionViewItem::KRCollectionViewItem(KRConstructionKey) {}

void KRCollectionViewItem::completeConstruction(KRConstructionKey) {
    if (constructed_) {
        return;
    }
    constructed_ = true;
    contentView_ = KRNibRegistry::shared().installNibForClass(
        QString::fromLatin1(metaObject()->className()), *this);
    viewDidLoad();
}

void KRCollectionViewItem::viewDidLoad() {
    setupUI();
}

QString KRCollectionViewItem::nibNameForClass(const QString& className) {
    return KRNibRegistry::shared().nibNameForClass(className);
}
