#pragma once

#include "app/shell/KRView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <vector>

// The load averages of the last 1, 5 and 15 minutes.
class KRCPUAverageView : public KRView {
    Q_OBJECT
public:
    explicit KRCPUAverageView(KRConstructionKey key);

    // The 1-, 5- and 15-minute averages.
    const std::vector<double>& loadValues() const { return loadValues_; }
    void setLoadValues(std::vector<double> values) { loadValues_ = std::move(values); }

    void localizeUI() override;
    // Shows the averages with two decimals; a list of any other length than three leaves the
    // fields as they are.
    void updateUI() override;

    QLabel* sectionField() const { return sectionField_; }
    QLabel* oneMinTitleField() const { return oneMinTitleField_; }
    QLabel* oneMinValueField() const { return oneMinValueField_; }
    QLabel* fiveMinsTitleField() const { return fiveMinsTitleField_; }
    QLabel* fiveMinsValueField() const { return fiveMinsValueField_; }
    QLabel* fifteenMinsTitleField() const { return fifteenMinsTitleField_; }
    QLabel* fifteenMinsValueField() const { return fifteenMinsValueField_; }

private:
    static QWidget* loadNib(KRCPUAverageView& owner);
    static const bool nibRegistered_;

    std::vector<double> loadValues_;
    QPointer<QLabel> sectionField_;
    QPointer<QLabel> oneMinTitleField_;
    QPointer<QLabel> oneMinValueField_;
    QPointer<QLabel> fiveMinsTitleField_;
    QPointer<QLabel> fiveMinsValueField_;
    QPointer<QLabel> fifteenMinsTitleField_;
    QPointer<QLabel> fifteenMinsValueField_;
};
