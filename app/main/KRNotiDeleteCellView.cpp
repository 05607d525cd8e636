/*
 * Builds the remove button of a rule's row and passes its click to the delegate. The cell removes
 * nothing itself; it hands itself over, and the delegate reads the rule from it.
 */
#include "app/main/KRNotiDeleteCellView.h"

#include "app/screens/KRRemoveButton.h"
#include "platform/ui/KRNibRegistry.h"

const bool KRNotiDeleteCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRNotiDeleteCellView>(
        QStringLiteral("KRNotiDeleteCellView"), &KRNotiDeleteCellView::loadNib);

KRNotiDeleteCellView::KRNotiDeleteCellView(KRConstructionKey key) : KRNotiCellView(key) {}

QWidget* KRNotiDeleteCellView::loadNib(KRNotiDeleteCellView& owner) {
    auto* button = new KRRemoveButton;
    // A click takes the focus, so a threshold being typed is finished first.
    button->setFocusPolicy(Qt::StrongFocus);
    owner.deleteButton_ = button;
    connect(button, &QToolButton::clicked, &owner, &KRNotiDeleteCellView::deleteButtonTapped);
    return controlRow(button, Qt::AlignHCenter, false);
}

void KRNotiDeleteCellView::deleteButtonTapped() {
    if (const auto listener = delegate()) {
        // Nothing of the cell is used after this call, because removing the rule may shrink the
        // table and take this cell away with its row.
        listener->notiDeleteCellViewDeleteButtonTapped(this, deleteButton_);
    }
}
