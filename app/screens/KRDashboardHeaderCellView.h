#pragma once

#include "app/shell/KRTableCellView.h"
#include "core/sensing/KRDeviceModelInfo.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QLabel>

#include <memory>

// The dashboard's header: the family image of the machine, its host name and its model name
// ("--" for each name while it is not known).
class KRDashboardHeaderCellView : public KRTableCellView {
    Q_OBJECT
public:
    static constexpr int kIconSize = 128;

    explicit KRDashboardHeaderCellView(KRConstructionKey key);

    const QString& hostName() const { return hostName_; }
    void setHostName(const QString& hostName) { hostName_ = hostName; }
    // Handed over once the machine description has it, so drawing never waits for it.
    const std::shared_ptr<const KRDeviceModelInfo>& modelInfo() const { return modelInfo_; }
    void setModelInfo(std::shared_ptr<const KRDeviceModelInfo> modelInfo) {
        modelInfo_ = std::move(modelInfo);
    }

    void updateUI() override;

    QLabel* iconImageView() const { return iconImageView_; }
    QLabel* nameTextField() const { return nameTextField_; }
    QLabel* infoTextField() const { return infoTextField_; }

private:
    static QWidget* loadNib(KRDashboardHeaderCellView& owner);
    static const bool nibRegistered_;

    QString hostName_;
    std::shared_ptr<const KRDeviceModelInfo> modelInfo_;
    QPointer<QLabel> iconImageView_;
    QPointer<QLabel> nameTextField_;
    QPointer<QLabel> infoTextField_;
};
