#pragma once

#include "app/screens/KRLegendSwatch.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

// One entry of a chart's legend, in a row: the colour swatch, the title and the value.
class KRLegendEntryView : public QWidget {
    Q_OBJECT
public:
    // The value keeps at least this width, so a changing number does not move the row.
    static constexpr int kValueWidth = 40;

    KRLegendEntryView(KRLegendSwatch::Color color, QWidget* parent = nullptr);

    KRLegendSwatch* colorView() const { return colorView_; }
    QLabel* titleField() const { return titleField_; }
    QLabel* valueField() const { return valueField_; }

private:
    QPointer<KRLegendSwatch> colorView_;
    QPointer<QLabel> titleField_;
    QPointer<QLabel> valueField_;
};
