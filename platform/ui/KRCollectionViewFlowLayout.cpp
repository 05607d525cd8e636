/*
 * Breaks a list of item sizes into lines for a given width and gives each item its frame.
 * flowAttributes() does the placing; the rectangle query and the content height each run it
 * afresh, so nothing is cached and a change of spacing or insets counts from the next call.
 * dropIndexForPoint() goes the other way, from frames already placed back to an item index, and
 * reads no state of the layout.
 */
#include "platform/ui/KRCollectionViewFlowLayout.h"

#include <algorithm>

std::vector<KRCollectionViewFlowLayout::Attributes>
KRCollectionViewFlowLayout::flowAttributes(const QList<QSizeF>& sizes, double width) const {
    std::vector<Attributes> all;
    const double left = sectionInset_.left();
    const double available = std::max(0.0, width - left - sectionInset_.right());
    double y = sectionInset_.top();
    qsizetype first = 0;
    while (first < sizes.size()) {
        // A line takes at least one item, also one wider than the collection.
        qsizetype end = first + 1;
        double used = sizes.at(first).width();
        while (end < sizes.size() &&
               used + interitemSpacing_ + sizes.at(end).width() <= available) {
            used += interitemSpacing_ + sizes.at(end).width();
            ++end;
        }
        double lineHeight = 0;
        for (qsizetype i = first; i < end; ++i) {
            lineHeight = std::max(lineHeight, sizes.at(i).height());
        }
        const qsizetype count = end - first;
        // With 200 available, a spacing of 10 and items 50 wide, three items use 170 and a fourth
        // would need 230. The spare 30 widens both gaps to 10 + 30 / 2 = 25, so the items start at
        // 0, 75 and 150 from the left inset and the last ends at the right one.
        const double spare = std::max(0.0, available - used);
        double x = count == 1 ? left + spare / 2 : left;
        // A single item is handled apart because count - 1 would be a division by zero.
        const double gap = count == 1 ? 0 : interitemSpacing_ + spare / double(count - 1);
        for (qsizetype i = first; i < end; ++i) {
            const QSizeF size = sizes.at(i);
            all.push_back({i, QRectF(QPointF(x, y + (lineHeight - size.height()) / 2), size)});
            x += size.width() + gap;
        }
        y += lineHeight + lineSpacing_;
        first = end;
    }
    return all;
}

std::vector<KRCollectionViewFlowLayout::Attributes>
KRCollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect,
                                                              const QList<QSizeF>& sizes,
                                                              double width) const {
    std::vector<Attributes> shown;
    for (const Attributes& attributes : flowAttributes(sizes, width)) {
        if (attributes.frame.intersects(rect)) {
            shown.push_back(attributes);
        }
    }
    return shown;
}

double KRCollectionViewFlowLayout::contentHeight(const QList<QSizeF>& sizes, double width) const {
    // Taken from the frames, since the running y of flowAttributes() ends one line spacing too
    // low. Without items only the two insets remain.
    double bottom = sectionInset_.top();
    for (const Attributes& attributes : flowAttributes(sizes, width)) {
        bottom = std::max(bottom, attributes.frame.bottom());
    }
    return bottom + sectionInset_.bottom();
}

qsizetype KRCollectionViewFlowLayout::dropIndexForPoint(const std::vector<Attributes>& attributes,
                                                        const QPointF& point, qsizetype count) {
    if (attributes.empty()) {
        return count;
    }
    if (point.y() < attributes.front().frame.top()) {
        return 0;
    }
    // A line (a run of items with the same top) reaches down to the top of the next one.
    for (std::size_t i = 0; i < attributes.size();) {
        const double top = attributes[i].frame.top();
        std::size_t end = i;
        double bottom = top;
        while (end < attributes.size() && attributes[end].frame.top() == top) {
            bottom = std::max(bottom, attributes[end].frame.bottom());
            ++end;
        }
        // The spacing below a line still belongs to it: with tops at 0 and 60 and heights of 50, y
        // = 55 drops into the first line. The last line ends at its own bottom, so a point further
        // down leaves the loop and gets count.
        const double limit = end < attributes.size() ? attributes[end].frame.top() : bottom;
        if (point.y() < limit) {
            for (std::size_t k = i; k < end; ++k) {
                if (point.x() < attributes[k].frame.right()) {
                    return attributes[k].index;
                }
            }
            return attributes[end - 1].index + 1;
        }
        i = end;
    }
    return count;
}
