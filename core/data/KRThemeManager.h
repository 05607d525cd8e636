#pragma once

#include <QtCore/QObject>

// The light/dark test and the relay of the desktop's appearance change to every process of the
// system: each process that created the manager reposts every change as the distributed
// "KRThemeDidChangeNotification", so an observer hears one change once per such process.
class KRThemeManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* themeDidChangeNotification = "KRThemeDidChangeNotification";
    // In the application's own defaults domain, "Dark" under this key
    // forces the dark appearance and any other text the light one; without the key the
    // desktop's preference decides.
    static constexpr const char* interfaceStyleKey = "AppleInterfaceStyle";

    // The process's one manager, created (and registered for the desktop's change) on first use.
    static KRThemeManager& shared();

    static bool isDarkMode();

    // Set by the menu-bar application at start; nothing reads it.
    bool isMenuApp() const { return isMenuApp_; }
    void setIsMenuApp(bool isMenuApp) { isMenuApp_ = isMenuApp; }

    // Posts "KRThemeDidChangeNotification" (with only the sender's app mode).
    void handleInterfaceThemeChangedNotification();

private:
    KRThemeManager();

    bool isMenuApp_ = false;
};
