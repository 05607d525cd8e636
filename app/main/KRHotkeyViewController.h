#pragma once

#include "app/main/KRSettingsSheetViewController.h"
#include "core/data/KRHotkeyItem.h"

#include <QtCore/QList>

#include <memory>

class KRHotkeyBinder;
class KRHotkeyCell;

// The hotkey sheet ("Settings", "hotkeyViewController"): one row per hotkey of the presenting
// pane with a shortcut recorder. A shortcut another action of the system already has, or that
// another application holds on the display, is refused and named in its row.
class KRHotkeyViewController : public KRSettingsSheetViewController {
    Q_OBJECT
public:
    static inline const QString storyboardIdentifier = QStringLiteral("hotkeyViewController");

    explicit KRHotkeyViewController(KRConstructionKey key);
    ~KRHotkeyViewController() override;

    const QList<KRHotkeyItem>& hotkeyItems() const { return hotkeyItems_; }
    void setHotkeyItems(const QList<KRHotkeyItem>& items) { hotkeyItems_ = items; }
    // What tells whether a shortcut is free on the display; none leaves that unchecked.
    void setShortcutProbe(std::shared_ptr<KRHotkeyBinder> probe) { probe_ = std::move(probe); }

    QLabel* sectionField() const { return sheetSectionField(); }
    KRCellTableView* tableView() const { return sheetTableView(); }
    QPushButton* closeButton() const { return sheetCloseButton(); }
    KRHotkeyCell* cellForRow(int row) const;

    void localizeUI() override;
    void updateUI() override;

    // Why the shortcut cannot go to the item: already the shortcut of another hotkey (of any
    // pane), or held by another application; null when it is free or the item's own already.
    QString shortcutConflict(const KRHotkeyItem& item, const QString& text) const;

protected:
    void viewDidLoad() override;

private:
    QList<KRHotkeyItem> hotkeyItems_;
    std::shared_ptr<KRHotkeyBinder> probe_;
};
