#pragma once

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QFrame>

#include <memory>

// A pop-up panel anchored to a view, holding a content controller (a widget it keeps for its own
// life). Transient: a click anywhere else or Escape closes it; a click on the anchor itself only
// closes it, so the anchor's own toggle does not open it again. It does not animate. For a view
// shown by a status item, the anchor is where the item shows (its strip slot or its tray icon).
class KRPopover : public QFrame {
    Q_OBJECT
public:
    // The sides of the anchor, counted bottom-up: the minimum-y edge is the lower one.
    enum class Edge { MinY, MaxY };

    // Room in the panel when it has no content.
    static constexpr QSize kEmptySize{280, 40};

    KRPopover();
    ~KRPopover() override;

    bool isShown() const { return isVisible(); }

    QWidget* contentViewController() const { return content_.get(); }
    void setContentViewController(std::unique_ptr<QWidget> content);

    // Shows the panel beside the rectangle of the view (in the view's coordinates), on the edge,
    // within the screen; on the other side when there is no room there.
    void showRelativeToRect(const QRect& rect, QWidget* view, Edge edge);
    void performClose();

    // The anchor in screen coordinates: the status item's place for a view it shows.
    static QRect anchorRect(const QRect& rect, const QWidget* view);
    // Where a panel of the size goes beside the anchor, within the screen area: centred on it,
    // on the edge's side when it fits there.
    static QRect panelGeometry(const QRect& anchor, const QSize& size, Edge edge,
                               const QRect& screen);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<QWidget> content_;
    QRect anchor_;
};
