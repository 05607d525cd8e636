#pragma once

#include "app/screens/KRSensorListView.h"
#include "app/screens/KRSensorListViewDelegate.h"
#include "app/shell/KRCollectionViewItem.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class KRSensorCategoryEntity;
class KRSensorEntity;

// A category section of the sensor drop-down panel: the category's shown sensors in a list,
// which reports the sensor under the pointer to its delegate (the drop-down panel).
class KRSensorListCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    using Sensors = QList<std::shared_ptr<KRSensorEntity>>;

    explicit KRSensorListCell(KRConstructionKey key);

    // One row of 19 points per sensor under the title.
    static QSize cellSizeWithData(const Sensors& sensors);

    const QString& headerTitle() const { return headerTitle_; }
    void setHeaderTitle(const QString& title) { headerTitle_ = title; }
    const Sensors& sensors() const { return sensors_; }
    void setSensors(const Sensors& sensors) { sensors_ = sensors; }
    const std::shared_ptr<KRSensorCategoryEntity>& category() const { return category_; }
    void setCategory(const std::shared_ptr<KRSensorCategoryEntity>& category) {
        category_ = category;
    }
    const std::shared_ptr<KRSensorEntity>& selectedSensor() const { return selectedSensor_; }
    void setSelectedSensor(const std::shared_ptr<KRSensorEntity>& sensor) {
        selectedSensor_ = sensor;
    }
    void setDelegate(const std::shared_ptr<KRSensorListViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    // Hands the title, the sensors, the selection and the delegate to the list and redraws it.
    void updateUI() override;

    KRSensorListView* listView() const { return listView_; }

private:
    static const bool nibRegistered_;

    QString headerTitle_;
    Sensors sensors_;
    std::shared_ptr<KRSensorCategoryEntity> category_;
    std::shared_ptr<KRSensorEntity> selectedSensor_;
    std::weak_ptr<KRSensorListViewDelegate> delegate_;
    QPointer<KRSensorListView> listView_;
};
