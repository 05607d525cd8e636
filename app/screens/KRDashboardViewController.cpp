/*
 * Shows the machine overview in two passes: what is already known at once, and the gathered facts
 * once a background queue has them. reloadData draws, starts the gathering, and a block on the
 * main queue stores the results and draws again. The items, the model and the loading flag are
 * touched on the main thread only, so they need no lock; the background block works on the device
 * alone.
 */
#include "app/screens/KRDashboardViewController.h"

#include "app/screens/KRCellTableView.h"
#include "app/screens/KRDashboardHeaderCellView.h"
#include "app/screens/KRItemCellView.h"
#include "app/screens/KROverviewManager.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRSerialQueue.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QVBoxLayout>

namespace {

// One queue for every dashboard of the process, kept until it ends, so a gathering that outlasts
// its screen still finishes in the background.
KRSerialQueue& overviewQueue() {
    static KRSerialQueue queue("com.quellar.caldrix.overview");
    return queue;
}

const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRDashboardViewController::kStoryboardName, KRDashboardViewController::kIdentifier,
    [] { return KRTwoPhase::make<KRDashboardViewController>(); });

} // namespace

KRDashboardViewController::KRDashboardViewController(KRConstructionKey key, KRSystemDevice* device)
    : KRViewController(key), device_(device) {}

KRSystemDevice& KRDashboardViewController::device() const {
    // A null device_ means the shared one, looked up at each call.
    return device_ ? *device_ : KRSystemDevice::device();
}

void KRDashboardViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    setupUI();
    localizeUI();
}

void KRDashboardViewController::setupUI() {
    auto* edges = new QVBoxLayout(this);
    edges->setContentsMargins(20, 10, 20, 10);
    tableView_ = new KRCellTableView(this);
    edges->addWidget(tableView_);
}

void KRDashboardViewController::viewWillAppear() {
    reloadData();
    KRAnalyticsHelper::logEvent(QStringLiteral("[Dashboard] Screen View"));
}

void KRDashboardViewController::handleLanguageDidChangeNotification() {
    reloadData();
}

void KRDashboardViewController::reloadData() {
    // The host name is known from the description's creation on; the rest may take a while.
    hostName_ = device().hostName();
    updateUI();
    // One gathering at a time: a request made while one runs has refreshed the table above and
    // then relies on the results under way.
    if (loading_) {
        return;
    }
    loading_ = true;
    // The controller may be gone before the results arrive. The pointer is only tested on the main
    // queue, where widgets are destroyed, so it cannot turn null between the test and its use.
    QPointer<KRDashboardViewController> self(this);
    KRSystemDevice* device = &this->device();
    overviewQueue().async([self, device] {
        auto items = KROverviewManager::shared().buildOverviewItems(*device);
        auto model = device->modelInfo();
        KRMainQueue::async([self, items = std::move(items), model = std::move(model)] {
            if (!self) {
                return;
            }
            // Lowered before the redraw, so a later reloadData can start a new gathering.
            self->loading_ = false;
            self->overviewItems_ = items;
            self->modelInfo_ = model;
            self->updateUI();
        });
    });
}

void KRDashboardViewController::updateUI() {
    tableView_->reloadData(numberOfRows(), [this](int row, KRTableRowView& rowView) {
        tableView_->setRowHeight(row, heightOfRow(row));
        if (row == 0) {
            auto& header = KRCellTableView::cellIn<KRDashboardHeaderCellView>(rowView);
            header.setHostName(hostName_);
            header.setModelInfo(modelInfo_);
            header.updateUI();
            return;
        }
        // Row 0 is the header, so row 1 shows item 0; with 12 facts there are 13 rows, and row 12
        // reads item 11.
        const KROverviewItem& item = overviewItems_.at(static_cast<std::size_t>(row - 1));
        auto& cell = KRCellTableView::cellIn<KRItemCellView>(rowView);
        cell.setCellMode(1);
        cell.setTitle(item.title);
        cell.setValue(item.value);
        cell.updateUI();
    });
}
