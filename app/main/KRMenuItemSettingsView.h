#pragma once

#include "app/main/KRMenuItemSettingCellDelegate.h"
#include "app/main/KRMenuItemSettingsViewDelegate.h"
#include "app/shell/KRView.h"
#include "core/data/KRMenuItem.h"
#include "platform/ui/KRCollectionView.h"
#include "platform/ui/KRDelegateHandle.h"
#include "platform/ui/KRGradientLayer.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>
#include <optional>

class KRMenuItemSettingCell;

// An editor of menu-bar items: the items in the menu bar (isActive) or the others, in lines
// packed to the left, on a grey gradient under a heading. Items are dragged inside the editor
// and between the two editors of one pane, which decides what a drop does; the dragged item fades
// while the drag lasts. Drops from anything but the editors of the same pane are refused.
class KRMenuItemSettingsView : public KRView,
                               public KRCollectionViewDataSource,
                               public KRCollectionViewDelegate,
                               public KRMenuItemSettingCellDelegate {
    Q_OBJECT
public:
    static constexpr int kFadeMilliseconds = 200;
    static constexpr double kDraggingAlpha = 0.5;

    explicit KRMenuItemSettingsView(KRConstructionKey key);
    ~KRMenuItemSettingsView() override;

    const QList<KRMenuItem>& items() const { return items_; }
    void setItems(const QList<KRMenuItem>& items) { items_ = items; }
    bool isActive() const { return isActive_; }
    void setIsActive(bool isActive) { isActive_ = isActive; }
    std::shared_ptr<KRMenuItemSettingsViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRMenuItemSettingsViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    // The index of the item being dragged out of this editor.
    std::optional<qsizetype> draggingIndexPath() const { return draggingIndexPath_; }

    KRCollectionView* collectionView() const { return collectionView_; }
    QLabel* typeField() const { return typeField_; }
    const KRGradientLayer& gradient() const { return gradient_; }
    // The item view at the index; null without one.
    KRMenuItemSettingCell* cellAtIndex(qsizetype index) const;

    void setupUI() override;
    void updateUI() override;

    // What a drop at the index does (the destination rule of a move inside the editor, the
    // identifier of one from the other editor); source is the collection view the drag started
    // from. True when the pane made the move.
    bool acceptDrop(const QMimeData& data, QObject* source, qsizetype index);
    // Whether a drag from the source may end here: only from the editors of the same pane.
    bool acceptsDragFrom(QObject* source) const;

    qsizetype numberOfItems(KRCollectionView& collectionView) override;
    std::unique_ptr<QWidget> itemForIndex(KRCollectionView& collectionView,
                                          qsizetype index) override;
    QSizeF sizeForItemAtIndex(KRCollectionView& collectionView, qsizetype index) override;
    bool canDragItemAtIndex(KRCollectionView& collectionView, qsizetype index) override;
    QString pasteboardStringForItemAtIndex(KRCollectionView& collectionView,
                                           qsizetype index) override;
    void draggingSessionWillBegin(KRCollectionView& collectionView, qsizetype index) override;
    bool validateDrop(KRCollectionView& collectionView, const QMimeData& data,
                      QObject* source) override;
    bool acceptDrop(KRCollectionView& collectionView, const QMimeData& data, QObject* source,
                    qsizetype index) override;
    void draggingSessionEnded(KRCollectionView& collectionView) override;

    void menuBarItemViewRightButtonTapped(const KRMenuItem& item) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QWidget* loadNib(KRMenuItemSettingsView& owner);
    static void fade(QWidget* item, double alpha);

    static const bool nibRegistered_;
    QList<KRMenuItem> items_;
    bool isActive_ = false;
    std::weak_ptr<KRMenuItemSettingsViewDelegate> delegate_;
    std::optional<qsizetype> draggingIndexPath_;
    QPointer<KRCollectionView> collectionView_;
    QPointer<QLabel> typeField_;
    KRGradientLayer gradient_;
    KRDelegateHandle delegateHandle_;
};
