#pragma once

#include "platform/ui/KRLocalNotificationCenter.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class KRMenuItemTextView;
class KRMenuViewModel;
class KRNotificationBlockObserver;
class KRPopover;
class KRStackView;
class KRStatusBar;
class KRStatusItem;

// What the two status-item controllers share: the status item, built from the view model's
// active items while its menu is enabled and the list is not empty; the row of item views; and
// the drop-down panel in a popover under the item, opened and closed by clicks, by a toggle
// request from the other processes and by the close request of the panels. The subclasses write
// the texts. Main thread only.
class KRMenuBarController : public std::enable_shared_from_this<KRMenuBarController> {
public:
    static constexpr int kItemSpacing = 4;
    static inline const QString kPopupViewControllerIdentifier =
        QStringLiteral("popupViewController");

    virtual ~KRMenuBarController();

    KRMenuBarController(const KRMenuBarController&) = delete;
    KRMenuBarController& operator=(const KRMenuBarController&) = delete;

    // The item while it is in the bar.
    const std::shared_ptr<KRStatusItem>& statusItem() const { return statusItem_; }
    KRStackView* stackView() const { return stackView_.get(); }
    KRPopover* popover() const { return popover_.get(); }

    // The row of views and the popover with the panel of the storyboard.
    void setupUI();
    // Rebuilds the item from the active items, or takes it out of the bar.
    void reloadData();
    // Writes the texts of the text items; then the item's tooltip and width follow its content.
    void updateUI();

    void closePopover();
    // Opens the panel under the view and refreshes the texts; nothing while the item is not in
    // the bar.
    void showPopover(QWidget* view);
    // Toggles the panel.
    void statusItemClicked();

protected:
    KRMenuBarController(KRStatusBar* statusBar, QString storyboardName);

    virtual KRMenuViewModel& menuViewModel() const = 0;
    virtual void writeTexts() = 0;

    // The close request of the panels and the other processes' toggle request of that name.
    void registerNotifications(const QString& shouldOpenPopupNotification);
    // The rebuild on every change of the active items and of the enabled flag.
    void bindMenuViewModel();

    // The arranged views that show texts, in order.
    QList<KRMenuItemTextView*> textViews() const;
    // Redraws the view only when the text differs from the one it shows.
    static void setText(KRMenuItemTextView& view, const QString& text);

    template <typename T> std::weak_ptr<T> weakSelf() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    void fitToContent();
    void updateToolTip();

    KRStatusBar* statusBar_;
    QString storyboardName_;
    std::shared_ptr<KRStatusItem> statusItem_;
    std::unique_ptr<KRStackView> stackView_;
    std::unique_ptr<KRPopover> popover_;
    KRLocalNotificationCenter::Token closeObserver_;
    std::shared_ptr<KRNotificationBlockObserver> openObserver_;
};
