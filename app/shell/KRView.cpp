/*
 * Carries out the second phase of a view's construction: the content comes from the nib, then the
 * interface is set up and localized, and last the view starts listening for language changes.
 */
#include "app/shell/KRView.h"

#include "core/data/KRSettingsDataStore.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRNotificationBlockObserver.h"

KRView::KRView(KRConstructionKey) {}

KRView::~KRView() = default;

void KRView::completeConstruction(KRConstructionKey) {
    if (!constructed_) {
        // Set before the work starts, so a repeated or nested call does nothing.
        constructed_ = true;
        initialize();
    }
}

void KRView::initialize() {
    // metaObject() is virtual and names the subclass only once its constructor has been entered,
    // which is why this cannot run in the base constructor.
    const QString className = QString::fromLatin1(metaObject()->className());
    if (QWidget* root = KRNibRegistry::shared().loadNibForClass(className, *this)) {
        setContentView(root);
    }
    setupUI();
    localizeUI();
    // Becomes null when the view is destroyed, so a late notification is ignored.
    QPointer<KRView> self(this);
    languageObserver_ = KRNotificationBlockObserver::observe(
        KRSettingsDataStore::kLanguageDidChangeNotification, [self](const QVariantMap&) {
            if (self) {
                self->handleLanguageDidChangeNotification();
            }
        });
}

void KRView::setContentView(QWidget* contentView) {
    if (contentView_ == contentView) {
        return;
    }
    if (contentView_) {
        // Deletion waits for the event loop, so code still running in the old content can finish.
        contentView_->deleteLater();
    }
    contentView_ = contentView;
    if (contentView) {
        KRNibRegistry::pin(contentView, *this);
    }
}

void KRView::handleLanguageDidChangeNotification() {
    localizeUI();
}

void KRView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutUI();
}
