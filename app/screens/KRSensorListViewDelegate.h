#pragma once

#include <QtCore/QRectF>

#include <memory>

class KRSensorEntity;
class KRSensorListView;

// Told when the user chooses a row of a sensor list.
class KRSensorListViewDelegate {
public:
    virtual ~KRSensorListViewDelegate() = default;
    // The main application always passes the zero rectangle.
    virtual void sensorListViewDidSelectSensor(KRSensorListView* listView,
                                               const std::shared_ptr<KRSensorEntity>& sensor,
                                               const QRectF& rect) = 0;
};
