/*
 * Shows one widget per row of a one-column item model and turns user input into a single action
 * signal. reloadData sizes the model first, then reuses or creates the row view of each index and
 * lets the caller fill it. Selection lives in Qt's selection model, and a listener copies it to
 * the row views, so selecting by mouse, key or code ends in the same drawing.
 */
#include "app/screens/KRCellTableView.h"

#include "app/shell/KRShadowBox.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLayout>
#include <QtWidgets/QVBoxLayout>

KRCellTableView::KRCellTableView(QWidget* parent)
    : QTableView(parent), model_(new QStandardItemModel(0, 1, this)) {
    // Has to come before the selectionModel() connection below, because setModel gives the view a
    // new selection model.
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
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A clear background: the box behind the table shows through.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    viewport()->setAutoFillBackground(false);
    connect(this, &QAbstractItemView::clicked, this, &KRCellTableView::action);
    // The row views draw the selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Visits all rows, not just the new one, so that the row selected before is drawn as
        // unselected.
        for (int row = 0; row < numberOfRows(); ++row) {
            if (KRTableRowView* rowView = rowViewForRow(row)) {
                rowView->setSelected(selectionModel()->isRowSelected(row));
            }
        }
    });
}

KRCellTableView* KRCellTableView::addToSection(const KRSectionBox::Parts& parts) {
    parts.content->setContentsMargins(0, 10, 0, 6);
    parts.titleRow->setContentsMargins(12, 0, 12, 0);
    auto* table = new KRCellTableView(parts.box);
    parts.content->addWidget(table, 1);
    return table;
}

int KRCellTableView::numberOfRows() const {
    return model_->rowCount();
}

void KRCellTableView::reloadData(
    int rows, const std::function<void(int row, KRTableRowView& rowView)>& fill) {
    // The row count changes at the end of the model, so going from 5 rows to 3 drops rows 3 and 4
    // while rows 0 to 2 keep their views. A negative count is taken as 0.
    model_->setRowCount(std::max(rows, 0));
    for (int row = 0; row < numberOfRows(); ++row) {
        const QModelIndex index = model_->index(row, 0);
        auto* rowView = qobject_cast<KRTableRowView*>(indexWidget(index));
        if (!rowView) {
            rowView = new KRTableRowView;
            rowView->setObjectName(kRowIdentifier);
            rowView->setMode(kDataRowMode);
            setIndexWidget(index, rowView);
        }
        fill(row, *rowView);
        // Done after fill, so that a layout made there gets the spacing as well, and on each
        // reload, so that a changed spacing reaches reused rows.
        if (QLayout* edges = rowView->layout()) {
            edges->setContentsMargins(0, 0, 0, rowSpacing_);
        }
    }
}

KRTableRowView* KRCellTableView::rowViewForRow(int row) const {
    if (row < 0 || row >= numberOfRows()) {
        return nullptr;
    }
    return qobject_cast<KRTableRowView*>(indexWidget(model_->index(row, 0)));
}

int KRCellTableView::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void KRCellTableView::setSelectedRow(int row) {
    if (row < 0 || row >= numberOfRows()) {
        clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->select(index,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the current index along, from which the arrow keys continue; NoUpdate leaves the
    // selection just made untouched.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void KRCellTableView::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    // A held key sends repeated releases, which are skipped, so stepping through many rows emits
    // one action at the end.
    if (hasFocus() && !event->isAutoRepeat()) {
        emit action();
    }
}

void KRCellTableView::removeCells(KRTableRowView& rowView) {
    for (QWidget* cell : rowView.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        cell->hide();
        // Detached at once, since deletion comes later and a findChild in between would still
        // return the old cell.
        cell->setParent(nullptr);
        cell->deleteLater();
    }
}
