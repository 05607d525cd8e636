/*
 * Gives cells a shared look by setting insets, spacing and font in one place.
 */
#include "app/screens/KRCellRow.h"

#include "platform/ui/KRUIMetrics.h"

QHBoxLayout* KRCellRow::install(QWidget* root, int leftInset, int rightInset) {
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(leftInset, 2, rightInset, 2);
    row->setSpacing(8);
    return row;
}

QLabel* KRCellRow::textField(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(KRUIMetrics::systemFont(13));
    // Left to itself, a label would render text that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    return label;
}
