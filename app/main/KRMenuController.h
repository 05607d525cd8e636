#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <functional>
#include <memory>

class KRNotificationBlockObserver;
class KRSettingsDataStore;

// The application menu: the interface languages (always by their English names, the chosen
// one checked, under a title in the chosen language) and the uninstall item. Main thread only.
class KRMenuController : public QObject {
    Q_OBJECT
public:
    static inline const QString kUninstallMessage = QStringLiteral("Uninstall Kelvara");
    static inline const QString kUninstallInformativeText =
        QStringLiteral("Uninstall the Kelvara app from your Mac");

    struct Environment {
        // The data manager's settings store when null.
        std::shared_ptr<KRSettingsDataStore> settingsDataStore;
        // Asks the user; true for "Uninstall". A modal critical alert when unset.
        std::function<bool(QWidget* parent)> confirmUninstall;
        // The flow manager's uninstall when unset.
        std::function<void()> uninstall;
    };

    explicit KRMenuController(Environment environment = {});
    ~KRMenuController() override;

    QMenu* languageMenu() const { return languageMenu_; }
    void setLanguageMenu(QMenu* menu) { languageMenu_ = menu; }

    // Puts the application menu into the window's menu bar: the language submenu, the uninstall
    // item and the quit item.
    void setupApplicationMenu(QMenuBar& menuBar);

    // Rebuilds the language submenu and retitles it.
    void updateUI();
    void languageDidChangeNotification();
    void languageSubMenuItemTapped(QAction* sender);
    void uninstallItemTapped();

private:
    std::shared_ptr<KRSettingsDataStore> settings() const;
    static QString languageMenuTitle();

    Environment environment_;
    QPointer<QMenu> languageMenu_;
    std::shared_ptr<KRNotificationBlockObserver> languageObserver_;
};
