/*
 * Joins a settings pane to its menu view model through two item editors, a switch and two rows
 * that open sheets. The widgets have to exist before the setup, localising and update methods run,
 * as these use them unchecked. Taps and drops become calls on the view model, and its active-items
 * binding refreshes both editors in return. Each sheet gets its data before it is presented.
 */
#include "app/main/KRMenuSettingsView.h"

#include "app/main/KRDropdownSettingsViewController.h"
#include "app/main/KRHotkeyViewController.h"
#include "app/main/KRSettingsSection.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRMenuViewModel.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRSheet.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kStripHeight = 150;

} // namespace

KRMenuSettingsView::KRMenuSettingsView(KRConstructionKey key) : KRView(key) {}

KRMenuSettingsView::~KRMenuSettingsView() = default;

// Creates the switch, both editors and the two disclosure rows and stores them in the owner.
// moduleSettingsField_ is not among them and has to be set separately before localizeMenuUI runs.
void KRMenuSettingsView::addMenuBarSection(KRMenuSettingsView& owner, QVBoxLayout* column) {
    const KRSectionBox::Parts parts = KRSettingsSection::add(column);
    owner.menuBarField_ = parts.titleField;
    owner.menuEnabledSwitch_ = new KRToggleSwitch(parts.box);
    parts.titleRow->addWidget(owner.menuEnabledSwitch_, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* strips = new QHBoxLayout;
    strips->setSpacing(10);
    owner.menuBarItemsView_ = KRTwoPhase::makeChild<KRMenuItemSettingsView>(parts.box);
    owner.menuBarInactiveItemsView_ = KRTwoPhase::makeChild<KRMenuItemSettingsView>(parts.box);
    for (KRMenuItemSettingsView* strip :
         {owner.menuBarItemsView_.data(), owner.menuBarInactiveItemsView_.data()}) {
        strip->setFixedHeight(kStripHeight);
        // Equal stretch factors make the two editors share the width evenly.
        strips->addWidget(strip, 1);
    }
    parts.content->addLayout(strips);
    parts.content->addSpacing(4);
    owner.editMenuDropdownView_ = KRSettingsSection::addRow<KRDisclosureSettingItemView>(parts);
    owner.editHotkeyView_ = KRSettingsSection::addRow<KRDisclosureSettingItemView>(parts);
    connect(owner.menuEnabledSwitch_, &KRToggleSwitch::clicked, &owner,
            &KRMenuSettingsView::menuEnabledSwitchValueChanged);
}

void KRMenuSettingsView::setupMenuUI() {
    // The callbacks capture a QPointer instead of this, so one that fires after the view is
    // destroyed finds null and does nothing.
    QPointer<KRMenuSettingsView> self(this);
    menuViewModel().activeItemsBinding().bind([self](const auto&) {
        if (self) {
            self->updateMenuBarView();
        }
    });
    editMenuDropdownView_->setCompletion([self](QAbstractButton*) {
        if (self) {
            self->showDropdownSheet();
        }
    });
    editHotkeyView_->setCompletion([self](QAbstractButton*) {
        if (self) {
            self->showHotkeySheet();
        }
    });
    // The other editor keeps its default of false, and this flag is what gives the two their
    // different headings and buttons.
    menuBarItemsView_->setIsActive(true);
    for (KRMenuItemSettingsView* strip :
         {menuBarItemsView_.data(), menuBarInactiveItemsView_.data()}) {
        // Both editors must have the same delegate: acceptsDragFrom compares delegates to decide
        // whether a drag may pass from one editor to the other.
        strip->setDelegate(delegateHandle_.as<KRMenuItemSettingsViewDelegate>(this));
    }
}

void KRMenuSettingsView::localizeMenuUI() {
    menuBarField_->setText(KRLocalized::string(QStringLiteral("settings-screen-menu-bar-field")));
    moduleSettingsField_->setText(
        KRLocalized::string(QStringLiteral("settings-screen-settings-section-field")));
    editHotkeyView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-edit-hotkey-button")));
    editMenuDropdownView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-edit-dropdown-button")));
}

void KRMenuSettingsView::updateMenuUI() {
    menuEnabledSwitch_->setChecked(menuViewModel().menuEnabled());
}

void KRMenuSettingsView::updateMenuBarView() {
    // Both lists are replaced together, as an item that leaves one editor shows up in the other.
    // setItems does not redraw, hence the updateUI calls that follow.
    menuBarItemsView_->setItems(menuViewModel().activeItems());
    menuBarInactiveItemsView_->setItems(menuViewModel().inactiveItems());
    menuBarItemsView_->updateUI();
    menuBarInactiveItemsView_->updateUI();
}

void KRMenuSettingsView::menuEnabledSwitchValueChanged() {
    menuViewModel().setMenuEnabled(menuEnabledSwitch_->isChecked());
}

void KRMenuSettingsView::menuBarItemsViewItemRightButtonTapped(KRMenuItemSettingsView* view,
                                                               const KRMenuItem& item) {
    // The button shows a minus in the active editor and a plus in the other, so the editor alone
    // decides between removing and adding.
    if (view == menuBarItemsView_) {
        menuViewModel().removeActiveItem(item);
    } else {
        menuViewModel().addActiveItem(item);
    }
}

// Decides by where the drop lands and where the drag began. Inside the active editor it is a
// reordering by index. Between editors the identifier counts: a drop on the active one adds the
// item, a drop on the inactive one removes it.
bool KRMenuSettingsView::menuBarItemsViewShouldMoveItemId(KRMenuItemSettingsView* view,
                                                          const QString& itemId,
                                                          qsizetype fromIndex, qsizetype toIndex,
                                                          bool isLocal) {
    const bool active = view == menuBarItemsView_;
    if (isLocal) {
        // The inactive editor refuses local moves, and the false result makes it leave its order
        // as it is.
        return active && menuViewModel().swapActiveItemFromIndex(fromIndex, toIndex);
    }
    return active ? menuViewModel().addActiveItemById(itemId)
                  : menuViewModel().removeActiveItemById(itemId);
}

bool KRMenuSettingsView::dropdownSettingsViewControllerShouldMoveItemId(
    KRDropdownSettingsViewController* sheet, const QString&, qsizetype fromIndex,
    qsizetype toIndex) {
    if (!menuViewModel().swapDropdownItemFromIndex(fromIndex, toIndex)) {
        return false;
    }
    // The view model takes the new order in only with the store's announcement, later: the sheet
    // gets the order the store holds now, which is its own with the same move.
    if (sheet) {
        QList<KRDropdownItem> items = sheet->dropdownItems();
        // toIndex is the item's final position: moving 0 to 2 turns A B C D into B C A D.
        // QList::move requires both indexes to lie inside the sheet's list.
        items.move(fromIndex, toIndex);
        sheet->setDropdownItems(items);
    }
    return true;
}

void KRMenuSettingsView::dropdownSettingsViewControllerShouldUpdateItem(
    KRDropdownSettingsViewController*, const KRDropdownItem& item) {
    menuViewModel().updateDropdownItem(item);
}

// The widget that sheets are presented on: the hosted controller if there is one, otherwise the
// top-level window. QWidget::window() returns the widget itself when it has no parent window, so
// there is always something to refer to.
QWidget& KRMenuSettingsView::presenter() {
    return hostedViewController_ ? *hostedViewController_ : *window();
}

void KRMenuSettingsView::showHotkeySheet() {
    std::unique_ptr<QWidget> controller = KRNibRegistry::shared().instantiateController(
        KRHotkeyViewController::storyboardName, KRHotkeyViewController::storyboardIdentifier);
    auto* sheet = qobject_cast<KRHotkeyViewController*>(controller.get());
    // If the registry gives nothing or a controller of another type, no sheet opens, and the
    // unique_ptr disposes of whatever was made.
    if (!sheet) {
        return;
    }
    QList<KRHotkeyItem> items;
    for (const KRHotkeyItem& item : KRDataManager::shared().settingsDataStore()->hotkeyItems()) {
        // The store's list is narrowed to this view's category, so the sheet lists no hotkeys of
        // other categories.
        if (item.categoryType() == hotkeyCategory()) {
            items.append(item);
        }
    }
    sheet->setHotkeyItems(items);
    sheet->updateUI();
    // Ownership leaves this method here, so everything that goes through the raw sheet pointer is
    // done before.
    KRSheet::present(std::move(controller), presenter());
}

void KRMenuSettingsView::showDropdownSheet() {
    std::unique_ptr<QWidget> controller = KRNibRegistry::shared().instantiateController(
        KRDropdownSettingsViewController::storyboardName,
        KRDropdownSettingsViewController::storyboardIdentifier);
    auto* sheet = qobject_cast<KRDropdownSettingsViewController*>(controller.get());
    if (!sheet) {
        return;
    }
    sheet->setDropdownItems(menuViewModel().dropdownItems());
    // Through this delegate, moves and edits made in the sheet come back to the two
    // dropdownSettingsViewController methods above.
    sheet->setDelegate(delegateHandle_.as<KRDropdownSettingsViewDelegate>(this));
    KRSheet::present(std::move(controller), presenter());
    // Reached only when a sheet was presented; the early return above logs nothing.
    KRAnalyticsHelper::logEvent(editDropdownEvent());
}
