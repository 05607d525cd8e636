/*
 * Shows the items' views as children of one top-level window and lets a horizontal layout set them
 * side by side. Adding, removing or swapping a view changes the layout, and place() then fits the
 * window to the layout's size hint and the primary screen's free area. Size changes inside a view
 * arrive as layout requests, which eventFilter() also turns into place(). While a view is shown
 * the window is its parent, so hide() must detach it before the window goes.
 */
#include "platform/ui/KRStatusBarStrip.h"

#include "platform/ui/KRStatusItem.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>

namespace {

// The strip paints a bar of the window colour with a hairline along its lower and left edges.
class StripWindow : public QWidget {
public:
    StripWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus) {
        // The strip must not take the keyboard from the application in use, so it is shown without
        // activation and accepts no focus. The dock type asks an X11 window manager to treat it as
        // a panel.
        setAttribute(Qt::WA_X11NetWmWindowTypeDock);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QGuiApplication::applicationDisplayName());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
        painter.drawLine(0, 0, 0, height() - 1);
    }
};

} // namespace

KRStatusBarStrip::KRStatusBarStrip()
    : window_(std::make_unique<StripWindow>()), layout_(new QHBoxLayout(window_.get())) {
    layout_->setContentsMargins(kMargin, 0, kMargin, 0);
    layout_->setSpacing(kItemSpacing);
    // The strip sizes itself (see place()), so a wider value moves and widens it in one step
    // instead of first growing past the screen's edge.
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
    window_->installEventFilter(this);
    // Another primary screen, or panels that take more or less of it, move the strip along.
    const auto follow = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &KRStatusBarStrip::place);
    };
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        follow(screen);
    }
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this, follow](QScreen* screen) {
        follow(screen);
        place();
    });
}

KRStatusBarStrip::~KRStatusBarStrip() {
    // The views belong to the items' owners, not to the strip.
    for (const auto& item : items_) {
        if (item && item->view()) {
            hide(item->view());
        }
    }
}

void KRStatusBarStrip::addItem(KRStatusItem& item) {
    items_.insert(items_.begin(), &item);
    // No call to place() is needed here: the changed layout posts a layout request to the window,
    // and the event filter answers it.
    connect(&item, &KRStatusItem::viewChanged, this, [this, &item](QWidget* previous) {
        if (previous) {
            hide(previous);
        }
        const auto at = std::find(items_.begin(), items_.end(), &item);
        if (item.view() && at != items_.end()) {
            show(item.view(), static_cast<int>(at - items_.begin()));
        }
    });
    connect(&item, &KRStatusItem::toolTipChanged, this, [&item] {
        if (item.view()) {
            item.view()->setToolTip(item.toolTip());
        }
    });
    if (item.view()) {
        show(item.view(), 0);
    }
    place();
}

// Disconnected first, so a later view change of the item no longer reaches the strip. Entries
// whose item has been destroyed are dropped along the way.
void KRStatusBarStrip::removeItem(KRStatusItem& item) {
    disconnect(&item, nullptr, this, nullptr);
    std::erase_if(
        items_, [&item](const QPointer<KRStatusItem>& entry) { return !entry || entry == &item; });
    if (item.view()) {
        hide(item.view());
    }
    place();
}

QRect KRStatusBarStrip::itemGeometry(const KRStatusItem& item) const {
    const QWidget* view = item.view();
    // A view that now has another parent is not shown by the strip, so it has no place to report.
    if (!view || view->parentWidget() != window_.get() || !window_->isVisible()) {
        return QRect();
    }
    return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
}

// QRect::right() is the last column inside, hence the 1. With a free area at (0, 30) of 1920 by
// 1050, a strip 200 wide starts at 1919 + 1 - 200 = 1720 and y = 30.
QRect KRStatusBarStrip::stripGeometry(const QSize& size, const QRect& available) {
    return QRect(QPoint(available.right() + 1 - size.width(), available.top()), size);
}

bool KRStatusBarStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.get() && event->type() == QEvent::LayoutRequest) {
        place();
    }
    // The event is passed on, since the layout has its own work to do with it.
    return false;
}

void KRStatusBarStrip::show(QWidget* view, int index) {
    view->setParent(window_.get());
    view->setFixedHeight(static_cast<int>(kThickness));
    layout_->insertWidget(index, view, 0, Qt::AlignVCenter);
    // Setting a parent hides a widget, so it has to be shown again.
    view->show();
}

// Taking the view out of the layout leaves it a child of the window, which would delete it at the
// end; clearing the parent hands it back.
void KRStatusBarStrip::hide(QWidget* view) {
    layout_->removeWidget(view);
    view->hide();
    view->setParent(nullptr);
}

// Items count here, not views: an item without a view keeps the strip open, while an entry whose
// item was destroyed does not. Two views asking for 40 and 60 give a width of 8 + 40 + 10 + 60 + 8
// = 126.
void KRStatusBarStrip::place() {
    const bool empty = std::none_of(items_.begin(), items_.end(),
                                    [](const QPointer<KRStatusItem>& item) { return item; });
    if (empty) {
        window_->hide();
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window_->setGeometry(stripGeometry(layout_->sizeHint(), screen->availableGeometry()));
    }
    // Lays the views out at the new size now, before the window is shown.
    layout_->activate();
    window_->show();
}
