#pragma once

#include <QtCore/QString>

#include <memory>

class KRSensorEntity;

// Texts of a stored sensor row: its value with and without unit, its status text and an English
// sentence naming the threshold behind the status. Called on the thread that owns the row.
class KRSensorFormatter {
public:
    static QString unitStringFromSensor(const KRSensorEntity& sensor);
    static QString fullStringValueFromSensor(const KRSensorEntity& sensor);
    static QString stringValueFromSensor(const KRSensorEntity& sensor);
    // The same for a caller that has read the sensor's category type already.
    static QString stringValueFromSensor(const KRSensorEntity& sensor, qint16 categoryType);
    // The short text of status items, panels, lists and notifications.
    static QString tidyStringValueFromSensor(const KRSensorEntity& sensor);
    // The localised status text; "--" for a status without one.
    static QString statusDisplayFromSensor(const KRSensorEntity& sensor);
    // Null when the status has no threshold to explain.
    static QString statusExplanationFromSensor(const KRSensorEntity& sensor);
};
