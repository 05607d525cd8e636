/*
 * Lays out a legend row and leaves its texts empty, to be set through the label accessors. The
 * swatch keeps the colour function it is given and not a fixed colour.
 */
#include "app/screens/KRLegendEntryView.h"

#include "app/screens/KRScreenText.h"

#include <QtWidgets/QHBoxLayout>

KRLegendEntryView::KRLegendEntryView(KRLegendSwatch::Color color, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    colorView_ = new KRLegendSwatch(color, this);
    titleField_ = KRScreenText::label(this, 13);
    valueField_ = KRScreenText::label(this, 13, QFont::DemiBold, Qt::AlignRight | Qt::AlignVCenter);
    valueField_->setMinimumWidth(kValueWidth);
    row->addWidget(colorView_, 0, Qt::AlignVCenter);
    // The title takes the spare width, which keeps the value at the right edge.
    row->addWidget(titleField_, 1);
    row->addWidget(valueField_);
}
