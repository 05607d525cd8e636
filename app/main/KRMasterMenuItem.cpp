/*
 * Maps a sidebar type number to its texts and icon through one table, so a title key, an icon name
 * and a type string for the same row cannot drift apart. The factory sets the type first, then
 * looks up the localised title and the image for types the table knows; an unknown type still
 * yields an item, without title or icon.
 */
#include "app/main/KRMasterMenuItem.h"

#include "core/data/KRLocalized.h"
#include "platform/ui/KRImage.h"

namespace {

struct TypeInfo {
    const char* titleKey;
    const char* iconName;
    const char* typeString;
};

const TypeInfo* infoFor(unsigned type) {
    static const TypeInfo table[] = {
        {"side-bar-sensors-item", "ico_left_menu_temp", "sensors"},
        {"side-bar-fan-item", "ico_left_menu_fan", "fan"},
        {"side-bar-cpu-item", "ico_left_menu_cpu", "cpu"},
        {"side-bar-notifications-item", "ico_left_menu_notification", "notifications"},
        {"side-bar-file-logging-item", "ico_left_menu_log", "log"},
        {"side-bar-settings-item", "ico_left_menu_settings", "settings"},
    };
    // Types count from 1 and the table from 0: type 2 gives table[1], the fan row, while 0 and 7
    // give null. A new row needs this upper bound raised too.
    return type >= 1 && type <= 6 ? &table[type - 1] : nullptr;
}

} // namespace

KRMasterMenuItem KRMasterMenuItem::menuItemWithType(unsigned type) {
    KRMasterMenuItem item;
    item.setType(type);
    if (infoFor(type)) {
        item.setTitle(KRLocalized::string(titleKey(type)));
        item.setIconImage(KRImage::named(iconName(type)));
    }
    return item;
}

QString KRMasterMenuItem::typeString() const {
    const TypeInfo* info = infoFor(type_);
    return info ? QString::fromLatin1(info->typeString) : QString(QLatin1String(""));
}

QString KRMasterMenuItem::titleKey(unsigned type) {
    const TypeInfo* info = infoFor(type);
    return info ? QString::fromLatin1(info->titleKey) : QString();
}

QString KRMasterMenuItem::iconName(unsigned type) {
    const TypeInfo* info = infoFor(type);
    return info ? QString::fromLatin1(info->iconName) : QString();
}

// The default covers the header, alert rules, file logging and unknown types, so type 4 presets
// pane 0.
std::optional<int> KRMasterMenuItem::settingsPreset(unsigned type) {
    switch (type) {
    case TypeSensors:
        return 1;
    case TypeFan:
        return 2;
    case TypeCPU:
        return 3;
    case TypeSettings:
        return std::nullopt;
    default:
        return 0;
    }
}
