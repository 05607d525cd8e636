#pragma once

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

// What the rows of the fan tables are made of: one line of controls across the cell, and texts
// in the rows' font.
class KRCellRow {
public:
    // The row layout of a cell's nib root, inset from the cell's sides.
    static QHBoxLayout* install(QWidget* root, int leftInset, int rightInset);
    // A plain-text label.
    static QLabel* textField(QWidget* parent);
};
