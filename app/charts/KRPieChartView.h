#pragma once

#include "app/charts/KRCircleSegment.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

// A ring (or a full disc) of coloured arcs, all starting at 12 o'clock, over a background ring,
// with the shown fraction as a centred percentage.
class KRPieChartView : public QWidget {
    Q_OBJECT
public:
    // Geometry in bottom-up coordinates: the stroke is centred on the circle of this radius.
    struct Ring {
        QPointF centre;
        double radius = 0;
        double lineWidth = 0;
    };
    // An arc from startAngle clockwise to endAngle, in radians counted anticlockwise from
    // 3 o'clock.
    struct Arc {
        double startAngle = 0;
        double endAngle = 0;
        QColor color;
    };

    explicit KRPieChartView(QWidget* parent = nullptr);

    bool filled() const { return filled_; }
    void setFilled(bool filled) { filled_ = filled; }
    bool drawValue() const { return drawValue_; }
    void setDrawValue(bool drawValue) { drawValue_ = drawValue; }
    // Ring thickness while not filled.
    double arcWidth() const { return arcWidth_; }
    void setArcWidth(double width) { arcWidth_ = width; }
    QFont valueFont() const { return valueFont_; }
    void setValueFont(const QFont& font) { valueFont_ = font; }
    QColor nonActiveSegmentColor() const { return nonActiveSegmentColor_; }
    void setNonActiveSegmentColor(const QColor& color);
    // The fraction shown as text (0.37 shows 37%); none shows no text.
    std::optional<double> value() const { return value_; }
    void setValue(std::optional<double> value);
    const std::vector<KRCircleSegment>& segments() const { return segments_; }
    void setSegments(std::vector<KRCircleSegment> segments);

    static Ring ringGeometry(const QSizeF& size, bool filled, double arcWidth);
    // Largest first; segments of equal value keep their order. Each is drawn over the start of
    // the larger ones.
    static std::vector<KRCircleSegment> sortedSegments(std::vector<KRCircleSegment> segments);
    static Arc arc(const KRCircleSegment& segment);
    // The percentage text, or a null text when none is drawn.
    static QString valueText(std::optional<double> value, bool drawValue);
    static QRectF valueTextFrame(const QSizeF& size, double textWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redrawIfVisible();

    bool filled_ = false;
    bool drawValue_ = true;
    double arcWidth_ = 10;
    QFont valueFont_;
    QColor nonActiveSegmentColor_;
    std::optional<double> value_;
    std::vector<KRCircleSegment> segments_;
};
