/*
 * Registers a nib whose content is a single app view, made in two phases and released to whoever
 * loads the nib, while the cell keeps a non-owning pointer.
 */
#include "app/shell/KRDropdownAppCell.h"

#include "platform/ui/KRNibRegistry.h"

const bool KRDropdownAppCell::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRDropdownAppCell>(QStringLiteral("KRDropdownAppCell"),
                                                           &KRDropdownAppCell::loadNib);

KRDropdownAppCell::KRDropdownAppCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

QWidget* KRDropdownAppCell::loadNib(KRDropdownAppCell& owner) {
    auto view = KRTwoPhase::make<KRDropdownAppView>();
    owner.appView_ = view.get();
    return view.release();
}
