#pragma once

#include "app/charts/GXGraphPoint.h"
#include "app/charts/GXLineGraphView.h"
#include "app/charts/GXLineGraphViewDelegate.h"
#include "app/screens/KRSensorGraphViewDelegate.h"
#include "app/shell/KRShadowBox.h"
#include "app/shell/KRView.h"
#include "platform/ui/KRDelegateHandle.h"
#include "platform/ui/KRSegmentedControl.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>
#include <optional>
#include <vector>

class KRGraphPointEntity;
class KRSensorEntity;

// The section with a sensor's history graph over the last hour, day or week, with the segments
// that choose the range.
class KRSensorGraphView : public KRView, public GXLineGraphViewDelegate {
    Q_OBJECT
public:
    struct YRange {
        double bottom;
        double top;
    };

    explicit KRSensorGraphView(KRConstructionKey key);

    // 0 hour, 1 day, 2 week.
    unsigned timeRange() const { return timeRange_; }
    void setTimeRange(unsigned timeRange) { timeRange_ = timeRange; }
    const std::shared_ptr<KRSensorEntity>& sensor() const { return sensor_; }
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor) { sensor_ = sensor; }
    std::shared_ptr<KRSensorGraphViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRSensorGraphViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;
    // The user picked another segment.
    void graphSegmentedControlValueChanged(int segment);

    std::optional<QString> lineGraphViewYAxisLabelTitleFromValue(GXLineGraphView* graphView,
                                                                 double value, int index) override;

    // The stored points of the range from the start x on, in stored order.
    static std::vector<GXGraphPoint>
    plotPoints(const QList<std::shared_ptr<KRGraphPointEntity>>& points, double startX);
    // The graph's limits taken to whole numbers; a top that would equal the bottom lies one
    // above it.
    static YRange yRange(double graphMinValue, double graphMaxValue);
    // The recorded maximum in the unit of the curve; none while nothing was recorded.
    static std::optional<double> limitValue(const KRSensorEntity& sensor);
    // Seconds between two labels of the range's x axis.
    static double xAxisInterval(unsigned timeRange);

    KRShadowBox* graphBox() const { return graphBox_; }
    QLabel* graphSectionField() const { return graphSectionField_; }
    KRSegmentedControl* graphSegmentedControl() const { return graphSegmentedControl_; }
    GXLineGraphView* graphView() const { return graphView_; }

private:
    static QWidget* loadNib(KRSensorGraphView& owner);
    static const bool nibRegistered_;
    void styleForAppearance();

    unsigned timeRange_ = 0;
    std::shared_ptr<KRSensorEntity> sensor_;
    std::weak_ptr<KRSensorGraphViewDelegate> delegate_;
    QPointer<KRShadowBox> graphBox_;
    QPointer<QLabel> graphSectionField_;
    QPointer<KRSegmentedControl> graphSegmentedControl_;
    QPointer<GXLineGraphView> graphView_;
    KRDelegateHandle delegateHandle_;
};
