#pragma once

#include "platform/store/KRFetchRequest.h"
#include "platform/store/KRStoreObject.h"

#include <QtCore/QString>

#include <memory>

class KRSensorEntity;

// One sample of a sensor's history graph ("GraphPoint"), in one of the three time ranges
// (0 hour view, 1 day view, 2 week view).
class KRGraphPointEntity : public KRStoreObject {
public:
    static const QString kEntityName;

    static KRFetchRequest fetchRequest();

    // Seconds since 1970.
    double pointX() const;
    void setPointX(double pointX);
    // Raw value in the store's unit.
    double pointY() const;
    void setPointY(double pointY);
    qint16 timeRange() const;
    void setTimeRange(qint16 timeRange);
    std::shared_ptr<KRSensorEntity> sensor() const;
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor);

    QString title() const;
    // In the unit the user chose; in percent mode a share of the fan's maximum.
    double convertedPointY() const;
    QString valueString() const;

private:
    qint16 categoryType() const;
};
