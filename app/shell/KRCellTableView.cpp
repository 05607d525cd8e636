/*
 * Keeps one widget per model row and fills it with a cell from a callback. The model holds no
 * data; it supplies the row count and the indexes on which the row widgets are set. reloadData()
 * offers each row its previous cell for reuse, and updateRowSelection() copies the selection
 * model's state into the row widgets after a reload and whenever the selection changes. Clicks and
 * key releases end in action(), while setSelectedRow() goes through the selection model alone.
 */
#include "app/shell/KRCellTableView.h"

#include "app/shell/KRTableRowView.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QHeaderView>

KRCellTableView::KRCellTableView(QWidget* parent)
    : QTableView(parent), model_(new QStandardItemModel(0, 1, this)) {
    setModel(model_);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    connect(this, &QAbstractItemView::clicked, this, &KRCellTableView::action);
    // Has to follow setModel(), which gives the view a new selection model; a connection made
    // earlier would miss it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KRCellTableView::updateRowSelection);
}

int KRCellTableView::rowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

void KRCellTableView::setRowHeight(int height) {
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

int KRCellTableView::contentHeight() const {
    return numberOfRows() * rowHeight();
}

int KRCellTableView::numberOfRows() const {
    return model_->rowCount();
}

void KRCellTableView::reloadData(int rowCount, const CellProvider& provider) {
    // Rows that remain keep their widgets: going from 5 rows to 3 leaves rows 0 to 2 with cells to
    // reuse, and going back to 5 makes fresh row widgets for rows 3 and 4. A negative count
    // empties the table.
    model_->setRowCount(std::max(rowCount, 0));
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QModelIndex index = model_->index(row, 0);
        auto* rowView = qobject_cast<KRTableRowView*>(indexWidget(index));
        if (!rowView) {
            rowView = new KRTableRowView;
            rowView->setObjectName(rowIdentifier);
            rowView->setMode(dataRowMode);
            setIndexWidget(index, rowView);
        }
        QWidget* reusable = cellForRow(row);
        QWidget* cell = provider(row, reusable);
        if (cell == reusable) {
            continue;
        }
        if (reusable) {
            // The old cell may be the one whose signal led here.
            reusable->hide();
            reusable->deleteLater();
        }
        if (cell) {
            cell->setParent(rowView);
            KRNibRegistry::pin(cell, *rowView);
            // Reparenting hides a widget, and cellForRow() passes over hidden children, so the
            // cell must be shown to count as the row's cell.
            cell->show();
        }
    }
    // Row widgets made above have not yet been told of the current selection.
    updateRowSelection();
}

QWidget* KRCellTableView::cellForRow(int row) const {
    KRTableRowView* rowView = rowViewForRow(row);
    if (!rowView) {
        return nullptr;
    }
    for (QWidget* child : rowView->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A cell on its way out is hidden.
        if (!child->isHidden()) {
            return child;
        }
    }
    return nullptr;
}

KRTableRowView* KRCellTableView::rowViewForRow(int row) const {
    if (row < 0 || row >= model_->rowCount()) {
        return nullptr;
    }
    return qobject_cast<KRTableRowView*>(indexWidget(model_->index(row, 0)));
}

int KRCellTableView::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void KRCellTableView::setSelectedRow(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->select(index,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the keyboard's current row along, so that the arrow keys go on from here; NoUpdate
    // leaves the selection just made alone.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void KRCellTableView::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    // A held key can send repeated releases; skipping them gives one action at the end, not one
    // per step.
    if (hasFocus() && !event->isAutoRepeat()) {
        emit action();
    }
}

void KRCellTableView::updateRowSelection() {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (KRTableRowView* rowView = rowViewForRow(row)) {
            rowView->setSelected(selectionModel()->isRowSelected(row));
        }
    }
}
