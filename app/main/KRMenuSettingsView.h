#pragma once

#include "app/main/KRDropdownSettingsViewDelegate.h"
#include "app/main/KRMenuItemSettingsView.h"
#include "app/main/KRMenuItemSettingsViewDelegate.h"
#include "app/shell/KRDisclosureSettingItemView.h"
#include "app/shell/KRView.h"
#include "platform/ui/KRDelegateHandle.h"
#include "platform/ui/KRToggleSwitch.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

class KRDropdownSettingsViewController;
class KRMenuViewModel;
class QVBoxLayout;

// What the Sensors and CPU panes of the settings screen share: the status item's switch, the two
// strips of its items (in the menu bar and beside it) and the rows that open the drop-down editor
// and the hotkey sheet, all written through the pane's menu view model. A tap moves an item
// between the strips; a drag reorders the menu bar or moves an item across; a drag inside the
// other strip is refused.
class KRMenuSettingsView : public KRView,
                           public KRMenuItemSettingsViewDelegate,
                           public KRDropdownSettingsViewDelegate {
    Q_OBJECT
public:
    explicit KRMenuSettingsView(KRConstructionKey key);
    ~KRMenuSettingsView() override;

    // The controller the sheets are presented from.
    QWidget* hostedViewController() const { return hostedViewController_; }
    void setHostedViewController(QWidget* controller) { hostedViewController_ = controller; }

    QLabel* moduleSettingsField() const { return moduleSettingsField_; }
    KRToggleSwitch* menuEnabledSwitch() const { return menuEnabledSwitch_; }
    QLabel* menuBarField() const { return menuBarField_; }
    KRMenuItemSettingsView* menuBarItemsView() const { return menuBarItemsView_; }
    KRMenuItemSettingsView* menuBarInactiveItemsView() const { return menuBarInactiveItemsView_; }
    KRDisclosureSettingItemView* editMenuDropdownView() const { return editMenuDropdownView_; }
    KRDisclosureSettingItemView* editHotkeyView() const { return editHotkeyView_; }

    // The strips show the view model's items in and beside the menu bar.
    void updateMenuBarView();
    void menuEnabledSwitchValueChanged();

    void menuBarItemsViewItemRightButtonTapped(KRMenuItemSettingsView* view,
                                               const KRMenuItem& item) override;
    bool menuBarItemsViewShouldMoveItemId(KRMenuItemSettingsView* view, const QString& itemId,
                                          qsizetype fromIndex, qsizetype toIndex,
                                          bool isLocal) override;
    // Reorders the stored sections and hands the sheet the order the store now holds.
    bool dropdownSettingsViewControllerShouldMoveItemId(KRDropdownSettingsViewController* sheet,
                                                        const QString& itemId, qsizetype fromIndex,
                                                        qsizetype toIndex) override;
    void dropdownSettingsViewControllerShouldUpdateItem(KRDropdownSettingsViewController* sheet,
                                                        const KRDropdownItem& item) override;

protected:
    virtual KRMenuViewModel& menuViewModel() const = 0;
    // The hotkeys of this pane (their category in the bundle's list).
    virtual quint32 hotkeyCategory() const = 0;
    // The usage event of opening the drop-down editor.
    virtual QString editDropdownEvent() const = 0;

    // The nib's "Menu Bar" section, appended to the column.
    static void addMenuBarSection(KRMenuSettingsView& owner, QVBoxLayout* column);

    // Once the view model exists: the strips follow it, the shared rows act.
    void setupMenuUI();
    void localizeMenuUI();
    void updateMenuUI();

    void showHotkeySheet();
    void showDropdownSheet();
    // The pane as a weak delegate of its strips and sheets.
    const KRDelegateHandle& delegateHandle() const { return delegateHandle_; }

    QPointer<QLabel> moduleSettingsField_;

private:
    QWidget& presenter();

    QPointer<QWidget> hostedViewController_;
    QPointer<KRToggleSwitch> menuEnabledSwitch_;
    QPointer<QLabel> menuBarField_;
    QPointer<KRMenuItemSettingsView> menuBarItemsView_;
    QPointer<KRMenuItemSettingsView> menuBarInactiveItemsView_;
    QPointer<KRDisclosureSettingItemView> editMenuDropdownView_;
    QPointer<KRDisclosureSettingItemView> editHotkeyView_;
    KRDelegateHandle delegateHandle_;
};
