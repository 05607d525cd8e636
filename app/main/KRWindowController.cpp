/*
 * Sets up the main window in two steps: the constructor only stores the environment, and
 * completeConstruction builds the content from it, sizes the window and refreshes it.
 */
#include "app/main/KRWindowController.h"

#include "app/main/KRStoryboardExtension.h"
#include "platform/foundation/KRBundle.h"
#include "platform/ui/KRNibRegistry.h"

namespace {

const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRStoryboardExtension::kMain, KRWindowController::kStoryboardIdentifier,
    [] { return KRTwoPhase::make<KRWindowController>(); });

} // namespace

KRWindowController::KRWindowController(KRConstructionKey,
                                       KRMainViewController::Environment environment)
    : environment_(std::move(environment)) {}

KRWindowController::~KRWindowController() = default;

void KRWindowController::completeConstruction(KRConstructionKey) {
    // A second call must not replace the content view, so it returns at once.
    if (constructed_) {
        return;
    }
    constructed_ = true;
    // The content has to exist before windowDidLoad, since updateUI dereferences it.
    contentViewController_ = KRTwoPhase::makeChild<KRMainViewController>(this, environment_);
    setCentralWidget(contentViewController_);
    resize(kDefaultSize);
    setMinimumSize(kMinimumSize);
    windowDidLoad();
}

void KRWindowController::windowDidLoad() {
    updateUI();
}

void KRWindowController::updateUI() {
    const QString name =
        KRBundle::mainBundle().infoDictionary().value(QStringLiteral("CFBundleName")).toString();
    // A missing or empty bundle name falls back to the fixed title.
    setWindowTitle(name.isEmpty() ? QStringLiteral("Kelvara") : name);
    contentViewController_->setAutoFillBackground(true);
}

void KRWindowController::showWindow() {
    show();
    // Clears only the minimised flag, so a maximised window stays maximised when it comes back.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}
