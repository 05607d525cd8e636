#include "platform/ui/KRCollectionView.h"

#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace {

const char* const kReuseIdentifierProperty = "krReuseIdentifier";

} // namespace

KRCollectionView::KRCollectionView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    // The panel behind shows through between the items.
    viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    setWidget(content);
}

KRCollectionView::~KRCollectionView() = default;

void KRCollectionView::registerItem(const QString& identifier, ItemFactory factory) {
    factories_.insert(identifier, std::move(factory));
}

QWidget* KRCollectionView::makeItem(const QString& identifier, int) {
    QList<QPointer<QWidget>>& free = reusable_[identifier];
    while (!free.isEmpty()) {
        if (QWidget* item = free.takeFirst()) {
            return item;
        }
    }
    const auto factory = factories_.constFind(identifier);
    if (factory == factories_.constEnd() || !*factory) {
        return nullptr;
    }
    std::unique_ptr<QWidget> item = (*factory)();
    if (!item) {
        return nullptr;
    }
    item->setProperty(kReuseIdentifierProperty, identifier);
    item->setParent(widget());
    return item.release();
}

void KRCollectionView::reloadData() {
    // Every item of the last reload may be handed out again.
    for (const QPointer<QWidget>& item : std::as_const(items_)) {
        if (item) {
            reusable_[item->property(kReuseIdentifierProperty).toString()].append(item);
        }
    }
    items_.clear();
    sizes_.clear();
    const auto dataSource = dataSource_.lock();
    const auto delegate = delegate_.lock();
    const int count = dataSource ? dataSource->collectionViewNumberOfItemsInSection(this, 0) : 0;
    for (int index = 0; index < count; ++index) {
        QWidget* item = dataSource->collectionViewItemForRepresentedObjectAtIndex(this, index);
        if (!item) {
            continue;
        }
        // Items of another parent are taken in.
        if (item->parentWidget() != widget()) {
            item->setParent(widget());
        }
        items_.append(item);
        sizes_.append(delegate ? delegate->collectionViewLayoutSizeForItemAtIndex(this, index)
                               : item->sizeHint());
        for (auto& free : reusable_) {
            free.removeAll(item);
        }
    }
    insets_ = delegate ? delegate->collectionViewLayoutInsetForSectionAtIndex(this, 0) : QMargins();
    lineSpacing_ =
        delegate ? delegate->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(this, 0) : 0;
    interitemSpacing_ =
        delegate ? delegate->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(this, 0)
                 : 0;
    for (const auto& free : std::as_const(reusable_)) {
        for (const QPointer<QWidget>& item : free) {
            if (item) {
                item->hide();
            }
        }
    }
    layoutItems();
    for (const QPointer<QWidget>& item : std::as_const(items_)) {
        item->show();
    }
}

KRCollectionView::Layout KRCollectionView::flowLayout(const QList<QSize>& sizes,
                                                      const QMargins& insets, int lineSpacing,
                                                      int interitemSpacing, int width) {
    Layout layout;
    const int left = insets.left();
    const int right = std::max(left, width - insets.right());
    int x = left;
    int y = insets.top();
    int lineHeight = 0;
    int widest = 0;
    for (const QSize& size : sizes) {
        // A line always takes its first item, however wide.
        if (x > left && x + size.width() > right) {
            y += lineHeight + lineSpacing;
            x = left;
            lineHeight = 0;
        }
        layout.frames.append(QRect(QPoint(x, y), size));
        widest = std::max(widest, x + size.width());
        x += size.width() + interitemSpacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    const int bottom = sizes.isEmpty() ? insets.top() : y + lineHeight;
    layout.contentSize = QSize(std::max(width, widest + insets.right()), bottom + insets.bottom());
    return layout;
}

void KRCollectionView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layoutItems();
}

void KRCollectionView::layoutItems() {
    // The viewport's room as the scroll area will lay it out, whether or not it has yet: less
    // the vertical scroll bar when the items need more height than there is.
    const QSize room = maximumViewportSize();
    layout_ = flowLayout(sizes_, insets_, lineSpacing_, interitemSpacing_, room.width());
    if (layout_.contentSize.height() > room.height() &&
        verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        layout_ = flowLayout(sizes_, insets_, lineSpacing_, interitemSpacing_,
                             std::max(0, room.width() - scrollBar));
    }
    widget()->resize(layout_.contentSize);
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (items_.at(i)) {
            items_.at(i)->setGeometry(layout_.frames.at(i));
        }
    }
}
