/*
 * Passes the pointer's enter, move and leave over a table's viewport on to a delegate. The base
 * class handles each event first, and its result is returned whatever the delegate does.
 */
#include "app/shell/KRTrackingTableView.h"

#include <QtGui/QCursor>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>

KRTrackingTableView::KRTrackingTableView(QWidget* parent) : QTableView(parent) {
    // Without mouse tracking, Qt sends moves only while a button is held down.
    viewport()->setMouseTracking(true);
}

bool KRTrackingTableView::viewportEvent(QEvent* event) {
    const bool handled = QTableView::viewportEvent(event);
    // The locked pointer keeps the delegate alive until the event is done.
    const auto delegate = trackingDelegate();
    switch (event->type()) {
    case QEvent::Enter:
        lastPosition_ = static_cast<QEnterEvent*>(event)->position();
        if (delegate) {
            delegate->trackingTableViewMouseEntered(this, lastPosition_);
        }
        break;
    case QEvent::MouseMove:
        lastPosition_ = static_cast<QMouseEvent*>(event)->position();
        if (delegate) {
            delegate->trackingTableViewMouseMoved(this, lastPosition_);
        }
        break;
    // A leave event carries no position, so the global cursor is read instead.
    case QEvent::Leave:
        // Where the pointer went out, which tells the side it left through.
        lastPosition_ = viewport()->mapFromGlobal(QCursor::pos());
        if (delegate) {
            delegate->trackingTableViewMouseExited(this, lastPosition_);
        }
        break;
    default:
        break;
    }
    return handled;
}
