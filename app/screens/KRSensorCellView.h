#pragma once

#include "app/shell/KRTableCellView.h"
#include "platform/ui/KRLevelIndicator.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QLabel>

#include <memory>

class KRSensorEntity;

// One row of a sensor list: the icon of the sensor's group, its name (red while the sensor
// cannot be read), its value and a level bar with the warning and critical marks of its
// category. The menu-bar application's row is one line, with a light title and a short bar.
class KRSensorCellView : public KRTableCellView {
    Q_OBJECT
public:
    struct Limits {
        double warning;
        double critical;
    };

    explicit KRSensorCellView(KRConstructionKey key);

    const std::shared_ptr<KRSensorEntity>& sensor() const { return sensor_; }
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor) { sensor_ = sensor; }

    // The nib's colours of the level bar.
    void setupUI() override;
    void updateUI() override;
    // A reused cell shows no warning until its marks are set again.
    void prepareForReuse();

    // The image of a sensor group (KRSensorGroup).
    static QString iconNameForGroup(int group);
    // The widest value text of the category's unit, in the current display units: the width of
    // the value column.
    static QString widestValueText(qint16 categoryType);
    // The level bar's marks, in the units the bar shows the sensor in.
    static Limits levelLimits(const KRSensorEntity& sensor);
    // The status numbers from 10 on are read errors.
    static bool isReadError(int status) { return status >= 10; }

    QLabel* titleField() const { return titleField_; }
    QLabel* valueField() const { return valueField_; }
    KRLevelIndicator* indicator() const { return indicator_; }
    QLabel* iconImageView() const { return iconImageView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static QWidget* loadNib(KRSensorCellView& owner);
    static QWidget* loadMenuNib(KRSensorCellView& owner);
    // The name, shortened with an ellipsis in the one-line row when it does not fit.
    void showTitle();
    static const bool nibRegistered_;

    std::shared_ptr<KRSensorEntity> sensor_;
    QString title_;
    bool elidesTitle_ = false;
    // The text the value column's width was measured from.
    QString valueColumnText_;
    QPointer<QLabel> titleField_;
    QPointer<QLabel> valueField_;
    QPointer<KRLevelIndicator> indicator_;
    QPointer<QLabel> iconImageView_;
};
