#pragma once

#include "app/main/KRMasterViewController.h"
#include "app/main/KRMasterViewDelegate.h"
#include "core/sensing/KRPermissionHelper.h"
#include "platform/ui/KRDelegateHandle.h"
#include "platform/ui/KRLocalNotificationCenter.h"
#include "platform/ui/KRTwoPhase.h"

#include <QtCore/QPointer>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>

#include <functional>
#include <optional>

class KRFanViewModel;

// The main window's content: the sidebar on the left, the chosen screen on the right. Every
// screen is made once, from its storyboard, and keeps its state between visits; a screen that
// is not built into the application leaves its pane empty. Routes the deep links the
// application receives. Main thread only.
class KRMainViewController : public QSplitter, public KRMasterViewDelegate {
    Q_OBJECT
public:
    static inline const QString kSensorMenuBarControllerShouldOpenPopupNotification =
        QStringLiteral("KRSensorMenuBarControllerShouldOpenPopupNotification");
    static inline const QString kFanRulePath = QStringLiteral("/fan_rule");
    static inline const QString kRequestPrivilegePermissionPath =
        QStringLiteral("/request_privilege_permission");
    // The settings screen's pane to show next, set before it is shown.
    static constexpr const char* kPreferredTabIndexProperty = "preferredTabIndex";

    struct Environment {
        // The SMC tool permission request when unset.
        std::function<void(KRPermissionHelper::Completion completion)> requestPermission;
        // A modal critical alert when unset.
        std::function<void(QWidget* parent, const QString& message, const QString& information)>
            showCriticalAlert;
        // The distributed poster when unset.
        std::function<void(const QString& name)> postGlobalNotification;
        // The sidebar's fan view model; the store's own when null.
        std::shared_ptr<KRFanViewModel> fanViewModel;
    };

    explicit KRMainViewController(KRConstructionKey key, Environment environment = {});
    ~KRMainViewController() override;
    void completeConstruction(KRConstructionKey key);

    KRMasterViewController* masterViewController() const { return masterViewController_; }
    QWidget* overviewViewController() const { return overviewViewController_; }
    QWidget* detailViewController() const { return detailViewController_; }
    QWidget* fanDetailViewController() const { return fanDetailViewController_; }
    QWidget* cpuViewController() const { return cpuViewController_; }
    QWidget* notificationsViewController() const { return notificationsViewController_; }
    QWidget* logViewController() const { return logViewController_; }
    QWidget* settingsViewController() const { return settingsViewController_; }
    // The screen on the right.
    QWidget* shownViewController() const;

    void masterViewControllerDidSelectMenuItemAtIndex(qsizetype index) override;
    // Shows the screen of the sidebar item at the index, presetting the settings screen's pane.
    void updateChildViewControllerAtIndex(qsizetype index);
    void handleDeepLink(const QString& path);

    // The fan control mode a fan-rule link names: "/fan_rule/<0, 1 or 2>"; none otherwise.
    static std::optional<unsigned> fanRuleMode(const QString& path);

protected:
    virtual void viewDidLoad();

private:
    QWidget* screen(const QString& storyboard, const QString& identifier);
    QWidget* screenForType(unsigned type) const;

    Environment environment_;
    QPointer<KRMasterViewController> masterViewController_;
    QPointer<QStackedWidget> detailPane_;
    QPointer<QWidget> overviewViewController_;
    QPointer<QWidget> detailViewController_;
    QPointer<QWidget> fanDetailViewController_;
    QPointer<QWidget> cpuViewController_;
    QPointer<QWidget> notificationsViewController_;
    QPointer<QWidget> logViewController_;
    QPointer<QWidget> settingsViewController_;
    KRLocalNotificationCenter::Token deepLinkObserver_;
    KRDelegateHandle delegateHandle_;
    bool constructed_ = false;
    // From the permission link until its request, and its alert when refused, are over.
    bool permissionRequestOpen_ = false;
};
