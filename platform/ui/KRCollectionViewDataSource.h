#pragma once

class KRCollectionView;
class QWidget;

// What a collection view shows: its items, in one section.
class KRCollectionViewDataSource {
public:
    virtual ~KRCollectionViewDataSource() = default;
    virtual int collectionViewNumberOfItemsInSection(KRCollectionView* collectionView,
                                                     int section) = 0;
    // The item at the index, made (or reused) with the collection view's makeItem() and filled.
    virtual QWidget* collectionViewItemForRepresentedObjectAtIndex(KRCollectionView* collectionView,
                                                                   int index) = 0;
};
