#pragma once

#include "app/screens/KRSectionBox.h"
#include "app/shell/KRTableCellView.h"
#include "app/shell/KRTableRowView.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QTableView>

#include <functional>
#include <type_traits>

class QStandardItemModel;

// The data tables of the monitoring screens: one column of rows, each a KRTableRowView in mode 1
// under the identifier "tableRow" holding one cell, on a clear background. A reload keeps the
// row views (and their cells) of the rows that stay. action() says that the user chose a row, by
// a click or by releasing a key that moved the selection while the table has the focus (tables
// take no focus unless their owner gives them a focus policy); a selection made from code sends
// nothing.
class KRCellTableView : public QTableView {
    Q_OBJECT
public:
    static inline const QString kRowIdentifier = QStringLiteral("tableRow");
    static constexpr unsigned kDataRowMode = 1;

    explicit KRCellTableView(QWidget* parent = nullptr);
    // A table that fills a section below its title, its rows reaching the box's edges.
    static KRCellTableView* addToSection(const KRSectionBox::Parts& parts);

    // Space left empty below every row.
    int rowSpacing() const { return rowSpacing_; }
    void setRowSpacing(int spacing) { rowSpacing_ = spacing; }

    // Makes the table `rows` long and hands each row's row view to fill, in order.
    void reloadData(int rows, const std::function<void(int row, KRTableRowView& rowView)>& fill);
    int numberOfRows() const;
    KRTableRowView* rowViewForRow(int row) const;

    // -1 when no row is selected.
    int selectedRow() const;
    // Selects that row alone; -1 or a row outside the table clears the selection.
    void setSelectedRow(int row);

    // The row view's cell of that class, made and pinned into it when it holds none; a cell of
    // another class it held goes.
    template <typename Cell> static Cell& cellIn(KRTableRowView& rowView) {
        if (auto* cell = rowView.findChild<Cell*>(QString(), Qt::FindDirectChildrenOnly)) {
            return *cell;
        }
        removeCells(rowView);
        Cell* cell = nullptr;
        if constexpr (std::is_base_of_v<KRTableCellView, Cell>) {
            cell = KRTwoPhase::makeChild<Cell>(&rowView);
            // A cell whose table names a fixed identifier goes by that one.
            if constexpr (requires { Cell::cellIdentifier; }) {
                cell->setObjectName(Cell::cellIdentifier);
            } else {
                cell->setObjectName(KRTableCellView::cellId<Cell>());
            }
        } else {
            cell = new Cell(&rowView);
            cell->setObjectName(Cell::cellId());
        }
        KRNibRegistry::pin(cell, rowView);
        return *cell;
    }
    // The cell of that class in the row; null for a row outside the table or another cell.
    template <typename Cell> Cell* cellForRow(int row) const {
        KRTableRowView* rowView = rowViewForRow(row);
        return rowView ? rowView->findChild<Cell*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }

signals:
    void action();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Later, since the cell may be the one whose signal led here.
    static void removeCells(KRTableRowView& rowView);

    QStandardItemModel* model_;
    int rowSpacing_ = 0;
};
