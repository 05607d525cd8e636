#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>

class QDBusMessage;

// The desktop's light or dark preference: "color-scheme" of the namespace
// "org.freedesktop.appearance", read through the desktop portal's Settings interface and kept
// current from its SettingChanged signal. Without a portal (or a session bus) there is no
// preference.
class KRAppearanceSetting : public QObject {
    Q_OBJECT
public:
    enum ColorScheme : unsigned { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
    static constexpr const char* appearanceNamespace = "org.freedesktop.appearance";
    static constexpr const char* colorSchemeKey = "color-scheme";

    // Made on first use (from any thread); it lives on the main thread, where the change signal
    // is delivered.
    static KRAppearanceSetting& shared();

    // The last value read or announced; safe from any thread.
    ColorScheme colorScheme() const { return scheme_.load(); }
    // Reads the value from the portal again (a blocking call with a short time limit).
    void reload();

    // A portal value as a scheme: unknown values and types count as no preference.
    static ColorScheme schemeFromValue(const QVariant& value);

signals:
    // On the main thread, after each announced change of the colour scheme.
    void colorSchemeChanged();

private slots:
    // SettingChanged(s namespace, s key, v value).
    void settingChanged(const QDBusMessage& message);

private:
    KRAppearanceSetting();

    std::atomic<ColorScheme> scheme_{NoPreference};
};
