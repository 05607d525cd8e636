#pragma once

#include "platform/ui/KRTwoPhase.h"

#include <QtWidgets/QWidget>

#include <memory>

class KRNotificationBlockObserver;

// The base of every screen: the controller is its own view. Made with KRTwoPhase::make<T>() (or
// a storyboard builder), which runs viewDidLoad() once construction is complete. From then on a
// change of the interface language runs localizeUI() and then updateUI(), and a change of the
// theme runs updateUI(). The base's viewDidLoad() only registers for the two; each screen calls
// its own setupUI(), localizeUI() and updateUI() from its viewDidLoad(), after the base's.
// viewWillAppear() runs each time the controller is shown (not when its window only comes back
// from being minimised or covered).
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
    void showEvent(QShowEvent* event) override;
    virtual void handleLanguageDidChangeNotification();
    virtual void handleThemeDidChangeNotification();

private:
    std::shared_ptr<KRNotificationBlockObserver> languageObserver_;
    std::shared_ptr<KRNotificationBlockObserver> themeObserver_;
    bool constructed_ = false;
};
