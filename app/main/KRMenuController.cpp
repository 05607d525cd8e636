/*
 * Builds the application menu and keeps its language submenu in step with the settings store.
 * setupApplicationMenu adds that submenu empty and updateUI fills it, so a call to updateUI has to
 * follow; the language notification leads to further ones. A language item carries its index in
 * the store's list, by which a click finds the language to store. The confirmation and the
 * uninstall itself are replaceable functions in the environment.
 */
#include "app/main/KRMenuController.h"

#include "app/main/KRFlowManager.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/foundation/KRLocale.h"
#include "platform/ui/KRNotificationBlockObserver.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

KRMenuController::KRMenuController(Environment environment) : environment_(std::move(environment)) {
    if (!environment_.confirmUninstall) {
        environment_.confirmUninstall = [](QWidget* parent) {
            QMessageBox alert(parent);
            alert.setIcon(QMessageBox::Critical);
            alert.setWindowTitle(kUninstallMessage);
            alert.setText(kUninstallMessage);
            alert.setInformativeText(kUninstallInformativeText);
            QPushButton* cancel =
                alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
            QPushButton* uninstall =
                alert.addButton(QStringLiteral("&Uninstall"), QMessageBox::DestructiveRole);
            // Return and Escape keep Kelvara; only a deliberate choice removes it.
            alert.setDefaultButton(cancel);
            alert.setEscapeButton(cancel);
            alert.exec();
            // With custom buttons the value exec() returns is not a standard button code, so the
            // clicked button is compared by pointer.
            return alert.clickedButton() == uninstall;
        };
    }
    if (!environment_.uninstall) {
        environment_.uninstall = [] { KRFlowManager::shared().uninstall(); };
    }
    QPointer<KRMenuController> self(this);
    languageObserver_ = KRNotificationBlockObserver::observe(
        KRSettingsDataStore::kLanguageDidChangeNotification, [self](const QVariantMap&) {
            if (self) {
                self->languageDidChangeNotification();
            }
        });
}

KRMenuController::~KRMenuController() = default;

// Looked up at each use; the shared data manager is asked only when the environment holds no
// store.
std::shared_ptr<KRSettingsDataStore> KRMenuController::settings() const {
    return environment_.settingsDataStore ? environment_.settingsDataStore
                                          : KRDataManager::shared().settingsDataStore();
}

QString KRMenuController::languageMenuTitle() {
    return KRLocalized::string(QStringLiteral("settings-screen-language-field"));
}

void KRMenuController::setupApplicationMenu(QMenuBar& menuBar) {
    QMenu* application = menuBar.addMenu(QStringLiteral("&Kelvara"));
    setLanguageMenu(application->addMenu(languageMenuTitle()));
    application->addSeparator();
    connect(application->addAction(QStringLiteral("&Uninstall Kelvara…")), &QAction::triggered,
            this, &KRMenuController::uninstallItemTapped);
    application->addSeparator();
    QAction* quit = application->addAction(QStringLiteral("&Quit Kelvara"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    // Quitting goes by closing the windows, so a window gets its close event and can refuse.
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
}

void KRMenuController::updateUI() {
    // Null before setLanguageMenu, and again once the menu has been destroyed along with its menu
    // bar.
    if (!languageMenu_) {
        return;
    }
    languageMenu_->setTitle(languageMenuTitle());
    languageMenu_->clear();
    const auto store = settings();
    const QStringList& languages = store->allLanguages();
    const QString current = store->currentLanguage();
    for (qsizetype index = 0; index < languages.size(); ++index) {
        const QString name = KRLocale::englishDisplayName(languages.at(index));
        if (name.isEmpty()) {
            continue;
        }
        QAction* item = languageMenu_->addAction(name);
        // This is the index in the store's list, not the row in the menu, because languages
        // without a name are skipped: of three with the second skipped, the items carry 0 and 2.
        item->setData(QVariant::fromValue(index));
        item->setCheckable(true);
        item->setChecked(languages.at(index) == current);
        connect(item, &QAction::triggered, this, [this, item] { languageSubMenuItemTapped(item); });
    }
}

void KRMenuController::languageDidChangeNotification() {
    updateUI();
}

void KRMenuController::languageSubMenuItemTapped(QAction* sender) {
    const auto store = settings();
    // Without a sender the tag is -1, so nothing is stored and only the checks are refreshed.
    const qsizetype tag = sender ? sender->data().toLongLong() : -1;
    if (tag >= 0 && tag < store->allLanguages().size()) {
        store->setCurrentLanguage(store->allLanguages().at(tag));
    }
    // A click toggles its item: the checks show the stored choice again. The items stay, since
    // the clicked one is still telling of its click.
    const QString current = store->currentLanguage();
    for (QAction* item : languageMenu_ ? languageMenu_->actions() : QList<QAction*>()) {
        const qsizetype index = item->data().toLongLong();
        // Clicking the language already chosen makes Qt untick it; its entry still equals current,
        // so it is ticked again here, while items for other languages are unticked.
        item->setChecked(index >= 0 && index < store->allLanguages().size() &&
                         store->allLanguages().at(index) == current);
    }
}

// activeWindow() is null when no window of the application has the focus; the default dialog then
// opens without a parent.
void KRMenuController::uninstallItemTapped() {
    if (environment_.confirmUninstall(QApplication::activeWindow())) {
        environment_.uninstall();
    }
}
