/*
 * Receives the pointer's enter, move and exit from a tracking table; the empty defaults let an
 * implementer override only what it needs.
 */
#pragma once

#include <QtCore/QPointF>

class KRTrackingTableView;

// The pointer's position in the table's viewport.
class KRTrackingTableViewDelegate {
public:
    virtual ~KRTrackingTableViewDelegate() = default;
    virtual void trackingTableViewMouseEntered(KRTrackingTableView*, const QPointF&) {}
    virtual void trackingTableViewMouseMoved(KRTrackingTableView*, const QPointF&) {}
    virtual void trackingTableViewMouseExited(KRTrackingTableView*, const QPointF&) {}
};
