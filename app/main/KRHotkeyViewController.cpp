/*
 * Fills the hotkey sheet with one recorder row per item and decides whether a typed shortcut may
 * be used. Loading creates the display probe, then sets the texts and rows; each row gets a check
 * that leads back to shortcutConflict. That method looks at the shortcuts recorded in the
 * application's defaults first and asks the display last.
 */
#include "app/main/KRHotkeyViewController.h"

#include "app/main/KRHotkeyCell.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/hotkeys/KRHotkeyBinder.h"
#include "platform/hotkeys/KRKeyShortcut.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QHeaderView>

namespace {

constexpr int kRowHeight = 56;

const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRHotkeyViewController::storyboardName, KRHotkeyViewController::storyboardIdentifier,
    [] { return KRTwoPhase::make<KRHotkeyViewController>(); });

} // namespace

KRHotkeyViewController::KRHotkeyViewController(KRConstructionKey key)
    : KRSettingsSheetViewController(key) {
    setMinimumSize(480, 340);
    tableView()->verticalHeader()->setDefaultSectionSize(kRowHeight);
}

KRHotkeyViewController::~KRHotkeyViewController() = default;

// Loading assigns a new probe, so one given to setShortcutProbe has to be set after this.
void KRHotkeyViewController::viewDidLoad() {
    KRSettingsSheetViewController::viewDidLoad();
    // The recorder's own display connection: a grab it can make is one nobody else holds.
    probe_ = std::make_shared<KRHotkeyBinder>();
    setupUI();
    localizeUI();
    updateUI();
}

void KRHotkeyViewController::localizeUI() {
    sectionField()->setText(KRLocalized::string(QStringLiteral("hotkey-screen-section-field")));
    closeButton()->setText(KRLocalized::string(QStringLiteral("close-button")));
}

// Setting the items does not refresh the table by itself; rows follow hotkeyItems_ when this runs.
void KRHotkeyViewController::updateUI() {
    tableView()->reloadData(int(hotkeyItems_.size()), [this](int row, KRTableRowView& rowView) {
        rowView.setMode(0);
        auto& cell = KRCellTableView::cellIn<KRHotkeyCell>(rowView);
        // The item goes in before the cell's updateUI, which reads its title and key.
        cell.setHotkeyItem(hotkeyItems_.at(row));
        cell.setConflictCheck([this](const KRHotkeyItem& item, const QString& text) {
            return shortcutConflict(item, text);
        });
        cell.updateUI();
    });
}

KRHotkeyCell* KRHotkeyViewController::cellForRow(int row) const {
    return tableView()->cellForRow<KRHotkeyCell>(row);
}

QString KRHotkeyViewController::shortcutConflict(const KRHotkeyItem& item,
                                                 const QString& text) const {
    const auto shortcut = KRKeyShortcut::fromString(text);
    // Text that is no shortcut raises no objection here, and the return keeps the dereference for
    // the probe below valid.
    if (!shortcut) {
        return QString();
    }
    KRUserDefaults& own = KRUserDefaults::standardUserDefaults();
    const auto recorded = [&own](const QString& key) {
        return KRKeyShortcut::fromString(own.stringForKey(key));
    };
    // The helper holds the item's own shortcut: keeping it is no conflict.
    if (recorded(item.key()) == shortcut) {
        return QString();
    }
    // Goes through the store's items rather than this sheet's rows, so a clash with another pane's
    // hotkey is found too. The item's own key is skipped.
    for (const KRHotkeyItem& other : KRDataManager::shared().settingsDataStore()->hotkeyItems()) {
        if (other.key() != item.key() && recorded(other.key()) == shortcut) {
            return KRLocalized::format(QStringLiteral("hotkey-screen-shortcut-in-use-message"),
                                       {KRLocalized::string(other.title())});
        }
    }
    // Only the Taken result refuses the shortcut; with no probe, or with another result, it is let
    // through.
    if (probe_ && probe_->probe(*shortcut) == KRHotkeyBinder::Result::Taken) {
        return KRLocalized::string(QStringLiteral("hotkey-screen-shortcut-taken-message"));
    }
    return QString();
}
