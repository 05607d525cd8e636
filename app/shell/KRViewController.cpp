/*
 * Gives a screen its life cycle: completeConstruction() calls viewDidLoad() once, which subscribes
 * to language and theme changes, and showing the widget calls viewWillAppear(). The notifications
 * reach virtual handlers, so a subclass can change the response.
 */
#include "app/shell/KRViewController.h"

#include "core/data/KRSettingsDataStore.h"
#include "core/data/KRThemeManager.h"
#include "platform/ui/KRNotificationBlockObserver.h"

#include <QtCore/QPointer>
#include <QtGui/QShowEvent>

KRViewController::KRViewController(KRConstructionKey) {}

KRViewController::~KRViewController() = default;

// viewDidLoad() is virtual, and a call from the constructor would miss the subclass's override.
void KRViewController::completeConstruction(KRConstructionKey) {
    if (!constructed_) {
        constructed_ = true;
        viewDidLoad();
    }
}

void KRViewController::viewDidLoad() {
    // Both callbacks share this guarded pointer, which is null once the controller is destroyed.
    QPointer<KRViewController> self(this);
    languageObserver_ = KRNotificationBlockObserver::observe(
        KRSettingsDataStore::kLanguageDidChangeNotification, [self](const QVariantMap&) {
            if (self) {
                self->handleLanguageDidChangeNotification();
            }
        });
    themeObserver_ = KRNotificationBlockObserver::observe(
        QString::fromLatin1(KRThemeManager::themeDidChangeNotification),
        [self](const QVariantMap&) {
            if (self) {
                self->handleThemeDidChangeNotification();
            }
        });
}

void KRViewController::handleLanguageDidChangeNotification() {
    // Texts change first, so updateUI() works on an interface already in the new language.
    localizeUI();
    updateUI();
}

void KRViewController::handleThemeDidChangeNotification() {
    updateUI();
}

void KRViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, not from the controller being shown.
    if (!event->spontaneous()) {
        viewWillAppear();
    }
}
