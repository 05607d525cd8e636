/*
 * Runs a screen's life: loading once, following language and theme, and putting off sample drawing
 * while nobody can see it. A sample refused by drawsSampleNow() leaves a flag and a filter on the
 * window. The next show or expose event reaches catchUp(), which draws once however many samples
 * were missed.
 */
#include "app/shell/KRViewController.h"

#include "core/data/KRSettingsDataStore.h"
#include "core/data/KRThemeManager.h"
#include "platform/ui/KRNotificationBlockObserver.h"

#include <QtCore/QPointer>
#include <QtGui/QShowEvent>

KRViewController::KRViewController(KRConstructionKey) {}

KRViewController::~KRViewController() = default;

void KRViewController::completeConstruction(KRConstructionKey) {
    if (!constructed_) {
        // Set before the call, so a nested completion cannot load the screen twice.
        constructed_ = true;
        viewDidLoad();
    }
}

void KRViewController::viewDidLoad() {
    // Guards the callbacks: the pointer turns null when the controller is destroyed.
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
    // Texts are renewed first, so that updateUI() works on the new language.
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
    catchUp();
}

bool KRViewController::isOnScreen() const {
    const QWidget* top = window();
    if (!isVisible() || top->isMinimized()) {
        return false;
    }
    // A window painted off the screen on purpose (for a picture of it) counts as shown.
    const QWindow* handle = top->windowHandle();
    return top->testAttribute(Qt::WA_DontShowOnScreen) || (handle && handle->isExposed());
}

bool KRViewController::drawsSampleNow() {
    if (isOnScreen()) {
        return true;
    }
    behind_ = true;
    QWindow* handle = window()->windowHandle();
    // The controller may have moved to another window since the last sample, so the filter moves
    // along. The guarded pointer is null if the old window is gone.
    if (handle != watchedWindow_) {
        if (watchedWindow_) {
            watchedWindow_->removeEventFilter(this);
        }
        watchedWindow_ = handle;
        if (handle) {
            handle->installEventFilter(this);
        }
    }
    return false;
}

bool KRViewController::eventFilter(QObject* watched, QEvent* event) {
    // The window knows it is exposed before it hears of it, and repaints after.
    if (watched == watchedWindow_ && event->type() == QEvent::Expose && isOnScreen()) {
        catchUp();
    }
    return QWidget::eventFilter(watched, event);
}

void KRViewController::catchUp() {
    if (behind_) {
        // Cleared first, so falling behind again during the update is not lost.
        behind_ = false;
        updateSampleUI();
    }
}
