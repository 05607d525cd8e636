#pragma once

#include "app/shell/KRView.h"
#include "platform/ui/KRUtilityApplications.h"

#include <QtCore/QPointer>
#include <QtWidgets/QToolButton>

// The footer row of both drop-down panels: buttons that open the main application, the
// system monitor, a terminal and the system information, each then asking the status items to
// close their panel (a utility that is missing or does not start is said in an alert), and one
// that quits the menu-bar application (the helper keeps running).
class KRDropdownAppView : public KRView {
    Q_OBJECT
public:
    // Local, without userInfo; the status-item controllers close their panel on it.
    static inline const QString shouldClosePopupNotification =
        QStringLiteral("KRMenuBarControllerShouldClosePopupNotification");

    explicit KRDropdownAppView(KRConstructionKey key);

    QToolButton* myAppButton() const { return myAppButton_; }
    QToolButton* activityMonitorButton() const { return activityMonitorButton_; }
    QToolButton* terminalButton() const { return terminalButton_; }
    QToolButton* systemInformationButton() const { return systemInformationButton_; }
    QToolButton* quitButton() const { return quitButton_; }

private:
    static QWidget* loadNib(KRDropdownAppView& owner);
    void myAppButtonTapped();
    void activityMonitorButtonTapped();
    void terminalButtonTapped();
    void systemInformationButtonTapped();
    void quitButtonTapped();
    static void openUtility(KRUtilityApplications::Utility utility);
    static void postClosePopup();

    static const bool nibRegistered_;
    QPointer<QToolButton> myAppButton_;
    QPointer<QToolButton> activityMonitorButton_;
    QPointer<QToolButton> terminalButton_;
    QPointer<QToolButton> systemInformationButton_;
    QPointer<QToolButton> quitButton_;
};
