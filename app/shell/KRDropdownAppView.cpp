#include "app/shell/KRDropdownAppView.h"

#include "core/data/KRAppLauncher.h"
#include "core/data/KRLocalized.h"
#include "platform/ui/KRLocalNotificationCenter.h"
#include "platform/ui/KRModalAlert.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>

namespace {

// Without an icon of the desktop's theme the button shows the short text.
QToolButton* appButton(QWidget* parent, const QString& iconName, const QString& shortText,
                       const QString& toolTip) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon::fromTheme(iconName));
    button->setText(shortText);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // fromTheme() gives a null icon for a name the theme lacks, so this test has to come after
    // setIcon().
    button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly
                                                       : Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(18, 18));
    return button;
}

} // namespace

// Registered during static initialisation, ahead of the first view made at run time.
const bool KRDropdownAppView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRDropdownAppView>(QStringLiteral("KRDropdownAppView"),
                                                           &KRDropdownAppView::loadNib);

KRDropdownAppView::KRDropdownAppView(KRConstructionKey key) : KRView(key) {}

QWidget* KRDropdownAppView::loadNib(KRDropdownAppView& owner) {
    using Utility = KRUtilityApplications::Utility;
    // Has no parent yet: it is returned to the loader, and the layout and buttons belong to it.
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    owner.myAppButton_ = appButton(root, QStringLiteral("kelvara"), QStringLiteral("Kelvara"),
                                   QStringLiteral("Kelvara"));
    owner.activityMonitorButton_ =
        appButton(root, QStringLiteral("utilities-system-monitor"), QStringLiteral("Monitor"),
                  KRUtilityApplications::displayName(Utility::ActivityMonitor));
    owner.terminalButton_ =
        appButton(root, QStringLiteral("utilities-terminal"), QStringLiteral("Terminal"),
                  KRUtilityApplications::displayName(Utility::Terminal));
    owner.systemInformationButton_ =
        appButton(root, QStringLiteral("dialog-information"), QStringLiteral("Info"),
                  KRUtilityApplications::displayName(Utility::SystemInformation));
    owner.quitButton_ = appButton(root, QStringLiteral("application-exit"), QStringLiteral("Quit"),
                                  QStringLiteral("Quit"));
    row->addWidget(owner.myAppButton_);
    row->addWidget(owner.activityMonitorButton_);
    row->addWidget(owner.terminalButton_);
    row->addWidget(owner.systemInformationButton_);
    // The stretch takes the spare width, which keeps the quit button at the far end, apart from
    // the launchers.
    row->addStretch(1);
    row->addWidget(owner.quitButton_);
    // With the owner as receiver, Qt drops these connections when the view is destroyed.
    connect(owner.myAppButton_, &QToolButton::clicked, &owner,
            &KRDropdownAppView::myAppButtonTapped);
    connect(owner.activityMonitorButton_, &QToolButton::clicked, &owner,
            &KRDropdownAppView::activityMonitorButtonTapped);
    connect(owner.terminalButton_, &QToolButton::clicked, &owner,
            &KRDropdownAppView::terminalButtonTapped);
    connect(owner.systemInformationButton_, &QToolButton::clicked, &owner,
            &KRDropdownAppView::systemInformationButtonTapped);
    connect(owner.quitButton_, &QToolButton::clicked, &owner, &KRDropdownAppView::quitButtonTapped);
    return root;
}

void KRDropdownAppView::myAppButtonTapped() {
    KRAppLauncher::loadMainApp();
    postClosePopup();
}

void KRDropdownAppView::activityMonitorButtonTapped() {
    openUtility(KRUtilityApplications::Utility::ActivityMonitor);
}

void KRDropdownAppView::terminalButtonTapped() {
    openUtility(KRUtilityApplications::Utility::Terminal);
}

void KRDropdownAppView::systemInformationButtonTapped() {
    openUtility(KRUtilityApplications::Utility::SystemInformation);
}

// Posts no request to close the popup, since the whole application ends; the call targets the
// application object, so it still arrives if this view is gone by then.
void KRDropdownAppView::quitButtonTapped() {
    // After the click has been handled.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

void KRDropdownAppView::openUtility(KRUtilityApplications::Utility utility) {
    const auto failure = KRUtilityApplications::launch(utility);
    postClosePopup();
    if (!failure) {
        return;
    }
    // The panel has closed; the alert stands on its own.
    const QString reason =
        failure->program.isEmpty()
            ? KRLocalized::format(
                  QStringLiteral("program-missing-alert-message"),
                  {KRUtilityApplications::programNames(utility).join(QStringLiteral(", "))})
            : KRLocalized::format(QStringLiteral("program-start-failed-alert-message"),
                                  {failure->program});
    KRModalAlert::run(nullptr, {KRModalAlert::Style::Warning,
                                KRLocalized::format(QStringLiteral("open-failed-alert-title"),
                                                    {KRUtilityApplications::displayName(utility)}),
                                reason});
}

// A notification lets the view ask without knowing which panel or popup holds it.
void KRDropdownAppView::postClosePopup() {
    KRLocalNotificationCenter::defaultCenter().postNotification(shouldClosePopupNotification);
}
