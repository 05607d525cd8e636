/*
 * Builds the sidebar's item list from the fan view model, draws it through a cell table and passes
 * choices on. Table clicks, touch bar notifications and calls from code meet in selectAtIndex,
 * which stores the index, then tells the delegate, then posts a local notification. Data set and
 * language changes go through reloadData, which remakes the items and finds the selection again by
 * type. The view model and the table must exist before the first reload, so viewDidLoad creates
 * them in that order.
 */
#include "app/main/KRMasterViewController.h"

#include "app/main/KRMenuCellView.h"
#include "app/main/KRMenuHeaderCellView.h"
#include "app/screens/KRFanViewModel.h"
#include "app/shell/KRTableRowView.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRThemeManager.h"

#include <QtGui/QPainter>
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

} // namespace

KRMasterViewController::KRMasterViewController(KRConstructionKey key,
                                               std::shared_ptr<KRFanViewModel> fanViewModel)
    : KRViewController(key), fanViewModel_(std::move(fanViewModel)) {}

KRMasterViewController::~KRMasterViewController() = default;

// The fan item shifts what follows it: the processor item is at index 3 with fan sensors and at 2
// without. Code that must survive a reload should therefore remember a type, not an index.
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
    // A view model passed to the constructor is kept. One has to exist before reloadData, which
    // reads its fan sensors without a null check.
    if (!fanViewModel_) {
        fanViewModel_ = KRFanViewModel::create();
    }
    setupUI();
    // Registered once the view model and table are in place, since the data set callback uses the
    // view model at once and then rebuilds the rows.
    KRDataManager::shared().addDelegate(delegateHandle_.as<KRDataManagerDelegate>(this));
    reloadData();
}

void KRMasterViewController::setupUI() {
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    // The right margin of 1 keeps the table off the last pixel column, where paintEvent draws the
    // dividing line.
    layout->setContentsMargins(0, 0, 1, 0);
    tableView_ = new KRCellTableView(this);
    // The row views draw the selection; the table draws no item, highlight or focus frame
    // behind them.
    tableView_->setItemDelegate(new RowViewsOnlyDelegate(tableView_));
    QPalette clear = tableView_->palette();
    clear.setColor(QPalette::All, QPalette::Highlight, Qt::transparent);
    tableView_->setPalette(clear);
    // The sidebar is walked with the keys.
    tableView_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(tableView_);
    connect(tableView_, &KRCellTableView::action, this, &KRMasterViewController::tableViewSelected);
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
    // The index still refers to the old list here, so the type has to be read before menuItems_ is
    // replaced. With nothing selected (-1) no type is kept and the index stays as it is.
    if (selectedIndex_ >= 0 && selectedIndex_ < menuItems_.size()) {
        selectedType = menuItems_.at(selectedIndex_).type();
    }
    QList<KRMasterMenuItem> items;
    for (const unsigned type : menuTypes(!fanViewModel_->fanSensors().isEmpty())) {
        items.append(KRMasterMenuItem::menuItemWithType(type));
    }
    menuItems_ = items;
    if (selectedType) {
        // With the processor item selected at index 3, losing the fan item moves the selection to
        // 2. If the fan item itself was selected it is no longer found, and the index becomes -1.
        // The delegate is not told in either case.
        selectedIndex_ = indexOfType(*selectedType).value_or(-1);
    }
    updateUI();
}

void KRMasterViewController::updateUI() {
    // The table is null until setupUI has run; an update before then has no rows to fill.
    if (!tableView_) {
        return;
    }
    reloadRows();
    // The selection is applied after the rows are filled, because their number and order may just
    // have changed.
    updateSelectionUI();
    update();
}

void KRMasterViewController::reloadRows() {
    tableView_->reloadData(static_cast<int>(menuItems_.size()), [this](int row,
                                                                       KRTableRowView& rowView) {
        const KRMasterMenuItem& item = menuItems_.at(row);
        KRTableCellView* cell = nullptr;
        if (item.type() == KRMasterMenuItem::TypeHeader) {
            rowView.setObjectName(kHeaderRowIdentifier);
            rowView.setMode(kHeaderRowMode);
            cell = &KRCellTableView::cellIn<KRMenuHeaderCellView>(rowView);
        } else {
            rowView.setObjectName(kRowIdentifier);
            rowView.setMode(kItemRowMode);
            auto& menuCell = KRCellTableView::cellIn<KRMenuCellView>(rowView);
            menuCell.setTitle(item.title());
            menuCell.setIconImage(item.iconImage());
            cell = &menuCell;
        }
        // The height follows the item's type and is set again on each reload, as a row may hold a
        // different item than before: 152 for the header, 50 for the others.
        tableView_->verticalHeader()->resizeSection(
            row, item.type() == KRMasterMenuItem::TypeHeader ? kHeaderRowHeight : kItemRowHeight);
        // Runs last because the item cell draws from the title and icon stored in it just above.
        cell->updateUI();
    });
}

KRTableRowView* KRMasterViewController::rowViewForRow(int row) const {
    return tableView_ ? tableView_->rowViewForRow(row) : nullptr;
}

KRTableCellView* KRMasterViewController::cellForRow(int row) const {
    return tableView_ ? tableView_->cellForRow<KRTableCellView>(row) : nullptr;
}

void KRMasterViewController::updateSelectionUI() {
    if (tableView_) {
        tableView_->setSelectedRow(static_cast<int>(selectedIndex_));
    }
}

// The index is stored before anyone is told, so the delegate and the observers already read the
// new selectedIndex(). There is no test for an unchanged index: choosing the current item again
// tells the delegate and posts again.
void KRMasterViewController::selectAtIndex(qsizetype index, bool animated) {
    if (index < 0 || index >= menuItems_.size()) {
        return;
    }
    selectedIndex_ = index;
    // Without animation the table is left alone, which suits a choice made in the table itself,
    // where the row is already selected.
    if (animated) {
        updateSelectionUI();
    }
    // The delegate is held weakly; the locked pointer keeps it alive during the call, and a
    // delegate that is gone is skipped while the notification is still posted.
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
    // A row outside the items is dropped by the range check in selectAtIndex.
    selectAtIndex(tableView_->selectedRow(), false);
}

void KRMasterViewController::dataManagerDataSetReady() {
    // The build has just written the fans: read them again before the rows are made.
    fanViewModel_->sensorDataStoreSensorsDidChanged({});
    reloadData();
}

// Titles are translated when the items are made, so repainting the old items would keep the old
// language.
void KRMasterViewController::handleLanguageDidChangeNotification() {
    reloadData();
}

// Called from viewWillAppear, so each appearance adds the observer anew and overwrites the stored
// token. The callback holds a QPointer, which turns null when the controller is destroyed, instead
// of a bare this.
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
    // A missing or non-numeric value converts to 0, which would select the header; the ok flag
    // tells it from a real index 0.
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
    // Painted over the background in the column the layout leaves free: x = 219 at a width of 220.
    painter.fillRect(QRect(width() - 1, 0, 1, height()),
                     dark ? QColor(0x3a, 0x3a, 0x3d) : QColor(0xd6, 0xd6, 0xd8));
}
