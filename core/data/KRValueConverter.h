#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Value and unit texts of a number by sensor category type (0 temperature, 1 fan, 2 voltage,
// 3 current, 4 power), and the temperature unit conversion. Every call reads the current display
// settings of the sensor data store, so a changed unit acts everywhere at once.
class KRValueConverter {
public:
    static QString stringFromValue(double value, qint32 categoryType);
    // Null for a type above 4 (or below 0).
    static QString unitStringFromCategoryType(qint32 categoryType, bool shortForm);
    // "-" for a negative (error) reading; otherwise the value text followed by the unit text.
    static QString fullStringFromValue(double value, qint32 categoryType, bool shortForm);
    // A Celsius temperature in the unit the user chose.
    static double convertedTemp(double celsius);

    // Truncation toward zero that saturates at the 32-bit limits and gives 0 for NaN, where a
    // plain cast would be undefined.
    static qint32 truncatedInt32(double value);
};
