#pragma once

#include "platform/ui/KRTwoPhase.h"

#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <memory>

class KRNotificationBlockObserver;

// The base of every screen: the controller is its own view. Made with KRTwoPhase::make<T>() (or
// a storyboard builder), which runs viewDidLoad() once construction is complete. From then on a
// change of the interface language runs localizeUI() and then updateUI(), and a change of the
// theme runs updateUI(). The base's viewDidLoad() only registers for the two; each screen calls
// its own setupUI(), localizeUI() and updateUI() from its viewDidLoad(), after the base's.
// viewWillAppear() runs each time the controller is shown (not when its window only comes back
// from being minimised or covered). A screen draws what a sample brings only while it shows:
// asked through drawsSampleNow(), a screen that does not show leaves the sample and catches up
// with updateSampleUI() once it shows again, before it is painted.
class KRViewController : public QWidget {
    Q_OBJECT
public:
    explicit KRViewController(KRConstructionKey key);
    ~KRViewController() override;

    void completeConstruction(KRConstructionKey key);

    virtual void setupUI() {}
    virtual void localizeUI() {}
    virtual void updateUI() {}

protected:
    virtual void viewDidLoad();
    virtual void viewWillAppear() {}
    // What the samples change on the screen, for a screen that catches up; all of it unless the
    // screen says otherwise.
    virtual void updateSampleUI() { updateUI(); }
    // Whether the screen shows now: shown, in a window that is on the screen (neither hidden,
    // minimised nor unmapped) or painted off the screen on purpose.
    bool isOnScreen() const;
    // Whether to draw a sample now; while the screen does not show, no, and it catches up once
    // it shows again.
    bool drawsSampleNow();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    virtual void handleLanguageDidChangeNotification();
    virtual void handleThemeDidChangeNotification();

private:
    std::shared_ptr<KRNotificationBlockObserver> languageObserver_;
    void catchUp();

    std::shared_ptr<KRNotificationBlockObserver> themeObserver_;
    // The window whose return to the screen a screen behind with samples waits for.
    QPointer<QWindow> watchedWindow_;
    bool constructed_ = false;
    bool behind_ = false;
};
