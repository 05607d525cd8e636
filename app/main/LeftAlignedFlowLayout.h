#pragma once

#include "platform/ui/KRCollectionViewFlowLayout.h"

// The flow layout with every line packed against the left inset: items of one line (the same
// top) follow each other at the minimum spacing instead of sharing the line's spare room.
class LeftAlignedFlowLayout : public KRCollectionViewFlowLayout {
public:
    std::vector<Attributes> layoutAttributesForElementsInRect(const QRectF& rect,
                                                              const QList<QSizeF>& sizes,
                                                              double width) const override;
};
