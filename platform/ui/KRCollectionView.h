#pragma once

#include "platform/ui/KRCollectionViewDataSource.h"
#include "platform/ui/KRCollectionViewDelegateFlowLayout.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <memory>

// A scrolling column of item views in one section, laid out as a flow: each line is filled from
// the left and wraps when the width is used up. The data source makes the items from the
// factories registered under reuse identifiers, so a reload hands the items of the last one out
// again instead of making new ones. The data source and the layout delegate are held weakly.
class KRCollectionView : public QScrollArea {
    Q_OBJECT
public:
    using ItemFactory = std::function<std::unique_ptr<QWidget>()>;

    // Where the flow puts items of the sizes, and the size of the whole.
    struct Layout {
        QList<QRect> frames;
        QSize contentSize;
    };

    explicit KRCollectionView(QWidget* parent = nullptr);
    ~KRCollectionView() override;

    void setDataSource(const std::shared_ptr<KRCollectionViewDataSource>& dataSource) {
        dataSource_ = dataSource;
    }
    void setDelegate(const std::shared_ptr<KRCollectionViewDelegateFlowLayout>& delegate) {
        delegate_ = delegate;
    }

    // Replaces a factory of the same identifier.
    void registerItem(const QString& identifier, ItemFactory factory);
    // An item of the identifier for the index: one the last reload showed when one is free,
    // else a new one. Null for an identifier nothing was registered under.
    QWidget* makeItem(const QString& identifier, int index);

    // Asks the data source for every item again and lays them out.
    void reloadData();
    // The items shown, in order.
    const QList<QPointer<QWidget>>& visibleItems() const { return items_; }
    // The size the last reload laid the items out in.
    QSize contentSize() const { return layout_.contentSize; }

    static Layout flowLayout(const QList<QSize>& sizes, const QMargins& insets, int lineSpacing,
                             int interitemSpacing, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutItems();

    std::weak_ptr<KRCollectionViewDataSource> dataSource_;
    std::weak_ptr<KRCollectionViewDelegateFlowLayout> delegate_;
    QHash<QString, ItemFactory> factories_;
    // Items not shown by the last reload, by reuse identifier.
    QHash<QString, QList<QPointer<QWidget>>> reusable_;
    QList<QPointer<QWidget>> items_;
    QList<QSize> sizes_;
    QMargins insets_;
    int lineSpacing_ = 0;
    int interitemSpacing_ = 0;
    Layout layout_;
};
