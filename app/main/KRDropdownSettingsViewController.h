#pragma once

#include "app/main/KRDropdownSettingCellDelegate.h"
#include "app/main/KRDropdownSettingsViewDelegate.h"
#include "app/main/KRSettingsSheetViewController.h"
#include "core/data/KRDropdownItem.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

class KRDropdownSettingCell;
class QMimeData;

// The sheet that edits a status item's drop-down panel ("Settings",
// "dropdownSettingsViewController"): one row per section with its switch, rows that may move
// dragged into another place. Rows fill the table's height. Only rows of this sheet may be
// dropped on it, and only just above a row that may move.
class KRDropdownSettingsViewController : public KRSettingsSheetViewController,
                                         public KRDropdownSettingCellDelegate {
    Q_OBJECT
public:
    static inline const QString storyboardIdentifier =
        QStringLiteral("dropdownSettingsViewController");

    // Where a drop would land: above the row (between it and the one before) or on it.
    struct DropProposal {
        qsizetype row = 0;
        bool above = true;
        bool operator==(const DropProposal&) const = default;
    };

    explicit KRDropdownSettingsViewController(KRConstructionKey key);
    ~KRDropdownSettingsViewController() override;

    const QList<KRDropdownItem>& dropdownItems() const { return dropdownItems_; }
    void setDropdownItems(const QList<KRDropdownItem>& items) { dropdownItems_ = items; }
    std::shared_ptr<KRDropdownSettingsViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRDropdownSettingsViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    QLabel* dropDownSectionField() const { return sheetSectionField(); }
    KRCellTableView* dropDownItemsTableView() const { return sheetTableView(); }
    QPushButton* closeButton() const { return sheetCloseButton(); }
    KRDropdownSettingCell* cellForRow(int row) const;

    void setupUI() override;
    void localizeUI() override;
    // Reloads the rows and shares the table's height out between them.
    void updateUI() override;

    // The row height that fills a table of that height; none for an empty list.
    static std::optional<int> rowHeightForTable(int tableHeight, qsizetype count);
    // The drop a pointer at that height over rows of that height proposes: the quarter of a row
    // nearest a boundary means above (the lower quarter above the next row), the rest on it;
    // past the last row, above the row after it.
    static DropProposal dropProposal(double y, double rowHeight, qsizetype count);

    bool canDragRow(qsizetype row) const;
    bool validateDrop(QObject* source, const DropProposal& proposal) const;
    // Moves the dragged section (found by the identifier the drag carries) to just above the row,
    // when the pane agrees. False for an unknown identifier or a drop that moves nothing.
    bool acceptDrop(const QMimeData& data, qsizetype row);

    void dropdownSettingCellSwitchValueChanged(KRDropdownSettingCell* cell, bool value) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag(int row);
    void showDropMarker(const std::optional<DropProposal>& proposal);

    QList<KRDropdownItem> dropdownItems_;
    std::weak_ptr<KRDropdownSettingsViewDelegate> delegate_;
    QPointer<QWidget> dropMarker_;
    KRDelegateHandle delegateHandle_;
    QPoint pressPosition_;
    int pressedRow_ = -1;
};
