#pragma once

#include "app/charts/GXGraphPoint.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// The round marker of one data point: a disc in its colour, with an inner dot in the highlight
// colour shown while it is selected.
class GXGraphPointView : public QWidget {
    Q_OBJECT
public:
    // frame: the marker's rectangle in the parent's coordinates; the disc fills it exactly,
    // even where it does not fall on whole pixels.
    GXGraphPointView(const QRectF& frame, const GXGraphPoint& graphPoint, const QColor& color,
                     const QColor& highlightColor, QWidget* parent = nullptr);

    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool isSelected);

    const GXGraphPoint& graphPoint() const { return graphPoint_; }
    QRectF frame() const { return frame_; }
    double cornerRadius() const { return frame_.width() / 2; }

    QWidget* innerView() const { return innerView_; }
    // The inner dot's rectangle in the marker's own coordinates, inset by 2 on every side.
    QRectF innerFrame() const;
    double innerCornerRadius() const { return innerFrame().width() / 2; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRectF frame_;
    GXGraphPoint graphPoint_;
    QColor color_;
    QColor highlightColor_;
    bool isSelected_ = false;
    QWidget* innerView_;
};
