#pragma once

#include <QtCore/QList>
#include <QtCore/QVariantMap>
#include <QtCore/QtGlobal>

#include <memory>

class KRSensorEntity;

// The speed of a fan for a share of its range and back, as the manual controls and the fan rules
// editor use them. Limits are a fan's stored minimum and maximum in rpm.
class KRFanSpeed {
public:
    // min + (max - min) * fraction as a whole number, kept within the limits. A result within
    // 1e-6 of a whole number is that number, so a speed taken to its fraction and back stays
    // the same; a fraction that is no number counts as 0.
    static qint32 speedForFraction(double fraction, double minValue, double maxValue);
    static qint32 speedForFraction(double fraction, const KRSensorEntity& fan);
    // (speed - min) / (max - min); 0 when the range is empty or the result is no number.
    static double fractionForSpeed(double speed, double minValue, double maxValue);
    static double fractionForSpeed(double speed, const KRSensorEntity& fan);
    // The speed dictionary {fan key: rpm} with each fan's speed for the fraction; fans without a
    // key are left out.
    static QVariantMap speedsWithFraction(QVariantMap speeds, double fraction,
                                          const QList<std::shared_ptr<KRSensorEntity>>& fans);
};
