#pragma once

#include "platform/ui/KRTwoPhase.h"

#include <QtWidgets/QTableView>

#include <functional>

class KRTableRowView;
class QStandardItemModel;

// A one-column table whose rows are widgets: every row is a KRTableRowView ("tableRow", mode 1)
// that holds the cell made for it and draws the row's selection. action() says that the user
// chose a row, by a click or by releasing a key that moved the selection while the table has
// the focus; a selection made from code sends nothing. The background is clear.
class KRCellTableView : public QTableView {
    Q_OBJECT
public:
    static inline const QString rowIdentifier = QStringLiteral("tableRow");
    // Data rows draw their selection across the whole row.
    static constexpr unsigned dataRowMode = 1;

    // The cell of a row: the reusable one (the cell the row showed before, of whatever class,
    // or null) when it suits, else a new one, which the table then owns.
    using CellProvider = std::function<QWidget*(int row, QWidget* reusable)>;

    explicit KRCellTableView(QWidget* parent = nullptr);

    // The reusable cell when it is of the class, else a new one.
    template <typename Cell> static Cell* dequeueCell(QWidget* reusable) {
        auto* cell = qobject_cast<Cell*>(reusable);
        return cell ? cell : KRTwoPhase::make<Cell>().release();
    }

    int rowHeight() const;
    void setRowHeight(int height);
    // The height that shows every row.
    int contentHeight() const;

    int numberOfRows() const;
    // Makes the rows and asks the provider for the cell of each.
    void reloadData(int rowCount, const CellProvider& provider);
    QWidget* cellForRow(int row) const;
    template <typename Cell> Cell* cellForRow(int row) const {
        return qobject_cast<Cell*>(cellForRow(row));
    }
    KRTableRowView* rowViewForRow(int row) const;

    // -1 when no row is selected.
    int selectedRow() const;
    // Selects that row alone; -1 or a row outside the table clears the selection.
    void setSelectedRow(int row);

signals:
    void action();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void updateRowSelection();

    QStandardItemModel* model_;
};
