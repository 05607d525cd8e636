#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// One global hotkey: the defaults key its shortcut is stored under (which is also the action's
// identity), the group of the settings pane that lists it, and the localisation key of its label.
class KRHotkeyItem {
public:
    KRHotkeyItem() = default;
    KRHotkeyItem(const QString& key, quint32 categoryType, const QString& title);

    // {"key": string, "categoryType": number, "title": string}; a missing or mistyped entry
    // gives a null string or 0, and an item is always made.
    static KRHotkeyItem itemFromDictionary(const QVariantMap& dictionary);

    const QString& key() const { return key_; }
    void setKey(const QString& key) { key_ = key; }
    quint32 categoryType() const { return categoryType_; }
    void setCategoryType(quint32 categoryType) { categoryType_ = categoryType; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    bool operator==(const KRHotkeyItem&) const = default;

private:
    QString key_;
    quint32 categoryType_ = 0;
    QString title_;
};
