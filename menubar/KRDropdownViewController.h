#pragma once

#include "app/shell/KRCollectionViewItem.h"
#include "app/shell/KRViewController.h"
#include "core/data/KRDropdownItem.h"
#include "platform/ui/KRCollectionView.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

// What the two drop-down panels share: a column of sections 280 points wide, 2 points from the
// column's top and bottom and 10 apart, as tall as its sections but no taller than the main
// screen's visible height less 53 points (it scrolls beyond). The sections are made from item
// classes registered under their reuse identifiers, so a redraw hands the same items out again.
class KRDropdownViewController : public KRViewController,
                                 public KRCollectionViewDataSource,
                                 public KRCollectionViewDelegate {
    Q_OBJECT
public:
    // The main screen's visible height; none without a screen.
    using ScreenHeight = std::function<std::optional<int>()>;

    static constexpr int kItemWidth = 280;
    static constexpr int kSectionInset = 2;
    static constexpr int kSpacing = 10;
    // The menu bar's height and the room kept below the panel.
    static constexpr int kScreenMargin = 32 + 21;

    // The column's height for the content's: at most the visible height less the margin, never
    // less than nothing; the content's own without a screen.
    static int collectionViewHeight(int contentHeight, std::optional<int> visibleScreenHeight);

    // The sections shown, in order.
    const QList<KRDropdownItem>& dropdownItems() const { return dropdownItems_; }

    KRCollectionView* collectionView() const { return collectionView_; }
    // The column's height, as the last redraw set it.
    int collectionViewHeightConstraint() const { return collectionView_->height(); }

    // One item per section.
    qsizetype numberOfItems(KRCollectionView& collectionView) override;

protected:
    KRDropdownViewController(KRConstructionKey key, ScreenHeight visibleScreenHeight);

    void setDropdownItems(const QList<KRDropdownItem>& items) { dropdownItems_ = items; }
    // The identifier of the section at the index.
    const QString& identifierAt(qsizetype index) const {
        return dropdownItems_.at(index).identifier();
    }

    // Registers the item class under its reuse identifier.
    template <typename Item> void registerItem() {
        collectionView_->registerItem(KRCollectionViewItem::cellId<Item>(),
                                      [] { return KRTwoPhase::make<Item>(); });
    }
    // An item of the class for the collection view to show.
    template <typename Item> std::unique_ptr<Item> makeItem() {
        return std::unique_ptr<Item>(qobject_cast<Item*>(
            collectionView_->makeItem(KRCollectionViewItem::cellId<Item>()).release()));
    }

    // The column reloads, then takes the height of its content within the screen's limit.
    void reloadAndFitCollectionView();

    KRDelegateHandle delegateHandle_;

private:
    QList<KRDropdownItem> dropdownItems_;
    ScreenHeight visibleScreenHeight_;
    QPointer<KRCollectionView> collectionView_;
};
