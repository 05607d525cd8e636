#pragma once

#include "app/screens/KRSensorTempView.h"
#include "app/shell/KRCollectionViewItem.h"

#include <QtCore/QPointer>

#include <memory>

class KRSensorEntity;

// The "main_sensor" section of the sensor drop-down panel: the main sensor's value tile.
class KRSensorTempCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    explicit KRSensorTempCell(KRConstructionKey key);

    static QSize cellSize() { return QSize(280, 65); }

    const std::shared_ptr<KRSensorEntity>& sensor() const { return sensor_; }
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor) { sensor_ = sensor; }

    // The tile is the cell's strip.
    void setupUI() override;
    // Hands the sensor to the tile and redraws it.
    void updateUI() override;

    KRSensorTempView* tempView() const { return tempView_; }

private:
    static const bool nibRegistered_;

    std::shared_ptr<KRSensorEntity> sensor_;
    QPointer<KRSensorTempView> tempView_;
};
