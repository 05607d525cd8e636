#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

#include <vector>

// A drawing path in the charts' own coordinates (origin at the bottom left, y growing upwards).
// It keeps its elements as they were given, quadratic curves included, so geometry can be
// checked without drawing; toPainterPath turns it into Qt's top-down coordinates.
class GXPath {
public:
    enum class Kind { Move, Line, Quad, Ellipse, Close };
    struct Element {
        Kind kind;
        // The end point of a move, line or curve.
        QPointF point;
        // The control point of a quadratic curve.
        QPointF control;
        // The bounding rectangle of an ellipse.
        QRectF rect;

        bool operator==(const Element&) const = default;
    };

    void moveTo(const QPointF& point);
    void lineTo(const QPointF& point);
    void quadTo(const QPointF& control, const QPointF& point);
    void addEllipse(const QRectF& rect);
    void close();

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }

    // The path placed with its origin at `origin` (bottom-up) inside a view of height
    // viewHeight, in the view's top-down coordinates.
    QPainterPath toPainterPath(const QPointF& origin, double viewHeight) const;

    // The same conversion for a single rectangle, which stays upright (text frames).
    static QRectF toTopDown(const QRectF& rect, const QPointF& origin, double viewHeight);
    static QPointF toTopDown(const QPointF& point, const QPointF& origin, double viewHeight);

private:
    std::vector<Element> elements_;
};
