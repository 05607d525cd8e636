#include "app/main/KRMasterViewController.h"

#include "app/main/KRMenuCellView.h"
#include "app/main/KRMenuHeaderCellView.h"
#include "app/screens/KRFanViewModel.h"
#include "app/shell/KRTableRowView.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRThemeManager.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace {

// Sidebar item rows draw an inset rounded selection, the header one off its top edge.
constexpr unsigned kItemRowMode = 0;
constexpr unsigned kHeaderRowMode = 2;

// The rows' own views draw everything: the table paints no item, selection or focus frame.
class RowViewsOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

KRTableCellView* cellOf(QWidget* rowView) {
    return rowView ? rowView->findChild<KRTableCellView*>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace

KRMasterViewController::KRMasterViewController(KRConstructionKey key,
                                               std::shared_ptr<KRFanViewModel> fanViewModel)
    : KRViewController(key), fanViewModel_(std::move(fanViewModel)) {}

KRMasterViewController::~KRMasterViewController() = default;

std::vector<unsigned> KRMasterViewController::menuTypes(bool hasFanSensors) {
    std::vector<unsigned> types{KRMasterMenuItem::TypeHeader, KRMasterMenuItem::TypeSensors};
    if (hasFanSensors) {
        types.push_back(KRMasterMenuItem::TypeFan);
    }
    types.insert(types.end(), {KRMasterMenuItem::TypeCPU, KRMasterMenuItem::TypeNotifications,
                               KRMasterMenuItem::TypeLog, KRMasterMenuItem::TypeSettings});
    return types;
}

void KRMasterViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    if (!fanViewModel_) {
        fanViewModel_ = KRFanViewModel::create();
    }
    setupUI();
    KRDataManager::shared().addDelegate(delegateHandle_.as<KRDataManagerDelegate>(this));
    reloadData();
}

void KRMasterViewController::setupUI() {
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 1, 0);
    tableView_ = new QTableView(this);
    model_ = new QStandardItemModel(0, 1, this);
    tableView_->setModel(model_);
    tableView_->setItemDelegate(new RowViewsOnlyDelegate(tableView_));
    tableView_->horizontalHeader()->hide();
    tableView_->horizontalHeader()->setStretchLastSection(true);
    tableView_->verticalHeader()->hide();
    tableView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableView_->setShowGrid(false);
    tableView_->setFrameShape(QFrame::NoFrame);
    tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView_->setFocusPolicy(Qt::StrongFocus);
    // The row views draw the selection; the table itself draws nothing behind them.
    QPalette clear = tableView_->palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Highlight, QPalette::Window}) {
        clear.setColor(QPalette::All, role, Qt::transparent);
    }
    tableView_->setPalette(clear);
    tableView_->viewport()->setAutoFillBackground(false);
    layout->addWidget(tableView_);
    connect(tableView_, &QAbstractItemView::clicked, this,
            &KRMasterViewController::tableViewSelected);
    connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        for (int row = 0; row < model_->rowCount(); ++row) {
            if (KRTableRowView* rowView = rowViewForRow(row)) {
                rowView->setSelected(tableView_->selectionModel()->isRowSelected(row));
            }
        }
    });
    tableView_->installEventFilter(this);
}

std::optional<qsizetype> KRMasterViewController::indexOfType(unsigned type) const {
    for (qsizetype i = 0; i < menuItems_.size(); ++i) {
        if (menuItems_.at(i).type() == type) {
            return i;
        }
    }
    return std::nullopt;
}

void KRMasterViewController::reloadData() {
    // The chosen item keeps its highlight when a row before it comes or goes.
    std::optional<unsigned> selectedType;
    if (selectedIndex_ >= 0 && selectedIndex_ < menuItems_.size()) {
        selectedType = menuItems_.at(selectedIndex_).type();
    }
    QList<KRMasterMenuItem> items;
    for (const unsigned type : menuTypes(!fanViewModel_->fanSensors().isEmpty())) {
        items.append(KRMasterMenuItem::menuItemWithType(type));
    }
    menuItems_ = items;
    if (selectedType) {
        selectedIndex_ = indexOfType(*selectedType).value_or(-1);
    }
    updateUI();
}

void KRMasterViewController::updateUI() {
    if (!tableView_) {
        return;
    }
    reloadRows();
    updateSelectionUI();
    update();
}

void KRMasterViewController::reloadRows() {
    model_->setRowCount(static_cast<int>(menuItems_.size()));
    for (int row = 0; row < model_->rowCount(); ++row) {
        const KRMasterMenuItem& item = menuItems_.at(row);
        const bool header = item.type() == KRMasterMenuItem::TypeHeader;
        const QString rowIdentifier = header ? kHeaderRowIdentifier : kRowIdentifier;
        const QModelIndex index = model_->index(row, 0);
        tableView_->verticalHeader()->resizeSection(row,
                                                    header ? kHeaderRowHeight : kItemRowHeight);
        auto* rowView = qobject_cast<KRTableRowView*>(tableView_->indexWidget(index));
        if (!rowView || rowView->objectName() != rowIdentifier) {
            rowView = new KRTableRowView;
            rowView->setObjectName(rowIdentifier);
            rowView->setMode(header ? kHeaderRowMode : kItemRowMode);
            KRTableCellView* cell = nullptr;
            if (header) {
                cell = KRTwoPhase::makeChild<KRMenuHeaderCellView>(rowView);
                cell->setObjectName(kHeaderCellIdentifier);
            } else {
                cell = KRTwoPhase::makeChild<KRMenuCellView>(rowView);
                cell->setObjectName(kMenuCellIdentifier);
            }
            KRNibRegistry::pin(cell, *rowView);
            tableView_->setIndexWidget(index, rowView);
        }
        rowView->setSelected(tableView_->selectionModel()->isRowSelected(row));
        KRTableCellView* cell = cellOf(rowView);
        if (auto* menuCell = qobject_cast<KRMenuCellView*>(cell)) {
            menuCell->setTitle(item.title());
            menuCell->setIconImage(item.iconImage());
        }
        cell->updateUI();
    }
}

KRTableRowView* KRMasterViewController::rowViewForRow(int row) const {
    if (!model_ || row < 0 || row >= model_->rowCount()) {
        return nullptr;
    }
    return qobject_cast<KRTableRowView*>(tableView_->indexWidget(model_->index(row, 0)));
}

KRTableCellView* KRMasterViewController::cellForRow(int row) const {
    return cellOf(rowViewForRow(row));
}

void KRMasterViewController::updateSelectionUI() {
    if (!tableView_) {
        return;
    }
    if (selectedIndex_ < 0 || selectedIndex_ >= model_->rowCount()) {
        tableView_->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(static_cast<int>(selectedIndex_), 0);
    tableView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
}

void KRMasterViewController::selectAtIndex(qsizetype index, bool animated) {
    if (index < 0 || index >= menuItems_.size()) {
        return;
    }
    selectedIndex_ = index;
    if (animated) {
        updateSelectionUI();
    }
    if (const auto listener = delegate()) {
        listener->masterViewControllerDidSelectMenuItemAtIndex(index);
    }
    KRLocalNotificationCenter::defaultCenter().postNotification(
        kMasterMenuItemDidChangeNotification, {{kObjectKey, QVariant::fromValue(index)}});
}

void KRMasterViewController::selectAtMenuType(unsigned type) {
    if (const auto index = indexOfType(type)) {
        selectAtIndex(*index, true);
    }
}

void KRMasterViewController::tableViewSelected() {
    const QModelIndexList rows = tableView_->selectionModel()->selectedRows();
    selectAtIndex(rows.isEmpty() ? -1 : rows.first().row(), false);
}

void KRMasterViewController::dataManagerDataSetReady() {
    // The build has just written the fans: read them again before the rows are made.
    fanViewModel_->sensorDataStoreSensorsDidChanged({});
    reloadData();
}

void KRMasterViewController::handleLanguageDidChangeNotification() {
    reloadData();
}

void KRMasterViewController::registerNotifications() {
    QPointer<KRMasterViewController> self(this);
    touchBarObserver_ = KRLocalNotificationCenter::defaultCenter().addObserver(
        kTouchBarMenuItemDidChangeNotification, [self](const QString&, const QVariantMap& info) {
            if (self) {
                self->handleTouchBarMenuItemDidChangeNotification(info);
            }
        });
}

void KRMasterViewController::handleTouchBarMenuItemDidChangeNotification(
    const QVariantMap& userInfo) {
    bool ok = false;
    const qsizetype index = userInfo.value(kObjectKey).toLongLong(&ok);
    if (ok) {
        selectAtIndex(index, true);
    }
}

void KRMasterViewController::viewWillAppear() {
    registerNotifications();
}

void KRMasterViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool dark = KRThemeManager::isDarkMode();
    painter.fillRect(rect(), dark ? QColor(0x24, 0x24, 0x26) : QColor(0xee, 0xee, 0xf0));
    painter.fillRect(QRect(width() - 1, 0, 1, height()),
                     dark ? QColor(0x3a, 0x3a, 0x3d) : QColor(0xd6, 0xd6, 0xd8));
}

bool KRMasterViewController::eventFilter(QObject* watched, QEvent* event) {
    // Every released key in the sidebar chooses the row the keys moved to.
    if (watched == tableView_ && event->type() == QEvent::KeyRelease &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        tableViewSelected();
    }
    return KRViewController::eventFilter(watched, event);
}
