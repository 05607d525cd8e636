#pragma once

#include "app/main/KRMasterMenuItem.h"
#include "app/main/KRMasterViewDelegate.h"
#include "app/screens/KRCellTableView.h"
#include "app/shell/KRViewController.h"
#include "core/data/KRDataManagerDelegate.h"
#include "platform/ui/KRDelegateHandle.h"
#include "platform/ui/KRLocalNotificationCenter.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>
#include <optional>
#include <vector>

class KRFanViewModel;

// The main window's sidebar: the machine header, then one item per screen (the fan item only
// while the store holds fan sensors). Choosing an item tells the delegate its index; a
// selection made from code (a deep link, a reload) is shown without telling anyone.
class KRMasterViewController : public KRViewController, public KRDataManagerDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderRowHeight = 152;
    static constexpr int kItemRowHeight = 50;
    static constexpr int kWidth = 220;
    static inline const QString kHeaderRowIdentifier = QStringLiteral("headerTableRow");
    static inline const QString kRowIdentifier = QStringLiteral("tableRow");
    // Local notifications; "object" in the userInfo holds the index.
    static inline const QString kMasterMenuItemDidChangeNotification =
        QStringLiteral("KRMasterMenuItemDidChangeNotification");
    static inline const QString kTouchBarMenuItemDidChangeNotification =
        QStringLiteral("KRTouchBarMenuItemDidChangeNotification");
    static inline const QString kObjectKey = QStringLiteral("object");

    // Over the given fan view model; the store's own when null.
    explicit KRMasterViewController(KRConstructionKey key,
                                    std::shared_ptr<KRFanViewModel> fanViewModel = nullptr);
    ~KRMasterViewController() override;

    // The item types in sidebar order.
    static std::vector<unsigned> menuTypes(bool hasFanSensors);

    const QList<KRMasterMenuItem>& menuItems() const { return menuItems_; }
    qsizetype selectedIndex() const { return selectedIndex_; }
    std::shared_ptr<KRMasterViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRMasterViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    const std::shared_ptr<KRFanViewModel>& fanViewModel() const { return fanViewModel_; }

    // Rebuilds the items and keeps the chosen item's type selected wherever it moved.
    void reloadData();
    // Selects the first item of the type, as if chosen; nothing when no item has it.
    void selectAtMenuType(unsigned type);
    // Stores the index, shows it in the table when animated, tells the delegate and posts
    // KRMasterMenuItemDidChangeNotification. An index outside the items changes nothing.
    void selectAtIndex(qsizetype index, bool animated);
    void updateSelectionUI();
    // The user chose the table's selected row (a click or a released key).
    void tableViewSelected();

    void dataManagerDataSetReady() override;
    void registerNotifications();
    void handleTouchBarMenuItemDidChangeNotification(const QVariantMap& userInfo);

    void setupUI() override;
    void updateUI() override;

    KRCellTableView* tableView() const { return tableView_; }
    KRTableRowView* rowViewForRow(int row) const;
    KRTableCellView* cellForRow(int row) const;

protected:
    void viewDidLoad() override;
    void handleLanguageDidChangeNotification() override;
    void viewWillAppear() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reloadRows();
    std::optional<qsizetype> indexOfType(unsigned type) const;

    QList<KRMasterMenuItem> menuItems_;
    qsizetype selectedIndex_ = -1;
    std::weak_ptr<KRMasterViewDelegate> delegate_;
    std::shared_ptr<KRFanViewModel> fanViewModel_;
    QPointer<KRCellTableView> tableView_;
    KRLocalNotificationCenter::Token touchBarObserver_;
    KRDelegateHandle delegateHandle_;
};
