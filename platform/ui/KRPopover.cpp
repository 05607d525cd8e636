#include "platform/ui/KRPopover.h"

#include "platform/ui/KRStatusItem.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

KRPopover::KRPopover() : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint) {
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
    if (content_) {
        layout()->removeWidget(content_.get());
        content_->setParent(nullptr);
    }
}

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

void KRPopover::showRelativeToRect(const QRect& rect, QWidget* view, Edge edge) {
    anchor_ = anchorRect(rect, view);
    const QScreen* screen = QGuiApplication::screenAt(anchor_.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    ensurePolished();
    layout()->activate();
    const QSize size = content_ ? sizeHint() : kEmptySize;
    setGeometry(panelGeometry(anchor_, size, edge,
                              screen ? screen->availableGeometry() : QRect(QPoint(), size)));
    setAttribute(Qt::WA_NoMouseReplay, false);
    show();
}

void KRPopover::performClose() {
    if (isVisible()) {
        close();
    }
}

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

QRect KRPopover::panelGeometry(const QRect& anchor, const QSize& size, Edge edge,
                               const QRect& screen) {
    const int below = anchor.bottom() + 1;
    const int above = anchor.top() - size.height();
    const bool fitsBelow = below + size.height() <= screen.bottom() + 1;
    const bool fitsAbove = above >= screen.top();
    int y = edge == Edge::MinY ? (fitsBelow || !fitsAbove ? below : above)
                               : (fitsAbove || !fitsBelow ? above : below);
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    int x = anchor.left() + (anchor.width() - size.width()) / 2;
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    return QRect(QPoint(x, y), size);
}

void KRPopover::mousePressEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (!rect().contains(event->position().toPoint()) && anchor_.contains(global)) {
        // The anchor's own click would open the panel again.
        setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(event);
}

void KRPopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}
