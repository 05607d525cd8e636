/*
 * Lays out a drop-down panel as a single column of sections and sizes it to its content. The
 * constructor builds an empty column of height 0 and makes the controller its data source and
 * delegate. A subclass then sets the items and calls reloadAndFitCollectionView, which reloads,
 * measures and resizes. The screen height comes from a replaceable function that is asked again on
 * each fit.
 */
#include "menubar/KRDropdownViewController.h"

#include "platform/ui/KRCollectionViewFlowLayout.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

std::optional<int> primaryScreenVisibleHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return std::nullopt;
    }
    return screen->availableGeometry().height();
}

} // namespace

KRDropdownViewController::KRDropdownViewController(KRConstructionKey key,
                                                   ScreenHeight visibleScreenHeight)
    : KRViewController(key),
      visibleScreenHeight_(visibleScreenHeight ? std::move(visibleScreenHeight)
                                               : ScreenHeight(&primaryScreenVisibleHeight)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The panel is held at its layout's size hint, so resizing the collection view resizes the
    // whole panel.
    column->setSizeConstraint(QLayout::SetFixedSize);
    collectionView_ = new KRCollectionView(this);
    collectionView_->setFixedSize(kItemWidth, 0);
    KRCollectionViewFlowLayout& flow = collectionView_->collectionViewLayout();
    flow.setSectionInset(QMarginsF(0, kSectionInset, 0, kSectionInset));
    flow.setMinimumLineSpacing(kSpacing);
    flow.setMinimumInteritemSpacing(kSpacing);
    collectionView_->setDataSource(delegateHandle_.as<KRCollectionViewDataSource>(this));
    collectionView_->setDelegate(delegateHandle_.as<KRCollectionViewDelegate>(this));
    column->addWidget(collectionView_);
}

// With 800 visible, content of 900 is capped at 800 - 53 = 747, while content of 400 stays 400. A
// visible height of 40 would give -13, which becomes 0.
int KRDropdownViewController::collectionViewHeight(int contentHeight,
                                                   std::optional<int> visibleScreenHeight) {
    const int height = visibleScreenHeight
                           ? std::min(contentHeight, *visibleScreenHeight - kScreenMargin)
                           : contentHeight;
    return std::max(0, height);
}

qsizetype KRDropdownViewController::numberOfItems(KRCollectionView&) {
    return dropdownItems_.size();
}

void KRDropdownViewController::reloadAndFitCollectionView() {
    // The reload comes first because the height measured next must belong to the new sections.
    // Rounding up keeps a fractional last point from being cut off.
    collectionView_->reloadData();
    const int content = int(std::ceil(collectionView_->contentHeight()));
    const int height = collectionViewHeight(content, visibleScreenHeight_());
    // A capped column scrolls: its scroll bar goes beside the sections rather than over them.
    const int scrollBar =
        height < content ? collectionView_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    collectionView_->setFixedSize(kItemWidth + scrollBar, height);
}
