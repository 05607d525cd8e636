#pragma once

#include "app/main/KRMainViewController.h"
#include "platform/ui/KRTwoPhase.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

// The main window, made from the "Main" storyboard as "windowController"; its content is the
// split view of the sidebar and the screens. The window is the controller's own.
class KRWindowController : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString kStoryboardIdentifier = QStringLiteral("windowController");
    static constexpr QSize kDefaultSize{1120, 720};
    static constexpr QSize kMinimumSize{960, 620};

    explicit KRWindowController(KRConstructionKey key,
                                KRMainViewController::Environment environment = {});
    ~KRWindowController() override;
    void completeConstruction(KRConstructionKey key);

    KRMainViewController* contentViewController() const { return contentViewController_; }

    void windowDidLoad();
    // The window's title and its content's background, in the current appearance.
    void updateUI();
    // Shows the window in front of the others.
    void showWindow();

private:
    KRMainViewController::Environment environment_;
    QPointer<KRMainViewController> contentViewController_;
    bool constructed_ = false;
};
