#pragma once

#include <QtCore/QString>
#include <QtGui/QPixmap>

#include <optional>

// One row of the main window's sidebar: its type (0 the machine header, 1 sensors, 2 fan,
// 3 processor, 4 alert rules, 5 file logging, 6 settings), title and icon.
class KRMasterMenuItem {
public:
    enum Type : unsigned {
        TypeHeader = 0,
        TypeSensors = 1,
        TypeFan = 2,
        TypeCPU = 3,
        TypeNotifications = 4,
        TypeLog = 5,
        TypeSettings = 6,
    };

    // Title (in the chosen language) and icon for types 1 to 6; the header and any other type
    // get neither.
    static KRMasterMenuItem menuItemWithType(unsigned type);

    unsigned type() const { return type_; }
    void setType(unsigned type) { type_ = type; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    const QPixmap& iconImage() const { return iconImage_; }
    void setIconImage(const QPixmap& image) { iconImage_ = image; }

    // "sensors", "fan", "cpu", "notifications", "log" or "settings"; "" for any other type.
    QString typeString() const;

    // The localisation key of the title and the name of the icon image; null for types
    // without them.
    static QString titleKey(unsigned type);
    static QString iconName(unsigned type);
    // The settings pane to preset when the item is chosen (0 general, 1 sensors, 2 fans,
    // 3 processor); none for the settings item, which keeps the preset.
    static std::optional<int> settingsPreset(unsigned type);

private:
    unsigned type_ = TypeHeader;
    QString title_;
    QPixmap iconImage_;
};
