#pragma once

#include "app/charts/KRPieChartView.h"
#include "app/screens/KRInfoButton.h"
#include "app/screens/KRLegendEntryView.h"
#include "app/shell/KRView.h"
#include "core/sensing/KRCPULoadInfo.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <optional>

// The processor's overall use: a ring of the system and user shares with the total in its
// middle, and a legend with the system, user and idle shares. Without a reading it shows no
// total and "--" for the shares.
class KRCPUUsageView : public KRView {
    Q_OBJECT
public:
    explicit KRCPUUsageView(KRConstructionKey key);

    const std::optional<KRCPULoadInfo>& loadInfo() const { return loadInfo_; }
    void setLoadInfo(std::optional<KRCPULoadInfo> loadInfo) { loadInfo_ = std::move(loadInfo); }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;
    // Shows the button's explanation at the pointer; nothing without one.
    void infoButtonTapped();

    // "12%" for a share of 0.123.
    static QString percentText(double share);

    QLabel* sectionField() const { return sectionField_; }
    KRInfoButton* infoButton() const { return infoButton_; }
    KRPieChartView* usageChartView() const { return usageChartView_; }
    KRLegendEntryView* systemView() const { return systemView_; }
    KRLegendEntryView* userView() const { return userView_; }
    KRLegendEntryView* idleView() const { return idleView_; }

private:
    static QWidget* loadNib(KRCPUUsageView& owner);
    static const bool nibRegistered_;

    std::optional<KRCPULoadInfo> loadInfo_;
    QPointer<QLabel> sectionField_;
    QPointer<KRInfoButton> infoButton_;
    QPointer<KRPieChartView> usageChartView_;
    QPointer<KRLegendEntryView> systemView_;
    QPointer<KRLegendEntryView> userView_;
    QPointer<KRLegendEntryView> idleView_;
};
