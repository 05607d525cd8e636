#pragma once

#include "platform/store/KRFetchRequest.h"
#include "platform/store/KRStoreObject.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class KRSensorEntity;

// One sensor category ("Category"): temperature, fan, voltage, current or power, with its
// sensors in the order the database build put them.
class KRSensorCategoryEntity : public KRStoreObject {
public:
    static const QString kEntityName;

    static KRFetchRequest fetchRequest();

    QString name() const;
    void setName(const QString& name);
    // 0 temperature, 1 fan, 2 voltage, 3 current, 4 power.
    qint16 type() const;
    void setType(qint16 type);
    QList<std::shared_ptr<KRSensorEntity>> sensors() const;
    void setSensors(const QList<std::shared_ptr<KRSensorEntity>>& sensors);

    QString localizedName() const;
    // The sensors the user chose to see: computed, HID and unknown SMC sensors only while their
    // show setting is on.
    QList<std::shared_ptr<KRSensorEntity>> filterSensors() const;
};
