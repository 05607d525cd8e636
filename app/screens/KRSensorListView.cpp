/*
 * Shows the sensors in a table whose model supplies nothing but the number of rows; what is seen
 * are row widgets, each holding a cell that draws one sensor. The selection travels both ways:
 * updateSelectionUI carries selectedSensor_ into the table without telling the delegate, while
 * tableViewSelected and trackSensor carry the user's choice into selectedSensor_ and then report
 * it. The menu variant swaps clicks and keys for pointer tracking. After setSensors the table is
 * out of date until updateUI runs, so lookups check their row against the sensors, the model or
 * both.
 */
#include "app/screens/KRSensorListView.h"

#include "app/screens/KRSectionBox.h"
#include "app/screens/KRSensorCellView.h"
#include "app/shell/KRTableRowView.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kRowIdentifier = QStringLiteral("tableRow");
// Data rows draw their selection across the whole row.
constexpr unsigned kDataRowMode = 1;

// The cell a row view holds.
KRSensorCellView* cellOf(QWidget* rowView) {
    // A null row view gives a null cell, which is how reloadData recognises a row that has no
    // widget yet.
    return rowView ? rowView->findChild<KRSensorCellView*>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace

const bool KRSensorListView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRSensorListView>(
    QStringLiteral("KRSensorListView"), &KRSensorListView::loadNib);

KRSensorListView::KRSensorListView(KRConstructionKey key)
    : KRView(key), menuVariant_(KRNibRegistry::shared().usesMenuVariants()) {}

QWidget* KRSensorListView::loadNib(KRSensorListView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    owner.tableBox_ = parts.box;
    owner.sensorsSectionField_ = parts.titleField;
    // The rows reach the box's edges.
    parts.content->setContentsMargins(0, 10, 0, 6);
    // Gives the title back the side margins that the content has just lost.
    parts.titleRow->setContentsMargins(12, 0, 12, 0);
    if (owner.menuVariant_) {
        // The title and the margins take kMenuChromeHeight, the rows the rest.
        parts.content->setContentsMargins(0, 8, 0, 6);
        parts.content->setSpacing(6);
        parts.titleField->setFont(KRUIMetrics::systemFont(11, QFont::Bold));
        // The title gets 39 - 8 - 6 - 6 = 19 pixels, so that top margin, title, spacing and bottom
        // margin add up to kMenuChromeHeight. Five rows then need 39 + 5 * 19 = 134 pixels.
        // Changing a margin or the spacing above means changing this sum too.
        parts.titleField->setFixedHeight(kMenuChromeHeight - 8 - 6 - 6);
    }
    owner.tableView_ = new KRTrackingTableView(parts.box);
    parts.content->addWidget(owner.tableView_, 1);
    return root;
}

void KRSensorListView::setupUI() {
    model_ = new QStandardItemModel(0, 1, this);
    // Has to come before the selectionChanged connection below: setModel gives the table a new
    // selection model, and a connection made earlier would stay with the old one.
    tableView_->setModel(model_);
    tableView_->setTrackingDelegate(delegateHandle_.as<KRTrackingTableViewDelegate>(this));
    tableView_->horizontalHeader()->hide();
    tableView_->horizontalHeader()->setStretchLastSection(true);
    tableView_->verticalHeader()->hide();
    // Lowered before the row height is set, so that the style's own minimum cannot stretch the
    // 19-pixel menu rows.
    tableView_->verticalHeader()->setMinimumSectionSize(1);
    tableView_->verticalHeader()->setDefaultSectionSize(menuVariant_ ? kMenuRowHeight : kRowHeight);
    tableView_->setShowGrid(false);
    tableView_->setFrameShape(QFrame::NoFrame);
    // In the menu bar only the pointer selects, from code.
    tableView_->setSelectionMode(menuVariant_ ? QAbstractItemView::NoSelection
                                              : QAbstractItemView::SingleSelection);
    if (menuVariant_) {
        // Exactly as tall as the rows its cell leaves room for.
        tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tableView_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    }
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A clear background: the box shows through.
    QPalette clear;
    clear.setColor(QPalette::Base, Qt::transparent);
    tableView_->setPalette(clear);
    connect(tableView_, &QAbstractItemView::clicked, this, &KRSensorListView::tableViewSelected);
    // The row views draw the selection, whoever made it.
    connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Goes through all rows, not just the changed ones, so the row that lost the selection is
        // redrawn as well. Rows without a widget are skipped.
        for (int row = 0; row < model_->rowCount(); ++row) {
            if (auto* rowView = rowViewForRow(row)) {
                rowView->setSelected(tableView_->selectionModel()->isRowSelected(row));
            }
        }
    });
    tableView_->installEventFilter(this);
}

void KRSensorListView::updateUI() {
    // Only a null title becomes "--"; one that is empty but not null leaves the field blank.
    sensorsSectionField_->setText(headerTitle_.isNull() ? QStringLiteral("--") : headerTitle_);
    // The rows come first because the selection is set by model row and painted by the row widgets
    // made here.
    reloadData();
    updateSelectionUI();
}

void KRSensorListView::reloadData() {
    // Rows that remain keep their widgets, and removed rows take theirs with them. Going from 5
    // sensors to 7 reuses the cells of rows 0 to 4 and makes new ones for rows 5 and 6.
    model_->setRowCount(numberOfRows());
    for (int row = 0; row < numberOfRows(); ++row) {
        const QModelIndex index = model_->index(row, 0);
        auto* rowView = qobject_cast<KRTableRowView*>(tableView_->indexWidget(index));
        KRSensorCellView* cell = cellOf(rowView);
        if (cell) {
            cell->prepareForReuse();
        } else {
            rowView = new KRTableRowView;
            rowView->setObjectName(kRowIdentifier);
            rowView->setMode(kDataRowMode);
            // In the menu bar the pointer, over a row or not, is the table's to follow.
            rowView->setAttribute(Qt::WA_TransparentForMouseEvents, menuVariant_);
            cell = KRTwoPhase::makeChild<KRSensorCellView>(rowView);
            cell->setObjectName(KRTableCellView::cellId<KRSensorCellView>());
            KRNibRegistry::pin(cell, *rowView);
            // The table owns the row widget from here on and deletes it with its row.
            tableView_->setIndexWidget(index, rowView);
        }
        cell->setSensor(sensors_.at(row));
        cell->updateUI();
    }
}

KRTableRowView* KRSensorListView::rowViewForRow(int row) const {
    // Checked against the model rather than sensors_, since the two counts can differ between
    // setSensors and the next reload.
    if (row < 0 || row >= model_->rowCount()) {
        return nullptr;
    }
    return qobject_cast<KRTableRowView*>(tableView_->indexWidget(model_->index(row, 0)));
}

KRSensorCellView* KRSensorListView::cellForRow(int row) const {
    // With 7 rows drawn and only 3 sensors set since, row 5 still has a cell, but one that shows a
    // sensor no longer in the list, so null is returned. Negative rows are turned away by
    // rowViewForRow.
    return row < numberOfRows() ? cellOf(rowViewForRow(row)) : nullptr;
}

QRectF KRSensorListView::rectForSensor(const std::shared_ptr<KRSensorEntity>& sensor) const {
    // The search compares pointers: another object describing the same sensor is not found.
    const int row = sensor ? int(sensors_.indexOf(sensor)) : -1;
    if (row < 0 || row >= model_->rowCount()) {
        return QRectF();
    }
    const QRect visual = tableView_->visualRect(model_->index(row, 0));
    // visualRect answers in the viewport's coordinates, so the corner is mapped to the list's.
    return QRectF(tableView_->viewport()->mapTo(this, visual.topLeft()), QSizeF(visual.size()));
}

void KRSensorListView::updateSelectionUI() {
    const int row = static_cast<int>(sensors_.indexOf(selectedSensor_));
    // A selected sensor that is not in the list clears the table's selection, but selectedSensor_
    // keeps it.
    if (!selectedSensor_ || row < 0) {
        tableView_->clearSelection();
        return;
    }
    // Goes straight to the selection model, which also works in the menu variant, where
    // NoSelection stops the table from selecting by itself.
    tableView_->selectionModel()->select(
        model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the keyboard's starting point to the row, so that arrow keys continue from there;
    // NoUpdate leaves the selection just made alone.
    tableView_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                                  QItemSelectionModel::NoUpdate);
}

void KRSensorListView::tableViewSelected() {
    if (menuVariant_) {
        return;
    }
    const QModelIndexList rows = tableView_->selectionModel()->selectedRows();
    // With no row selected the earlier selectedSensor_ stays and is reported again. The delegate
    // is called even when the choice has not changed.
    if (!rows.isEmpty()) {
        const int row = rows.first().row();
        if (row >= 0 && row < numberOfRows()) {
            selectedSensor_ = sensors_.at(row);
        }
    }
    if (const auto listener = delegate()) {
        listener->sensorListViewDidSelectSensor(this, selectedSensor_, QRectF());
    }
}

void KRSensorListView::trackingTableViewMouseMoved(KRTrackingTableView*, const QPointF& location) {
    if (!menuVariant_) {
        return;
    }
    // rowAt gives -1 below the last row, which clears the selection and reports a null sensor.
    // With five unscrolled 19-pixel rows, y = 40 is row 2 and y = 100 is no row.
    const int row = tableView_->rowAt(int(location.y()));
    trackSensor(row >= 0 && row < numberOfRows() ? sensors_.at(row) : nullptr, row);
}

void KRSensorListView::trackingTableViewMouseExited(KRTrackingTableView*, const QPointF& location) {
    if (menuVariant_ &&
        clearsSelectionOnExit(location, tableView_->viewport()->size(), detailSide_)) {
        trackSensor(nullptr, -1);
    }
}

bool KRSensorListView::clearsSelectionOnExit(const QPointF& location, const QSizeF& visibleSize,
                                             Qt::Edge detailSide) {
    const bool acrossTheOtherSide =
        detailSide == Qt::RightEdge ? location.x() < -10 : location.x() > visibleSize.width() + 10;
    // The vertical test applies whichever side the detail is on. In an area of 200 x 95 with the
    // detail on the left, leaving at (215, 50) clears since 215 > 210, (-5, 50) keeps the
    // selection, and (-5, 80) clears since 80 > 75.
    return acrossTheOtherSide || location.y() < 10 || location.y() > visibleSize.height() - 20;
}

// The row must be the sensor's own, as the rectangle is taken from that row's cell. It stays empty
// for a null sensor or a row without a cell.
void KRSensorListView::trackSensor(const std::shared_ptr<KRSensorEntity>& sensor, int row) {
    selectedSensor_ = sensor;
    updateSelectionUI();
    QRectF rect;
    if (sensor) {
        if (const KRSensorCellView* cell = cellForRow(row)) {
            rect = QRectF(cell->mapTo(this, QPoint(0, 0)), QSizeF(cell->size()));
        }
    }
    if (const auto listener = delegate()) {
        listener->sensorListViewDidSelectSensor(this, sensor, rect);
    }
}

bool KRSensorListView::eventFilter(QObject* watched, QEvent* event) {
    // The table moves its selection on key press, so waiting for the release, and skipping those
    // of auto-repeat, gives one report when an arrow key is held across many rows. Any key's
    // release counts, and the event still reaches the table.
    if (!menuVariant_ && watched == tableView_ && event->type() == QEvent::KeyRelease &&
        tableView_->hasFocus() && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        tableViewSelected();
    }
    return KRView::eventFilter(watched, event);
}
