#pragma once

#include "app/screens/KRFanControlView.h"
#include "app/screens/KRFanControlViewDelegate.h"
#include "app/shell/KRCollectionViewItem.h"

#include <QtCore/QPointer>

#include <memory>

class KRFanSetEntity;
class KRSensorEntity;

// The "fan_control" section of the sensor drop-down panel: the fan control panel, which tells
// its delegate (the drop-down panel) what the user chooses.
class KRFanControlCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    // The manual speed box, shown in manual mode only.
    static constexpr int kManualUtilBoxHeight = 46;

    explicit KRFanControlCell(KRConstructionKey key);

    // 157 points high for one fan, 188 (a row more) for more; 46 less outside manual mode.
    static QSize cellSizeWithData(const KRFanControlView::Sensors& fanSensors, unsigned mode);

    const KRFanControlView::Sensors& fanSensors() const { return fanSensors_; }
    void setFanSensors(const KRFanControlView::Sensors& fans) { fanSensors_ = fans; }
    const KRFanControlView::FanSets& fanSets() const { return fanSets_; }
    void setFanSets(const KRFanControlView::FanSets& fanSets) { fanSets_ = fanSets; }
    const std::shared_ptr<KRFanSetEntity>& manualFanSet() const { return manualFanSet_; }
    void setManualFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet) { manualFanSet_ = fanSet; }
    unsigned controlMode() const { return controlMode_; }
    void setControlMode(unsigned mode) { controlMode_ = mode; }
    bool manualLinkEnabled() const { return manualLinkEnabled_; }
    void setManualLinkEnabled(bool enabled) { manualLinkEnabled_ = enabled; }
    void setDelegate(const std::shared_ptr<KRFanControlViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    // Hands the six values to the panel and redraws it.
    void updateUI() override;

    KRFanControlView* fanControlView() const { return fanControlView_; }

private:
    static const bool nibRegistered_;

    KRFanControlView::Sensors fanSensors_;
    KRFanControlView::FanSets fanSets_;
    std::shared_ptr<KRFanSetEntity> manualFanSet_;
    unsigned controlMode_ = 0;
    bool manualLinkEnabled_ = false;
    std::weak_ptr<KRFanControlViewDelegate> delegate_;
    QPointer<KRFanControlView> fanControlView_;
};
