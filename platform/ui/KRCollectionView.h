#pragma once

#include "platform/ui/KRCollectionViewFlowLayout.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <memory>

class KRCollectionView;
class QMimeData;

class KRCollectionViewDataSource {
public:
    virtual ~KRCollectionViewDataSource() = default;
    virtual qsizetype numberOfItems(KRCollectionView& collectionView) = 0;
    // A new item view for the index; the collection view owns it.
    virtual std::unique_ptr<QWidget> itemForIndex(KRCollectionView& collectionView,
                                                  qsizetype index) = 0;
};

class KRCollectionViewDelegate {
public:
    virtual ~KRCollectionViewDelegate() = default;
    // The layout's item size when not given.
    virtual QSizeF sizeForItemAtIndex(KRCollectionView& collectionView, qsizetype index);
    virtual bool canDragItemAtIndex(KRCollectionView&, qsizetype) { return false; }
    // The plain text a drag of the item carries.
    virtual QString pasteboardStringForItemAtIndex(KRCollectionView&, qsizetype) { return {}; }
    virtual void draggingSessionWillBegin(KRCollectionView&, qsizetype) {}
    // Whether a drag of the data, started by the source (null from another application), may
    // end here.
    virtual bool validateDrop(KRCollectionView&, const QMimeData&, QObject*) { return false; }
    // The drop at the item index (the number of items: after the last); true when it was taken.
    virtual bool acceptDrop(KRCollectionView&, const QMimeData&, QObject*, qsizetype) {
        return false;
    }
    // Told in the collection view the drag started from, once it ended either way.
    virtual void draggingSessionEnded(KRCollectionView&) {}
};

// A scrolling collection of item views in one section, placed by a flow layout, from which items
// are dragged as plain text and onto which drops land between items. A data source may make its
// items from factories registered under reuse identifiers: a reload then hands the items of the
// last one out again rather than making new ones (and an item whose own signal asked for the
// reload lives on). Main thread only.
class KRCollectionView : public QScrollArea {
    Q_OBJECT
public:
    using ItemFactory = std::function<std::unique_ptr<QWidget>()>;

    explicit KRCollectionView(QWidget* parent = nullptr);
    ~KRCollectionView() override;

    KRCollectionViewFlowLayout& collectionViewLayout() { return *layout_; }
    void setCollectionViewLayout(std::unique_ptr<KRCollectionViewFlowLayout> layout);
    void setDataSource(const std::shared_ptr<KRCollectionViewDataSource>& dataSource) {
        dataSource_ = dataSource;
    }
    void setDelegate(const std::shared_ptr<KRCollectionViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    // Replaces a factory of the same identifier.
    void registerItem(const QString& identifier, ItemFactory factory);
    // An item of the identifier, for the data source to fill and hand back: one the last reload
    // showed when one is free, else a new one. Null for an identifier nothing is registered
    // under.
    std::unique_ptr<QWidget> makeItem(const QString& identifier);

    // Asks the data source for every item view again.
    void reloadData();
    // The height the items take in the width the viewport has, or will have once laid out.
    double contentHeight();
    qsizetype numberOfItems() const { return items_.size(); }
    // Null for an index without an item.
    QWidget* itemAtIndex(qsizetype index) const;
    QList<QWidget*> visibleItems() const;
    QList<QWidget*> items() const { return items_; }
    // Moves an item view, as after a move in the data; false for an index out of range.
    bool moveItem(qsizetype fromIndex, qsizetype toIndex);
    // The item frames in content coordinates, as the layout placed them.
    std::vector<KRCollectionViewFlowLayout::Attributes> itemAttributes() const;
    // The item index a drop at the point of the viewport goes to.
    qsizetype dropIndexAtPoint(const QPointF& viewportPoint) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QList<QSizeF> itemSizes();
    // The width the items are laid out in.
    double layoutWidth(const QList<QSizeF>& sizes) const;
    void layoutItems();
    void startDrag(qsizetype index);
    void showDropMarker(qsizetype index);

    std::unique_ptr<KRCollectionViewFlowLayout> layout_;
    std::weak_ptr<KRCollectionViewDataSource> dataSource_;
    std::weak_ptr<KRCollectionViewDelegate> delegate_;
    QPointer<QWidget> content_;
    QPointer<QWidget> dropMarker_;
    QList<QWidget*> items_;
    QHash<QString, ItemFactory> factories_;
    // Items of a reuse identifier the last reload did not show.
    QHash<QString, QList<QPointer<QWidget>>> reusable_;
    QPoint pressPosition_;
    qsizetype pressedIndex_ = -1;
};
