/*
 * Shows the sections of a drop-down panel as rows and turns switch clicks and drags into requests
 * to a delegate. The items are set from outside and shown by updateUI, which runs each time the
 * sheet is about to appear. A drag starts in the event filter, which turns the pointer's height
 * into a proposed place, checks it, marks it and on the drop passes it to acceptDrop. The list is
 * not reordered here: the delegate decides on a move and supplies the new order, and the rows are
 * then reloaded from it.
 */
#include "app/main/KRDropdownSettingsViewController.h"

#include "app/main/KRDropdownSettingCell.h"
#include "app/screens/KRCellTableView.h"
#include "core/data/KRLocalized.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace {

const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRDropdownSettingsViewController::storyboardName,
    KRDropdownSettingsViewController::storyboardIdentifier,
    [] { return KRTwoPhase::make<KRDropdownSettingsViewController>(); });

} // namespace

KRDropdownSettingsViewController::KRDropdownSettingsViewController(KRConstructionKey key)
    : KRSettingsSheetViewController(key) {
    setMinimumSize(380, 400);
    dropDownItemsTableView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The marker is a child of the viewport, so it is placed in the same coordinates as the rows
    // and goes away with the viewport. Being transparent for mouse events, it does not take
    // presses or moves from the rows below it.
    dropMarker_ = new QWidget(dropDownItemsTableView()->viewport());
    dropMarker_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dropMarker_->setAutoFillBackground(true);
    dropMarker_->setBackgroundRole(QPalette::Highlight);
    dropMarker_->hide();
}

KRDropdownSettingsViewController::~KRDropdownSettingsViewController() = default;

void KRDropdownSettingsViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    setupUI();
    localizeUI();
}

void KRDropdownSettingsViewController::viewWillAppear() {
    updateUI();
}

void KRDropdownSettingsViewController::localizeUI() {
    dropDownSectionField()->setText(
        KRLocalized::string(QStringLiteral("dropdown-settings-screen-section-field")));
    closeButton()->setText(KRLocalized::string(QStringLiteral("close-button")));
}

void KRDropdownSettingsViewController::setupUI() {
    KRSettingsSheetViewController::setupUI();
    // In a Qt scroll area the mouse and drag events arrive at the viewport, not at the table, so
    // the viewport must accept drops and be filtered. The table is filtered as well, for its
    // resize events.
    QWidget* viewport = dropDownItemsTableView()->viewport();
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);
    dropDownItemsTableView()->installEventFilter(this);
}

// The division rounds down, so the rows never need more than the table's height: 403 pixels over 8
// rows give 50 each and leave 3 spare. The floor of 1 keeps rows from vanishing when there are
// more of them than pixels; only then can they overflow.
std::optional<int> KRDropdownSettingsViewController::rowHeightForTable(int tableHeight,
                                                                       qsizetype count) {
    if (count <= 0) {
        return std::nullopt;
    }
    return std::max(1, int(tableHeight / count));
}

void KRDropdownSettingsViewController::updateUI() {
    const auto self = delegateHandle_.as<KRDropdownSettingCellDelegate>(this);
    dropDownItemsTableView()->reloadData(
        int(dropdownItems_.size()), [&](int row, KRTableRowView& rowView) {
            auto& cell = KRCellTableView::cellIn<KRDropdownSettingCell>(rowView);
            rowView.setMode(0);
            cell.setDropdownItem(dropdownItems_.at(row));
            cell.setDelegate(self);
            cell.updateUI();
        });
    // This follows the reload because setRowHeight works on rows that exist. An empty list gives
    // no height and skips the step.
    if (const auto height = rowHeightForTable(dropDownItemsTableView()->viewport()->height(),
                                              dropdownItems_.size())) {
        dropDownItemsTableView()->verticalHeader()->setDefaultSectionSize(*height);
        for (int row = 0; row < dropdownItems_.size(); ++row) {
            dropDownItemsTableView()->setRowHeight(row, *height);
        }
    }
}

KRDropdownSettingCell* KRDropdownSettingsViewController::cellForRow(int row) const {
    return dropDownItemsTableView()->cellForRow<KRDropdownSettingCell>(row);
}

// With rows 40 high and at least three of them, y = 85 lies 5 into row 2 and means above row 2; y
// = 95 lies 15 into it and means on row 2; y = 75 lies 35 into row 1 and means above row 2 again.
// The two quarters that meet at a boundary thus name the same place. Past the last row the result
// is the count itself, which is not a valid index, so callers must check it.
KRDropdownSettingsViewController::DropProposal
KRDropdownSettingsViewController::dropProposal(double y, double rowHeight, qsizetype count) {
    if (count <= 0 || rowHeight <= 0 || y < 0) {
        return {0, true};
    }
    const qsizetype row = qsizetype(std::floor(y / rowHeight));
    if (row >= count) {
        return {count, true};
    }
    const double within = y - double(row) * rowHeight;
    if (within < rowHeight / 4) {
        return {row, true};
    }
    if (within >= rowHeight * 3 / 4) {
        return {row + 1, true};
    }
    return {row, false};
}

bool KRDropdownSettingsViewController::canDragRow(qsizetype row) const {
    return row >= 0 && row < dropdownItems_.size() && dropdownItems_.at(row).canChangePosition();
}

// canDragRow also does the range check: the proposal past the last row, and the one for an empty
// list, name no row and are refused. Nothing can therefore be dropped behind the last row. The
// source is the viewport because startDrag creates its QDrag with it; a drag from another program
// has no source object.
bool KRDropdownSettingsViewController::validateDrop(QObject* source,
                                                    const DropProposal& proposal) const {
    // Only this sheet's own rows, only between rows, only above a row that may move.
    return source && source == dropDownItemsTableView()->viewport() && proposal.above &&
           canDragRow(proposal.row);
}

bool KRDropdownSettingsViewController::acceptDrop(const QMimeData& data, qsizetype row) {
    const QString identifier = data.text();
    qsizetype from = -1;
    for (qsizetype i = 0; i < dropdownItems_.size(); ++i) {
        if (dropdownItems_.at(i).identifier() == identifier) {
            from = i;
            break;
        }
    }
    // The row counts places before the move, the target index those after the section has been
    // taken out, so a move downwards is one less. With A, B, C, D, dropping A above row 3 gives
    // target 2 and the order B, C, A, D; dropping D above row 1 keeps target 1 and gives A, D, B,
    // C. Dropping B above row 1 or row 2 gives its own index 1 both times and is refused as no
    // move.
    const qsizetype to = from < row ? row - 1 : row;
    const auto delegate = delegate_.lock();
    if (from < 0 || to == from || !delegate ||
        !delegate->dropdownSettingsViewControllerShouldMoveItemId(this, QString(), from, to)) {
        return false;
    }
    // The pane has handed the new order back; the rows follow it in one go.
    dropDownItemsTableView()->setUpdatesEnabled(false);
    // updateUI reads dropdownItems_, so the delegate must have set the new list before it returned
    // true; otherwise the old order would be shown again.
    updateUI();
    dropDownItemsTableView()->setUpdatesEnabled(true);
    return true;
}

void KRDropdownSettingsViewController::dropdownSettingCellSwitchValueChanged(
    KRDropdownSettingCell* cell, bool value) {
    // The item is read from the cell, so a null sender has nothing to pass on.
    if (!cell) {
        return;
    }
    KRDropdownItem item = cell->dropdownItem();
    item.setEnabled(value);
    const qsizetype index = dropdownItems_.indexOf(item);
    if (index >= 0) {
        dropdownItems_[index] = item;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->dropdownSettingsViewControllerShouldUpdateItem(this, item);
    }
}

void KRDropdownSettingsViewController::startDrag(int row) {
    if (!canDragRow(row)) {
        return;
    }
    // The drag carries the identifier, not the row, and acceptDrop searches for it in the list as
    // it stands at the drop. The QDrag takes ownership of the mime data.
    auto* data = new QMimeData;
    data->setText(dropdownItems_.at(row).identifier());
    auto* drag = new QDrag(dropDownItemsTableView()->viewport());
    drag->setMimeData(data);
    if (KRTableRowView* rowView = dropDownItemsTableView()->rowViewForRow(row)) {
        drag->setPixmap(rowView->grab());
        drag->setHotSpot(rowView->mapFromGlobal(QCursor::pos()));
    }
    // exec returns only when the drag is over, so a drop on this sheet is handled, rows reloaded
    // included, while this call is still waiting. Its result is not needed because acceptDrop has
    // done the move by then, and rowView should not be used after it.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void KRDropdownSettingsViewController::showDropMarker(const std::optional<DropProposal>& proposal) {
    if (!proposal) {
        dropMarker_->hide();
        return;
    }
    // Row 0 stands for all rows, as they share one height. With rows 40 high and no scrolling, a
    // proposal above row 3 gives y = 120 and a marker over pixels 119 and 120, across the
    // boundary; above row 0 it is held at 0 so that it is not cut off.
    const int height = dropDownItemsTableView()->rowHeight(0);
    const int y =
        int(proposal->row) * height - dropDownItemsTableView()->verticalScrollBar()->value();
    dropMarker_->setGeometry(0, std::max(0, y - 1), dropDownItemsTableView()->viewport()->width(),
                             2);
    dropMarker_->raise();
    dropMarker_->show();
}

bool KRDropdownSettingsViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dropDownItemsTableView() && event->type() == QEvent::Resize) {
        if (const auto height = rowHeightForTable(dropDownItemsTableView()->viewport()->height(),
                                                  dropdownItems_.size())) {
            for (int row = 0; row < dropdownItems_.size(); ++row) {
                dropDownItemsTableView()->setRowHeight(row, *height);
            }
        }
        return KRViewController::eventFilter(watched, event);
    }
    if (watched != dropDownItemsTableView()->viewport()) {
        return KRViewController::eventFilter(watched, event);
    }
    const double rowHeight = dropdownItems_.isEmpty() ? 1 : dropDownItemsTableView()->rowHeight(0);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressPosition_ = mouse->position().toPoint();
        // rowAt gives -1 below the last row, so a press there cannot start a drag.
        pressedRow_ = dropDownItemsTableView()->rowAt(pressPosition_.y());
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (pressedRow_ >= 0 && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - pressPosition_).manhattanLength() >=
                QApplication::startDragDistance()) {
            const int row = pressedRow_;
            // Cleared before the drag starts because the drag runs its own event loop and the
            // viewport may not see the button's release; a row left set here could start a second
            // drag on a later move.
            pressedRow_ = -1;
            startDrag(row);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        pressedRow_ = -1;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const DropProposal proposal = dropProposal(
            drag->position().y() + dropDownItemsTableView()->verticalScrollBar()->value(),
            rowHeight, dropdownItems_.size());
        const bool ours =
            drag->mimeData()->hasText() && drag->source() == dropDownItemsTableView()->viewport();
        const bool valid = ours && validateDrop(drag->source(), proposal);
        showDropMarker(valid ? std::optional(proposal) : std::nullopt);
        // Entering is accepted for this sheet's own rows, so that every move is asked about.
        if (valid || (ours && event->type() == QEvent::DragEnter)) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        showDropMarker(std::nullopt);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        showDropMarker(std::nullopt);
        // The place is worked out again from the drop's own position, so the result does not
        // depend on the last marker shown.
        const DropProposal proposal = dropProposal(
            drop->position().y() + dropDownItemsTableView()->verticalScrollBar()->value(),
            rowHeight, dropdownItems_.size());
        if (drop->mimeData()->hasText() && validateDrop(drop->source(), proposal) &&
            acceptDrop(*drop->mimeData(), proposal.row)) {
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        break;
    }
    // Presses, small moves and releases arrive here after being noted, so the table still gets its
    // usual handling unless the base class stops them.
    return KRViewController::eventFilter(watched, event);
}
