/*
 * Takes the base layout's frames and moves them left, line by line.
 */
#include "app/main/LeftAlignedFlowLayout.h"

std::vector<KRCollectionViewFlowLayout::Attributes>
LeftAlignedFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect,
                                                         const QList<QSizeF>& sizes,
                                                         double width) const {
    std::vector<Attributes> attributes =
        KRCollectionViewFlowLayout::layoutAttributesForElementsInRect(rect, sizes, width);
    double lineTop = -1;
    double x = sectionInset().left();
    for (Attributes& item : attributes) {
        // A new top starts a new line, which relies on the items of a line coming together. With
        // an inset of 10, spacing 5 and widths 50 and 30, the items start at 10 and 65.
        if (item.frame.top() != lineTop) {
            lineTop = item.frame.top();
            x = sectionInset().left();
        }
        item.frame.moveLeft(x);
        x += item.frame.width() + minimumInteritemSpacing();
    }
    return attributes;
}
