/*
 * Records drawing commands one by one and replays them in the same order onto a QPainterPath,
 * flipping the y axis on the way. Each command fills just the fields its kind uses and leaves the
 * others at their defaults. Both toTopDown overloads hold the flip, and the replay sends its
 * coordinates through them.
 */
#include "app/charts/GXPath.h"

void GXPath::moveTo(const QPointF& point) {
    elements_.push_back({Kind::Move, point, {}, {}});
}

void GXPath::lineTo(const QPointF& point) {
    elements_.push_back({Kind::Line, point, {}, {}});
}

void GXPath::quadTo(const QPointF& control, const QPointF& point) {
    elements_.push_back({Kind::Quad, point, control, {}});
}

void GXPath::addEllipse(const QRectF& rect) {
    elements_.push_back({Kind::Ellipse, {}, {}, rect});
}

void GXPath::close() {
    elements_.push_back({Kind::Close, {}, {}, {}});
}

QPainterPath GXPath::toPainterPath(const QPointF& origin, double viewHeight) const {
    QPainterPath path;
    for (const Element& element : elements_) {
        switch (element.kind) {
        case Kind::Move:
            path.moveTo(toTopDown(element.point, origin, viewHeight));
            break;
        case Kind::Line:
            path.lineTo(toTopDown(element.point, origin, viewHeight));
            break;
        case Kind::Quad:
            path.quadTo(toTopDown(element.control, origin, viewHeight),
                        toTopDown(element.point, origin, viewHeight));
            break;
        case Kind::Ellipse:
            path.addEllipse(toTopDown(element.rect, origin, viewHeight));
            break;
        case Kind::Close:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

// QRectF is anchored at its upper edge, which lies at y plus height in bottom-up terms, so the
// height is subtracted as well: y 2 and height 10 in a view 100 high give a top of 88.
QRectF GXPath::toTopDown(const QRectF& rect, const QPointF& origin, double viewHeight) {
    return QRectF(origin.x() + rect.x(), viewHeight - origin.y() - rect.y() - rect.height(),
                  rect.width(), rect.height());
}

QPointF GXPath::toTopDown(const QPointF& point, const QPointF& origin, double viewHeight) {
    return QPointF(origin.x() + point.x(), viewHeight - origin.y() - point.y());
}
