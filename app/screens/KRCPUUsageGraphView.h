#pragma once

#include "app/charts/GXGraphPlot.h"
#include "app/charts/GXLineGraphView.h"
#include "app/charts/GXLineGraphViewDelegate.h"
#include "app/shell/KRView.h"
#include "core/sensing/KRCPULoadInfoItem.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <optional>
#include <vector>

// The processor's use over the last minute: the user and the system share as two filled
// curves in percent.
class KRCPUUsageGraphView : public KRView, public GXLineGraphViewDelegate {
    Q_OBJECT
public:
    // The processor-usage minute of the graph axes.
    static constexpr unsigned kTimeRange = 3;
    static constexpr double kXAxisInterval = 10;

    struct Series {
        std::vector<GXGraphPoint> user;
        std::vector<GXGraphPoint> system;
    };

    explicit KRCPUUsageGraphView(KRConstructionKey key);

    // Oldest first.
    const std::vector<KRCPULoadInfoItem>& loadInfoItems() const { return loadInfoItems_; }
    void setLoadInfoItems(std::vector<KRCPULoadInfoItem> items) {
        loadInfoItems_ = std::move(items);
    }
    const GXGraphPlot& userPlot() const { return userPlot_; }
    const GXGraphPlot& systemPlot() const { return systemPlot_; }

    void setupUI() override;
    void localizeUI() override;
    // The axis of the minute up to now, the series, then a layout of the graph.
    void updateUI() override;

    std::optional<QString> lineGraphViewYAxisLabelTitleFromValue(GXLineGraphView* graphView,
                                                                 double value, int index) override;

    // One user and one system point in percent per item, titled with the item's time.
    static Series series(const std::vector<KRCPULoadInfoItem>& items);

    QLabel* sectionField() const { return sectionField_; }
    GXLineGraphView* graphView() const { return graphView_; }

private:
    static QWidget* loadNib(KRCPUUsageGraphView& owner);
    static const bool nibRegistered_;
    void styleForAppearance();

    std::vector<KRCPULoadInfoItem> loadInfoItems_;
    GXGraphPlot userPlot_;
    GXGraphPlot systemPlot_;
    QPointer<QLabel> sectionField_;
    QPointer<GXLineGraphView> graphView_;
    KRDelegateHandle delegateHandle_;
};
