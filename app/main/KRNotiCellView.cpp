/*
 * Gives the cells of the rules table a common layout and common colours: one control in a root
 * widget with fixed margins, and a palette for dark or light mode.
 */
#include "app/main/KRNotiCellView.h"

#include "core/data/KRThemeManager.h"
#include "platform/ui/KRPalette.h"

#include <QtWidgets/QHBoxLayout>

KRNotiCellView::KRNotiCellView(KRConstructionKey key) : KRTableCellView(key) {}

QWidget* KRNotiCellView::controlRow(QWidget* control, Qt::Alignment alignment, bool stretch) {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(6, 2, 6, 2);
    control->setParent(root);
    // A stretching control fills the width, so the alignment passed with it is not used.
    if (stretch) {
        row->addWidget(control, 1);
    } else {
        row->addWidget(control, 0, alignment | Qt::AlignVCenter);
    }
    return root;
}

// The mode is read at the call, so a control keeps its old colours after a change of theme until
// this runs again.
void KRNotiCellView::updateFieldPalette(QWidget* control) {
    control->setPalette(KRPalette::fieldPaletteForAppearance(KRThemeManager::isDarkMode()));
}
