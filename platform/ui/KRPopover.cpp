/*
 * Places a panel beside an anchor rectangle on the screen and keeps it there while its content
 * changes size. showRelativeToRect stores the anchor and the wanted edge, and place works out the
 * geometry from them, both on showing and on later layout requests. A popover also forwards mouse
 * events that fall outside it to the attached popovers on its list, keeping track of the widget
 * pressed and the widget hovered there so that they see presses, drags, enters and leaves in a
 * sensible order.
 */
#include "platform/ui/KRPopover.h"

#include "platform/ui/KRStatusItem.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

Qt::WindowFlags popoverFlags(KRPopover::Behavior behavior) {
    // An attached popover must not take the pointer from its owner: it is shown as a tool tip is,
    // without a grab and without becoming active.
    return (behavior == KRPopover::Behavior::Transient ? Qt::Popup : Qt::ToolTip) |
           Qt::FramelessWindowHint;
}

KRPopover::Edge oppositeEdge(KRPopover::Edge edge) {
    switch (edge) {
    case KRPopover::Edge::MinY:
        return KRPopover::Edge::MaxY;
    case KRPopover::Edge::MaxY:
        return KRPopover::Edge::MinY;
    case KRPopover::Edge::MinX:
        return KRPopover::Edge::MaxX;
    case KRPopover::Edge::MaxX:
        return KRPopover::Edge::MinX;
    }
    return edge;
}

// The panel's corner on the side of the edge, and whether it fits the screen there.
QPoint sideOrigin(const QRect& anchor, const QSize& size, KRPopover::Edge edge) {
    // Edges are named bottom-up while screen y grows downwards, so MinY means below the anchor.
    // QRect::bottom() is the last row inside, hence the + 1: an anchor at (100, 0) of 20 x 22 and
    // a panel of 280 x 40 give y = 22 and x = 100 + (20 - 280) / 2 = -30. Such an x off the screen
    // is corrected later, in placement.
    switch (edge) {
    case KRPopover::Edge::MinY:
        return QPoint(anchor.left() + (anchor.width() - size.width()) / 2, anchor.bottom() + 1);
    case KRPopover::Edge::MaxY:
        return QPoint(anchor.left() + (anchor.width() - size.width()) / 2,
                      anchor.top() - size.height());
    case KRPopover::Edge::MinX:
        return QPoint(anchor.left() - size.width(),
                      anchor.top() + (anchor.height() - size.height()) / 2);
    case KRPopover::Edge::MaxX:
        return QPoint(anchor.right() + 1, anchor.top() + (anchor.height() - size.height()) / 2);
    }
    return anchor.topLeft();
}

bool fitsOnSide(const QRect& anchor, const QSize& size, KRPopover::Edge edge, const QRect& screen) {
    // Checks just the direction away from the anchor; an overhang along the side does not count,
    // since placement shifts the panel back.
    const QPoint origin = sideOrigin(anchor, size, edge);
    switch (edge) {
    case KRPopover::Edge::MinY:
    case KRPopover::Edge::MaxY:
        return origin.y() >= screen.top() && origin.y() + size.height() <= screen.bottom() + 1;
    case KRPopover::Edge::MinX:
    case KRPopover::Edge::MaxX:
        return origin.x() >= screen.left() && origin.x() + size.width() <= screen.right() + 1;
    }
    return true;
}

} // namespace

KRPopover::KRPopover(Behavior behavior)
    : QFrame(nullptr, popoverFlags(behavior)), behavior_(behavior) {
    if (behavior == Behavior::Attached) {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setForegroundRole(QPalette::Mid);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    // The frame's line is the only margin.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

KRPopover::~KRPopover() {
    // Keeps the view's destroyed signal from reaching performClose while the panel is being torn
    // down.
    QObject::disconnect(anchorGone_);
    // The layout made this panel the content's Qt parent; detaching it leaves content_ as the
    // single owner.
    if (content_) {
        layout()->removeWidget(content_.get());
        content_->setParent(nullptr);
    }
}

// Takes ownership of the content and destroys the one before it. Null is allowed and leaves an
// empty panel, which place gives the size kEmptySize.
void KRPopover::setContentViewController(std::unique_ptr<QWidget> content) {
    if (content_) {
        layout()->removeWidget(content_.get());
        content_->setParent(nullptr);
    }
    content_ = std::move(content);
    if (content_) {
        layout()->addWidget(content_.get());
        content_->show();
    }
}

void KRPopover::setOwnerPopover(KRPopover* owner) {
    if (owner && owner != this) {
        owner->attach(this);
    }
}

void KRPopover::attach(KRPopover* popover) {
    // Popovers destroyed since the last call have turned into null pointers; they are dropped
    // here, and a popover already listed is not added twice.
    attached_.removeAll(nullptr);
    if (!attached_.contains(popover)) {
        attached_.append(popover);
    }
}

void KRPopover::showRelativeToRect(const QRect& rect, QWidget* view, Edge edge) {
    // The anchor is stored in screen coordinates as of this call; a view that moves later needs
    // another call for the panel to follow.
    anchor_ = anchorRect(rect, view);
    edge_ = edge;
    // For the same view the connection stays, so repeated calls do not pile up connections to
    // performClose.
    if (anchorView_ != view) {
        QObject::disconnect(anchorGone_);
        anchorView_ = view;
        if (view) {
            anchorGone_ = connect(view, &QObject::destroyed, this, &KRPopover::performClose);
        }
    }
    // Style and font have to be settled before place asks for the size; placing before show keeps
    // the panel from appearing elsewhere first.
    ensurePolished();
    place();
    // Clears what mousePressEvent may have set when the panel was last closed from its anchor.
    setAttribute(Qt::WA_NoMouseReplay, false);
    show();
    // Content that fills itself as it appears has its size only now.
    place();
}

void KRPopover::place() {
    const QScreen* screen = QGuiApplication::screenAt(anchor_.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // Activating the layout or changing the geometry can bring a LayoutRequest; event ignores it
    // while this flag is set, so place does not start itself again.
    placing_ = true;
    layout()->activate();
    const QSize size = content_ ? sizeHint() : kEmptySize;
    // With no screen at all the area is just as large as the panel, which puts it at (0, 0).
    const Placement where = placement(anchor_, size, edge_,
                                      screen ? screen->availableGeometry() : QRect(QPoint(), size));
    shownEdge_ = where.edge;
    setGeometry(where.geometry);
    placing_ = false;
}

void KRPopover::performClose() {
    if (isVisible()) {
        close();
    }
}

// For a view shown by a status item the rectangle passed in is not used. Without a view the anchor
// is a single pixel at the pointer.
QRect KRPopover::anchorRect(const QRect& rect, const QWidget* view) {
    if (const KRStatusItem* item = KRStatusItem::itemForView(view)) {
        const QRect place = item->screenGeometry();
        if (!place.isEmpty()) {
            return place;
        }
        // A tray that does not tell where its icon is: under the pointer, which just clicked it.
        return QRect(QCursor::pos(), QSize(1, 1));
    }
    if (!view) {
        return QRect(QCursor::pos(), QSize(1, 1));
    }
    return QRect(view->mapToGlobal(rect.topLeft()), rect.size());
}

KRPopover::Placement KRPopover::placement(const QRect& anchor, const QSize& size, Edge edge,
                                          const QRect& screen) {
    // The other side is taken when the panel fits there and not on the wanted one; when neither
    // has room, the wanted edge stays. On a screen of 1000 x 800, an anchor of 20 x 20 at y = 780
    // and a 40 high panel on MinY would end at 840, so it flips to MaxY with y = 740.
    const Edge side = fitsOnSide(anchor, size, edge, screen) ||
                              !fitsOnSide(anchor, size, oppositeEdge(edge), screen)
                          ? edge
                          : oppositeEdge(edge);
    const QPoint origin = sideOrigin(anchor, size, side);
    // Shifts the panel into the screen: with 1000 pixels of width, a 280 wide panel starts at 720
    // at most. The inner max keeps the upper bound from dropping below the lower one, which
    // std::clamp forbids, so a panel larger than the screen lines up with its left or top edge.
    const int x = std::clamp(origin.x(), screen.left(),
                             std::max(screen.left(), screen.right() + 1 - size.width()));
    const int y = std::clamp(origin.y(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {QRect(QPoint(x, y), size), side};
}

QRect KRPopover::panelGeometry(const QRect& anchor, const QSize& size, Edge edge,
                               const QRect& screen) {
    return placement(anchor, size, edge, screen).geometry;
}

bool KRPopover::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // A routed event stops here: were a press over an attached popover to reach
        // mousePressEvent, it would count as a click outside and close a transient panel.
        if (routeToAttached(static_cast<QMouseEvent*>(event))) {
            return true;
        }
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        // Ends the hover and the press, so the next show does not begin with an old target.
        setRoutedHover(nullptr);
        routedPress_ = nullptr;
        break;
    case QEvent::LayoutRequest: {
        // The content changed its size: the panel follows, still beside its anchor.
        const bool handled = QFrame::event(event);
        if (isVisible() && !placing_) {
            place();
        }
        return handled;
    }
    default:
        break;
    }
    return QFrame::event(event);
}

bool KRPopover::routeToAttached(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    // After a press, events go to the widget pressed until the buttons are up, even when the
    // pointer leaves it; this is what lets a drag work in an attached popover.
    QWidget* receiver = routedPress_;
    if (!receiver) {
        // This panel's own area comes first, even where an attached popover overlaps it.
        if (rect().contains(event->position().toPoint())) {
            setRoutedHover(nullptr);
            return false;
        }
        const auto over = std::find_if(attached_.cbegin(), attached_.cend(), [&](const auto& p) {
            return p && p->isVisible() && p->geometry().contains(global);
        });
        if (over == attached_.cend()) {
            setRoutedHover(nullptr);
            return false;
        }
        KRPopover* target = *over;
        // childAt answers null over bare panel, and then the popover itself receives the event.
        receiver = target->childAt(target->mapFromGlobal(global));
        if (!receiver) {
            receiver = target;
        }
        setRoutedHover(receiver);
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        routedPress_ = receiver;
    }
    // The receiver needs the position in its own coordinates, so the event is rebuilt from the
    // global one.
    QMouseEvent routed(event->type(), receiver->mapFromGlobal(event->globalPosition()),
                       event->globalPosition(), event->button(), event->buttons(),
                       event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(receiver, &routed);
    // With two buttons down, releasing the first leaves buttons() non-empty and the press goes on;
    // the last release ends it.
    if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) {
        routedPress_ = nullptr;
    }
    return true;
}

void KRPopover::setRoutedHover(QWidget* widget) {
    if (routedHover_ == widget) {
        return;
    }
    // As the pointer moves between widgets: those it left hear so innermost first, those it
    // entered outermost first; the ancestors both share hear nothing.
    const auto chain = [](QWidget* innermost) {
        // Lists the widget and its ancestors up to its window, innermost first. They are guarded
        // pointers, since a handler run below may delete some of them.
        QList<QPointer<QWidget>> widgets;
        for (QWidget* w = innermost; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            widgets.append(w);
        }
        return widgets;
    };
    const QList<QPointer<QWidget>> left = chain(routedHover_);
    const QList<QPointer<QWidget>> entered = chain(widget);
    // Stored before any event is sent, so a nested call already compares with the new widget.
    // Moving between two buttons of one panel sends a leave to the first and an enter to the
    // second; the panel, being in both lists, gets neither.
    routedHover_ = widget;
    for (const QPointer<QWidget>& w : left) {
        if (w && !entered.contains(w)) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(w, &leave);
        }
    }
    const QPointF global = QCursor::pos();
    for (auto w = entered.crbegin(); w != entered.crend(); ++w) {
        if (*w && !left.contains(*w)) {
            QEnterEvent enter((*w)->mapFromGlobal(global), (*w)->window()->mapFromGlobal(global),
                              global);
            QCoreApplication::sendEvent(*w, &enter);
        }
    }
}

// The attribute has to be set before the base class runs, as that closes a popup on a press
// outside it and the press could then be replayed to the anchor. The anchor is in screen
// coordinates, so it is compared with the global position.
void KRPopover::mousePressEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (!rect().contains(event->position().toPoint()) && anchor_.contains(global)) {
        // The anchor's own click would open the panel again.
        setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(event);
}

void KRPopover::keyPressEvent(QKeyEvent* event) {
    // Closes an attached popover too if the key reaches it; QWidget's own Escape handling covers
    // popups alone.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}
