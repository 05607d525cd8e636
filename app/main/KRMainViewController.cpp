/*
 * Builds a splitter with the sidebar on the left and a stack of screens on the right.
 * completeConstruction has to follow the constructor, since it runs viewDidLoad, which makes the
 * widgets the other methods use. A choice in the sidebar comes back through the delegate call as
 * an index, which is turned into a menu type and then into a screen. Deep links arrive by local
 * notification: a fan link goes through the sidebar's selection too, while a permission link
 * starts a request guarded by permissionRequestOpen_.
 */
#include "app/main/KRMainViewController.h"

#include "app/main/AppDelegate.h"
#include "app/main/KRMasterMenuItem.h"
#include "app/main/KRMasterViewController.h"
#include "app/main/KRStoryboardExtension.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRNotificationUtils.h"

#include <QtWidgets/QMessageBox>

#include <cstdio>

// Fills only the functions left unset, so a caller can replace one and keep the other defaults;
// afterwards the three can be called without a check.
KRMainViewController::KRMainViewController(KRConstructionKey, Environment environment)
    : environment_(std::move(environment)) {
    if (!environment_.requestPermission) {
        environment_.requestPermission = [](KRPermissionHelper::Completion completion) {
            KRPermissionHelper::requestSMCPermissionWithCompletionHandler(std::move(completion));
        };
    }
    if (!environment_.showCriticalAlert) {
        environment_.showCriticalAlert = [](QWidget* parent, const QString& message,
                                            const QString& information) {
            QMessageBox alert(QMessageBox::Critical, QString(), message, QMessageBox::Ok, parent);
            alert.setInformativeText(information);
            alert.exec();
        };
    }
    if (!environment_.postGlobalNotification) {
        environment_.postGlobalNotification = [](const QString& name) {
            KRNotificationUtils::postGlobalNotification(name);
        };
    }
}

KRMainViewController::~KRMainViewController() = default;

// viewDidLoad is virtual, and a call from the constructor would not reach a derived class's
// override, so it runs here. The flag makes a second call do nothing instead of adding another
// sidebar and set of screens.
void KRMainViewController::completeConstruction(KRConstructionKey) {
    if (!constructed_) {
        constructed_ = true;
        viewDidLoad();
    }
}

QWidget* KRMainViewController::screen(const QString& storyboard, const QString& identifier) {
    std::unique_ptr<QWidget> controller =
        KRStoryboardExtension::Storyboard(storyboard).newControllerWithId(identifier);
    if (!controller) {
        // Not built into this application: an empty pane.
        controller = std::make_unique<QWidget>();
    }
    controller->setObjectName(identifier);
    // addWidget makes the stack the parent and so the owner, which is why the unique_ptr lets go;
    // the stack must exist before the first call.
    QWidget* made = controller.release();
    detailPane_->addWidget(made);
    return made;
}

void KRMainViewController::viewDidLoad() {
    setChildrenCollapsible(false);
    setHandleWidth(0);
    masterViewController_ =
        KRTwoPhase::makeChild<KRMasterViewController>(this, environment_.fanViewModel);
    // Set before selectAtIndex below, whose report to the delegate brings up the first screen. The
    // sidebar holds the delegate weakly and does not own this controller.
    masterViewController_->setDelegate(delegateHandle_.as<KRMasterViewDelegate>(this));
    addWidget(masterViewController_);
    detailPane_ = new QStackedWidget(this);
    addWidget(detailPane_);
    // Stretch factors go by position, so both widgets must be in the splitter by now: the sidebar
    // at 0 gets no share of extra width, the pane at 1 takes it.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);

    overviewViewController_ =
        screen(KRStoryboardExtension::kDashboard, QStringLiteral("overviewViewController"));
    cpuViewController_ = screen(KRStoryboardExtension::kCPU, QStringLiteral("cpuViewController"));
    notificationsViewController_ =
        screen(KRStoryboardExtension::kNotification, QStringLiteral("notificationsViewController"));
    logViewController_ =
        screen(KRStoryboardExtension::kLog, QStringLiteral("fileLoggingViewController"));
    settingsViewController_ =
        screen(KRStoryboardExtension::kSettings, QStringLiteral("settingsViewController"));
    detailViewController_ =
        screen(KRStoryboardExtension::kSensors, QStringLiteral("detailViewController"));
    fanDetailViewController_ =
        screen(KRStoryboardExtension::kFan, QStringLiteral("fanDetailViewController"));

    QPointer<KRMainViewController> self(this);
    deepLinkObserver_ = KRLocalNotificationCenter::defaultCenter().addObserver(
        AppDelegate::kApplicationDidReceiveDeepLinkNotification,
        [self](const QString&, const QVariantMap& userInfo) {
            if (self) {
                self->handleDeepLink(userInfo.value(AppDelegate::kDeepLinkObjectKey).toString());
            }
        });
    // Index 0 is the machine header, so 1 is the first item with a screen of its own. This comes
    // last because the delegate call looks up the screens made above.
    masterViewController_->selectAtIndex(1, true);
}

QWidget* KRMainViewController::shownViewController() const {
    return detailPane_ ? detailPane_->currentWidget() : nullptr;
}

// The header type and unknown types fall to the overview. The result is null once the screen's
// widget is destroyed, which the caller checks.
QWidget* KRMainViewController::screenForType(unsigned type) const {
    switch (type) {
    case KRMasterMenuItem::TypeSensors:
        return detailViewController_;
    case KRMasterMenuItem::TypeFan:
        return fanDetailViewController_;
    case KRMasterMenuItem::TypeCPU:
        return cpuViewController_;
    case KRMasterMenuItem::TypeNotifications:
        return notificationsViewController_;
    case KRMasterMenuItem::TypeLog:
        return logViewController_;
    case KRMasterMenuItem::TypeSettings:
        return settingsViewController_;
    default:
        return overviewViewController_;
    }
}

void KRMainViewController::masterViewControllerDidSelectMenuItemAtIndex(qsizetype index) {
    updateChildViewControllerAtIndex(index);
}

void KRMainViewController::updateChildViewControllerAtIndex(qsizetype index) {
    const auto& items = masterViewController_->menuItems();
    if (index < 0 || index >= items.size()) {
        return;
    }
    const unsigned type = items.at(index).type();
    // The settings screen declares the pane to open as its preferredTabIndex property.
    if (const auto preset = KRMasterMenuItem::settingsPreset(type);
        preset && settingsViewController_) {
        // When a type has no preset the property keeps its value: after an item with preset 2,
        // choosing the settings item shows that screen with 2 still set.
        settingsViewController_->setProperty(kPreferredTabIndexProperty, *preset);
    }
    QWidget* controller = screenForType(type);
    if (!controller) {
        return;
    }
    if (controller == detailPane_->currentWidget()) {
        // Chosen again, the screen appears anew: it refreshes and reports its view.
        controller->hide();
        controller->show();
        return;
    }
    detailPane_->setCurrentWidget(controller);
}

// The path is split at its slashes: "/fan_rule/1" gives "", "fan_rule" and "1", hence mode 1.
// "/fan_rule" gives two parts and "/fan_rule/1/" four, so both yield none, as do "/fan_rule/12" by
// its length and "/fan_rule/3" by the range.
std::optional<unsigned> KRMainViewController::fanRuleMode(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() != 3 || !parts.at(0).isEmpty() ||
        QLatin1Char('/') + parts.at(1) != kFanRulePath || parts.at(2).size() != 1) {
        return std::nullopt;
    }
    const QChar digit = parts.at(2).at(0);
    if (digit < QLatin1Char('0') || digit > QLatin1Char('2')) {
        return std::nullopt;
    }
    return static_cast<unsigned>(digit.unicode() - '0');
}

void KRMainViewController::handleDeepLink(const QString& path) {
    if (path.startsWith(kFanRulePath)) {
        if (!fanRuleMode(path)) {
            std::fprintf(stderr, "Kelvara: the fan link %s names no fan control mode\n",
                         qPrintable(path));
            return;
        }
        masterViewController_->selectAtMenuType(KRMasterMenuItem::TypeFan);
        // The fan screen opens its rules editor in the link's mode.
        if (fanDetailViewController_ &&
            fanDetailViewController_->metaObject()->indexOfMethod("handleDeepLink(QString)") >= 0) {
            // The meta-object check passes over a screen without this method, such as the empty
            // QWidget that screen() falls back to. The direct call finishes before this function
            // returns.
            QMetaObject::invokeMethod(fanDetailViewController_, "handleDeepLink",
                                      Qt::DirectConnection, Q_ARG(QString, path));
        }
        return;
    }
    if (path == kRequestPrivilegePermissionPath) {
        // Any process on the session bus can send the link: while a request or its alert is
        // open, further links join it instead of stacking requests and alerts.
        if (permissionRequestOpen_) {
            return;
        }
        // Set before the request starts: were it set afterwards, a completion that ran at once
        // would clear it too early and leave it set for good.
        permissionRequestOpen_ = true;
        QPointer<KRMainViewController> self(this);
        environment_.requestPermission([self](bool granted, const std::optional<KRError>&) {
            if (!self) {
                return;
            }
            if (granted) {
                self->permissionRequestOpen_ = false;
                // The menu-bar application opens its sensor panel again.
                self->environment_.postGlobalNotification(
                    kSensorMenuBarControllerShouldOpenPopupNotification);
                return;
            }
            // A copy: the window may go while its alert is open.
            const auto showCriticalAlert = self->environment_.showCriticalAlert;
            showCriticalAlert(
                self->window(),
                KRLocalized::string(QStringLiteral("authorization-failed-alert-title")),
                KRLocalized::string(
                    QStringLiteral("fan-control-authorization-failed-alert-message")));
            // The alert may have run its own event loop, in which the controller can be destroyed,
            // so self is tested again. Until the flag falls here, further permission links are
            // dropped.
            if (self) {
                self->permissionRequestOpen_ = false;
            }
        });
    }
}
