#pragma once

#include <QtCore/QMargins>
#include <QtCore/QSize>

class KRCollectionView;

// The sizes and spacings of a collection view's flow: the items fill each line from the left
// and wrap to the next line when the width is used up.
class KRCollectionViewDelegateFlowLayout {
public:
    virtual ~KRCollectionViewDelegateFlowLayout() = default;
    virtual QSize collectionViewLayoutSizeForItemAtIndex(KRCollectionView* collectionView,
                                                         int index) = 0;
    virtual QMargins collectionViewLayoutInsetForSectionAtIndex(KRCollectionView*, int) {
        return QMargins();
    }
    virtual int collectionViewLayoutMinimumLineSpacingForSectionAtIndex(KRCollectionView*, int) {
        return 0;
    }
    virtual int collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(KRCollectionView*,
                                                                             int) {
        return 0;
    }
};
