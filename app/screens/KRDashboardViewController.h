#pragma once

#include "app/screens/KRCellTableView.h"
#include "app/screens/KROverviewItem.h"
#include "app/shell/KRViewController.h"
#include "core/sensing/KRDeviceModelInfo.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

class KRSystemDevice;

// The machine overview: a header with the machine's family image, host name and model, then one
// row per fact. The facts are gathered anew each time the screen is shown, off the main thread
// (the machine description's first build runs system reports), and the rows fill when they are
// ready; until then the previous facts stay.
class KRDashboardViewController : public KRViewController {
    Q_OBJECT
public:
    static inline const QString kStoryboardName = QStringLiteral("Dashboard");
    static inline const QString kIdentifier = QStringLiteral("overviewViewController");
    static constexpr int kHeaderRowHeight = 160;
    static constexpr int kItemRowHeight = 30;

    // Over the running machine, or over the given description, which must outlive every build
    // the controller starts.
    explicit KRDashboardViewController(KRConstructionKey key, KRSystemDevice* device = nullptr);

    const std::vector<KROverviewItem>& overviewItems() const { return overviewItems_; }
    KRCellTableView* tableView() const { return tableView_; }

    void setupUI() override;
    // Fills the table from the facts at hand.
    void updateUI() override;
    // Gathers the facts off the main thread; the table follows when they are ready.
    void reloadData();
    // Whether a gathering is under way.
    bool isLoading() const { return loading_; }

    // The header and one row per fact.
    int numberOfRows() const { return static_cast<int>(overviewItems_.size()) + 1; }
    static int heightOfRow(int row) { return row == 0 ? kHeaderRowHeight : kItemRowHeight; }

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    // The rows' titles are the facts' own, so the facts are gathered again in the new language.
    void handleLanguageDidChangeNotification() override;

private:
    KRSystemDevice& device() const;

    KRSystemDevice* device_;
    std::vector<KROverviewItem> overviewItems_;
    QString hostName_;
    std::shared_ptr<const KRDeviceModelInfo> modelInfo_;
    bool loading_ = false;
    QPointer<KRCellTableView> tableView_;
};
