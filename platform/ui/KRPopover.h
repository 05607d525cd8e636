#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QFrame>

#include <memory>

// A pop-up panel anchored to a view, holding a content controller (a widget it keeps for its own
// life). A transient popover closes on a click anywhere else or on Escape; a click on the anchor
// itself only closes it, so the anchor's own toggle does not open it again. An attached popover
// stands beside a transient one (its owner) and takes no pointer grab of its own: the owner,
// which holds the pointer while it is open, passes it the events over it. A popover does not
// animate, follows the size of its content while it is shown, and closes when the view it is
// anchored to goes away. For a view shown by a status item, the anchor is where the item shows
// (its strip slot or its tray icon).
class KRPopover : public QFrame {
    Q_OBJECT
public:
    // The sides of the anchor, counted bottom-up and left to right: the minimum-y edge is the
    // lower one, the minimum-x edge the left one.
    enum class Edge { MinY, MaxY, MinX, MaxX };
    enum class Behavior { Transient, Attached };

    // Where a panel goes and the side of the anchor it ended up on.
    struct Placement {
        QRect geometry;
        Edge edge;
    };

    // Room in the panel when it has no content.
    static constexpr QSize kEmptySize{280, 40};

    explicit KRPopover(Behavior behavior = Behavior::Transient);
    ~KRPopover() override;

    Behavior behavior() const { return behavior_; }
    bool isShown() const { return isVisible(); }

    QWidget* contentViewController() const { return content_.get(); }
    void setContentViewController(std::unique_ptr<QWidget> content);

    // For an attached popover: the transient one that passes it the pointer's events.
    void setOwnerPopover(KRPopover* owner);

    // Shows the panel beside the rectangle of the view (in the view's coordinates), on the edge,
    // within the screen; on the other side when there is no room there. Shown already, it moves.
    void showRelativeToRect(const QRect& rect, QWidget* view, Edge edge);
    void performClose();
    // The side of the anchor the panel stands on while shown.
    Edge shownEdge() const { return shownEdge_; }

    // The anchor in screen coordinates: the status item's place for a view it shows.
    static QRect anchorRect(const QRect& rect, const QWidget* view);
    // Where a panel of the size goes beside the anchor, within the screen area: on the edge's
    // side when it fits there, else on the other side when it fits there; centred on the anchor
    // along that side.
    static Placement placement(const QRect& anchor, const QSize& size, Edge edge,
                               const QRect& screen);
    static QRect panelGeometry(const QRect& anchor, const QSize& size, Edge edge,
                               const QRect& screen);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();
    void attach(KRPopover* popover);
    // Hands an event over an attached popover to the widget under the pointer there; false
    // when the pointer is over none.
    bool routeToAttached(QMouseEvent* event);
    void setRoutedHover(QWidget* widget);

    Behavior behavior_;
    std::unique_ptr<QWidget> content_;
    QRect anchor_;
    Edge edge_ = Edge::MinY;
    Edge shownEdge_ = Edge::MinY;
    QPointer<QWidget> anchorView_;
    QMetaObject::Connection anchorGone_;
    QList<QPointer<KRPopover>> attached_;
    QPointer<QWidget> routedPress_;
    QPointer<QWidget> routedHover_;
    bool placing_ = false;
};
