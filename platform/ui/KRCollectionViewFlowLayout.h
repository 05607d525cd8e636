#pragma once

#include <QtCore/QList>
#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <vector>

// The geometry of a collection that scrolls vertically: items fill a line while they fit, the
// room left in a line is shared out between its items (a line of one item centres it), items are
// centred vertically in their line, and lines follow each other downwards. All geometry is
// top-down, in the collection's content coordinates. Subclasses may place the items otherwise.
class KRCollectionViewFlowLayout {
public:
    struct Attributes {
        qsizetype index = 0;
        QRectF frame;
    };

    virtual ~KRCollectionViewFlowLayout() = default;

    // The size used for an item whose size the delegate does not give.
    QSizeF itemSize() const { return itemSize_; }
    void setItemSize(const QSizeF& size) { itemSize_ = size; }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) { interitemSpacing_ = spacing; }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing) { lineSpacing_ = spacing; }
    QMarginsF sectionInset() const { return sectionInset_; }
    void setSectionInset(const QMarginsF& inset) { sectionInset_ = inset; }

    // The attributes of every item that meets the rectangle, in item order, for items of the sizes
    // in a collection of the width.
    virtual std::vector<Attributes> layoutAttributesForElementsInRect(const QRectF& rect,
                                                                      const QList<QSizeF>& sizes,
                                                                      double width) const;
    // The height all items take, insets included.
    double contentHeight(const QList<QSizeF>& sizes, double width) const;

    // Where a drop at the point goes: before the item it lands on or the gap before it, after the
    // last item of its line when it lies past that item, 0 above the first line and the number of
    // items below the last.
    static qsizetype dropIndexForPoint(const std::vector<Attributes>& attributes,
                                       const QPointF& point, qsizetype count);

private:
    std::vector<Attributes> flowAttributes(const QList<QSizeF>& sizes, double width) const;

    QSizeF itemSize_{50, 50};
    double interitemSpacing_ = 10;
    double lineSpacing_ = 10;
    QMarginsF sectionInset_;
};
