/*
 * Shows a scrolling set of item widgets and lets the user drag them out and drop onto it. A reload
 * asks the data source for one widget per index, then sizes from the delegate and frames from the
 * flow layout place them; a resize, a move or a new layout repeats only the placing. A widget's
 * position in the item list is its index everywhere, in layout, dragging and dropping. Widgets are
 * created for all items, not just the visible ones. Data source and delegate are held weakly and
 * locked at each use, so either may be absent.
 */
#include "platform/ui/KRCollectionView.h"

#include <QtCore/QMimeData>
#include <QtGui/QCursor>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Set by makeItem() and read by reloadData(), which keeps widgets that carry it for reuse and
// deletes the others.
const char* const kReuseIdentifierProperty = "krReuseIdentifier";

} // namespace

QSizeF KRCollectionViewDelegate::sizeForItemAtIndex(KRCollectionView& collectionView, qsizetype) {
    return collectionView.collectionViewLayout().itemSize();
}

KRCollectionView::KRCollectionView(QWidget* parent)
    : QScrollArea(parent), layout_(std::make_unique<KRCollectionViewFlowLayout>()) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutItems() sizes the content widget itself; with a resizable widget the scroll area would
    // override that size.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    setWidget(content_);
    // The view's owner draws the background: the scroll area would fill its content.
    content_->setAutoFillBackground(false);
    // A child of the content widget, so it scrolls with the items and uses their coordinates, but
    // it is not in the item list and gets no index.
    dropMarker_ = new QWidget(content_);
    dropMarker_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dropMarker_->setAutoFillBackground(true);
    dropMarker_->setBackgroundRole(QPalette::Highlight);
    dropMarker_->hide();
}

KRCollectionView::~KRCollectionView() = default;

void KRCollectionView::setCollectionViewLayout(std::unique_ptr<KRCollectionViewFlowLayout> layout) {
    // Null is ignored, so there is always a layout and the other methods use it without a test.
    if (layout) {
        layout_ = std::move(layout);
        layoutItems();
    }
}

void KRCollectionView::registerItem(const QString& identifier, ItemFactory factory) {
    factories_.insert(identifier, std::move(factory));
}

// Hands out the widget that has waited longest under this identifier, or builds a new one. Waiting
// entries are QPointers, so a widget destroyed in the meantime reads as null and is passed over.
// The result is null when no factory is registered or the factory returns null.
std::unique_ptr<QWidget> KRCollectionView::makeItem(const QString& identifier) {
    QList<QPointer<QWidget>>& free = reusable_[identifier];
    while (!free.isEmpty()) {
        if (QWidget* item = free.takeFirst()) {
            return std::unique_ptr<QWidget>(item);
        }
    }
    const auto factory = factories_.constFind(identifier);
    std::unique_ptr<QWidget> item =
        factory != factories_.constEnd() && *factory ? (*factory)() : nullptr;
    if (item) {
        item->setProperty(kReuseIdentifierProperty, identifier);
    }
    return item;
}

void KRCollectionView::reloadData() {
    // Items of a reuse identifier wait, hidden, to be handed out again; the others go.
    for (QWidget* item : std::as_const(items_)) {
        const QString identifier = item->property(kReuseIdentifierProperty).toString();
        if (identifier.isEmpty()) {
            delete item;
        } else {
            item->hide();
            reusable_[identifier].append(item);
        }
    }
    items_.clear();
    // The index belonged to the old list and could now start a drag of a different item.
    pressedIndex_ = -1;
    if (auto dataSource = dataSource_.lock()) {
        const qsizetype count = dataSource->numberOfItems(*this);
        for (qsizetype i = 0; i < count; ++i) {
            std::unique_ptr<QWidget> item = dataSource->itemForIndex(*this, i);
            // An empty widget fills the gap, so that list positions keep matching the data
            // source's indexes.
            if (!item) {
                item = std::make_unique<QWidget>();
            }
            // A recycled widget still has this parent and its event filter, so only new ones are
            // set up. setParent() hides a widget, which is why show() comes after it.
            if (item->parentWidget() != content_) {
                item->setParent(content_);
                item->installEventFilter(this);
            }
            item->show();
            // From here the content widget owns the item as its parent.
            items_.append(item.release());
        }
    }
    layoutItems();
}

QWidget* KRCollectionView::itemAtIndex(qsizetype index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QList<QWidget*> KRCollectionView::visibleItems() const {
    QList<QWidget*> visible;
    // The content's position is the scroll offset negated: scrolled down by 120 its y is -120, so
    // the visible part starts at y 120.
    const QRect shown(-content_->pos(), viewport()->size());
    for (QWidget* item : items_) {
        if (item->geometry().intersects(shown)) {
            visible.append(item);
        }
    }
    return visible;
}

// The second index is the item's final position: moving 0 to 2 in A, B, C gives B, C, A. Only the
// widgets move; unless the data source's order changes as well, the next reloadData() brings the
// old order back.
bool KRCollectionView::moveItem(qsizetype fromIndex, qsizetype toIndex) {
    if (fromIndex < 0 || fromIndex >= items_.size() || toIndex < 0 || toIndex >= items_.size()) {
        return false;
    }
    items_.move(fromIndex, toIndex);
    layoutItems();
    return true;
}

QList<QSizeF> KRCollectionView::itemSizes() {
    QList<QSizeF> sizes;
    auto delegate = delegate_.lock();
    for (qsizetype i = 0; i < items_.size(); ++i) {
        sizes.append(delegate ? delegate->sizeForItemAtIndex(*this, i) : layout_->itemSize());
    }
    return sizes;
}

// Takes the frames from the widgets as last placed, so drop positions match what is on screen.
std::vector<KRCollectionViewFlowLayout::Attributes> KRCollectionView::itemAttributes() const {
    std::vector<KRCollectionViewFlowLayout::Attributes> attributes;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        attributes.push_back({i, QRectF(items_.at(i)->geometry())});
    }
    return attributes;
}

double KRCollectionView::layoutWidth(const QList<QSizeF>& sizes) const {
    // The viewport's room as the scroll area lays it out, whether or not it has yet: less the
    // vertical scroll bar when the items need more height than there is.
    const QSize room = maximumViewportSize();
    // The height is measured at full width first. In a room of 400 by 300, items needing 350 bring
    // up the scroll bar, and a bar 15 wide leaves 385 for the layout.
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ||
        layout_->contentHeight(sizes, room.width()) <= room.height()) {
        return room.width();
    }
    return std::max(0, room.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                           verticalScrollBar()));
}

// The height the items need, which can be less than that of the content widget, since that one
// always fills the viewport.
double KRCollectionView::contentHeight() {
    const QList<QSizeF> sizes = itemSizes();
    return layout_->contentHeight(sizes, layoutWidth(sizes));
}

void KRCollectionView::layoutItems() {
    const QList<QSizeF> sizes = itemSizes();
    const double width = layoutWidth(sizes);
    const double height = layout_->contentHeight(sizes, width);
    // The height is rounded up so that a fraction doesn't cut off the last row: 350.2 becomes 351.
    content_->resize(int(width), std::max(int(std::ceil(height)), viewport()->height()));
    // Covers the whole content so that the layout returns a frame for every item; one left out
    // would keep its old geometry.
    const QRectF everything(0, 0, width, std::max(height, double(content_->height())));
    for (const auto& attributes :
         layout_->layoutAttributesForElementsInRect(everything, sizes, width)) {
        // Rounds outwards to whole pixels: a frame from 10.4 to 50.4 becomes 10 to 51.
        items_.at(attributes.index)->setGeometry(attributes.frame.toAlignedRect());
    }
}

void KRCollectionView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layoutItems();
}

qsizetype KRCollectionView::dropIndexAtPoint(const QPointF& viewportPoint) const {
    // Turns a viewport point into a content point: with the content scrolled down by 120, (50, 30)
    // becomes (50, 150).
    const QPointF point = viewportPoint - QPointF(content_->pos());
    return KRCollectionViewFlowLayout::dropIndexForPoint(itemAttributes(), point, items_.size());
}

// Turns a left press on an item, followed by enough movement, into a drag. Widgets that are not
// current items, such as hidden ones waiting for reuse, go straight to the base class.
bool KRCollectionView::eventFilter(QObject* watched, QEvent* event) {
    auto* item = qobject_cast<QWidget*>(watched);
    const qsizetype index = item ? items_.indexOf(item) : -1;
    if (index < 0) {
        return QScrollArea::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressPosition_ = mouse->globalPosition().toPoint();
            pressedIndex_ = index;
            // The press is consumed here, so the item widget itself doesn't receive it.
            return true;
        }
    } else if (event->type() == QEvent::MouseMove && pressedIndex_ == index) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Distance is the sum of both axes: with a threshold of 10, a move by (6, 5) starts a drag
        // and one by (4, 3) doesn't. Global positions keep this right even if the content scrolls
        // under the mouse.
        if ((mouse->buttons() & Qt::LeftButton) &&
            (mouse->globalPosition().toPoint() - pressPosition_).manhattanLength() >=
                QApplication::startDragDistance()) {
            // Cleared before the drag, which runs its own event loop; the release may never reach
            // this filter, and a later move must not start a second drag.
            pressedIndex_ = -1;
            startDrag(index);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        pressedIndex_ = -1;
    }
    return QScrollArea::eventFilter(watched, event);
}

void KRCollectionView::startDrag(qsizetype index) {
    auto delegate = delegate_.lock();
    // Asked before anything is allocated, so a refusal leaves nothing to clean up. The QDrag takes
    // ownership of the mime data further down.
    if (!delegate || !delegate->canDragItemAtIndex(*this, index)) {
        return;
    }
    auto* data = new QMimeData;
    data->setText(delegate->pasteboardStringForItemAtIndex(*this, index));
    QPointer<KRCollectionView> self(this);
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    if (QWidget* item = itemAtIndex(index)) {
        drag->setPixmap(item->grab());
        drag->setHotSpot(item->mapFromGlobal(QCursor::pos()));
    }
    delegate->draggingSessionWillBegin(*this, index);
    // Blocks until the drag ends. The delegate is kept alive by the local pointer and hears of the
    // end whether or not the drop was accepted.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    // The drop may have rebuilt or removed this view meanwhile.
    if (self) {
        delegate->draggingSessionEnded(*this);
    }
}

// Draws a bar 2 wide in the middle of the gap before the item, or after the last item when the
// index is the count. With a spacing of 10 and an item starting at 100, the bar runs from 94 to
// 96, centred on 95.
void KRCollectionView::showDropMarker(qsizetype index) {
    const auto attributes = itemAttributes();
    const double half = layout_->minimumInteritemSpacing() / 2;
    QRectF marker;
    if (attributes.empty()) {
        const QMarginsF inset = layout_->sectionInset();
        marker = QRectF(inset.left(), inset.top(), 2, layout_->itemSize().height());
    } else if (index < qsizetype(attributes.size())) {
        const QRectF frame = attributes[std::size_t(index)].frame;
        marker = QRectF(frame.left() - half - 1, frame.top(), 2, frame.height());
    } else {
        const QRectF frame = attributes.back().frame;
        marker = QRectF(frame.right() + half - 1, frame.top(), 2, frame.height());
    }
    dropMarker_->setGeometry(marker.toAlignedRect());
    // Items became children after the marker and would otherwise be painted over it.
    dropMarker_->raise();
    dropMarker_->show();
}

void KRCollectionView::dragEnterEvent(QDragEnterEvent* event) {
    auto delegate = delegate_.lock();
    // Text is required because that is what startDrag() puts in the mime data; the delegate then
    // decides, with the drag's source widget at hand.
    if (delegate && event->mimeData()->hasText() &&
        delegate->validateDrop(*this, *event->mimeData(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        showDropMarker(dropIndexAtPoint(event->position()));
        return;
    }
    event->ignore();
}

// Qt sends moves only after the enter event was accepted, so the delegate is not asked again here.
void KRCollectionView::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
    showDropMarker(dropIndexAtPoint(event->position()));
}

void KRCollectionView::dragLeaveEvent(QDragLeaveEvent* event) {
    dropMarker_->hide();
    QScrollArea::dragLeaveEvent(event);
}

void KRCollectionView::dropEvent(QDropEvent* event) {
    dropMarker_->hide();
    auto delegate = delegate_.lock();
    // Worked out before acceptDrop(), which may reload or reorder the items. No item is moved
    // here; what a drop changes is up to the delegate.
    const qsizetype index = dropIndexAtPoint(event->position());
    if (delegate && delegate->acceptDrop(*this, *event->mimeData(), event->source(), index)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    event->ignore();
}
