/*
 * Makes a hotkey item from a loosely typed dictionary, reading each entry on its own so that one
 * bad entry leaves the others usable.
 */
#include "core/data/KRHotkeyItem.h"

#include <algorithm>

namespace {

QString stringEntry(const QVariantMap& dictionary, const char* name) {
    const QVariant value = dictionary.value(QString::fromLatin1(name));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

KRHotkeyItem::KRHotkeyItem(const QString& key, quint32 categoryType, const QString& title)
    : key_(key), categoryType_(categoryType), title_(title) {}

KRHotkeyItem KRHotkeyItem::itemFromDictionary(const QVariantMap& dictionary) {
    const QVariant value = dictionary.value(QStringLiteral("categoryType"));
    // The double is clamped because casting one beyond the 64-bit range is undefined; 2.9 becomes
    // 2, where toLongLong() would round it to 3.
    bool ok = false;
    // A fractional number is cut, not rounded, as an integer reading of a number does.
    const qint64 category = value.typeId() == QMetaType::Double
                                ? static_cast<qint64>(std::clamp(value.toDouble(&ok), -1e18, 1e18))
                                : value.toLongLong(&ok);
    // The narrowing keeps the low 32 bits, so -1 becomes 4294967295.
    return KRHotkeyItem(stringEntry(dictionary, "key"), ok ? static_cast<quint32>(category) : 0,
                        stringEntry(dictionary, "title"));
}
