#pragma once

#include "app/main/KRMenuItemSettingCellDelegate.h"
#include "app/shell/KRCollectionViewItem.h"
#include "app/shell/KRMenuItemLabelView.h"
#include "core/data/KRMenuItem.h"
#include "platform/ui/KRGradientLayer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <memory>

// One item of a menu-bar item editor: the item as the status item draws it (a stacked label, an
// icon or its title) on a blue gradient, with a button that takes it out of the menu bar (minus)
// or puts it in (plus).
class KRMenuItemSettingCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    // Room beside the item's own content: 10 before it, the 15-wide button and 5 after it.
    static constexpr double kChrome = 10 + 15 + 5;
    static constexpr double kHeight = 24;

    explicit KRMenuItemSettingCell(KRConstructionKey key);

    // Label items 37 by 24, icons 45 by 24, every other item its title ("--" without one) in the
    // 13-point system font, rounded up, plus the chrome.
    static QSizeF cellSizeWithItem(const KRMenuItem& item);

    const KRMenuItem& item() const { return item_; }
    // Redraws.
    void setItem(const KRMenuItem& item);
    bool isActive() const { return isActive_; }
    void setIsActive(bool isActive) { isActive_ = isActive; }
    std::shared_ptr<KRMenuItemSettingCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRMenuItemSettingCellDelegate>& delegate) {
        delegate_ = delegate;
    }

    KRMenuItemLabelView* labelView() const { return labelView_; }
    QLabel* iconImageView() const { return iconImageView_; }
    QLabel* titleTextField() const { return titleTextField_; }
    QToolButton* rightButton() const { return rightButton_; }
    const KRGradientLayer& gradient() const { return gradient_; }

    void setupUI() override;
    void updateUI() override;
    void rightButtonTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QWidget* loadNib(KRMenuItemSettingCell& owner);

    static const bool nibRegistered_;
    KRMenuItem item_;
    bool isActive_ = false;
    std::weak_ptr<KRMenuItemSettingCellDelegate> delegate_;
    QPointer<KRMenuItemLabelView> labelView_;
    QPointer<QLabel> iconImageView_;
    QPointer<QLabel> titleTextField_;
    QPointer<QToolButton> rightButton_;
    KRGradientLayer gradient_;
};
