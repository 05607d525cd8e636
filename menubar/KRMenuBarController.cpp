/*
 * Keeps a status item, its row of views and its popover in step with a view model. setupUI creates
 * the row and popover, which last as long as the controller, while reloadData creates or drops the
 * status item as the model changes. Clicks and notifications all end in the same toggle or close
 * methods. A refresh goes through updateUI, where the subclass writes texts into the views' menu
 * items before the width and tooltip are derived from them. The other methods use the row and
 * popover unchecked, so setupUI must run first.
 */
#include "menubar/KRMenuBarController.h"

#include "app/shell/KRDropdownAppView.h"
#include "app/shell/KRMenuItemTextView.h"
#include "app/shell/KRMenuItemViewBuilder.h"
#include "app/shell/KRMenuViewModel.h"
#include "app/shell/KRStackView.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRNotificationBlockObserver.h"
#include "platform/ui/KRPopover.h"
#include "platform/ui/KRStatusBar.h"
#include "platform/ui/KRStatusItem.h"

#include <QtCore/QStringList>

KRMenuBarController::KRMenuBarController(KRStatusBar* statusBar, QString storyboardName)
    : statusBar_(statusBar ? statusBar : &KRStatusBar::systemStatusBar()),
      storyboardName_(std::move(storyboardName)) {}

KRMenuBarController::~KRMenuBarController() {
    // The item is gone already if the last reload found the menu disabled or empty.
    if (statusItem_) {
        statusBar_->removeStatusItem(statusItem_);
    }
}

void KRMenuBarController::setupUI() {
    stackView_ = std::make_unique<KRStackView>(Qt::Horizontal);
    stackView_->stackLayout()->setSpacing(kItemSpacing);
    stackView_->stackLayout()->setAlignment(Qt::AlignVCenter);
    // The callbacks hold the controller weakly, so they neither keep it alive nor touch it after
    // its end. weak_from_this is empty until a shared_ptr owns the object, so this cannot run from
    // a constructor: the clicks would do nothing.
    const std::weak_ptr<KRMenuBarController> weak = weak_from_this();
    QObject::connect(stackView_.get(), &KRStackView::clicked, stackView_.get(), [weak] {
        if (const auto self = weak.lock()) {
            self->statusItemClicked();
        }
    });
    popover_ = std::make_unique<KRPopover>();
    popover_->setContentViewController(KRNibRegistry::shared().instantiateController(
        storyboardName_, kPopupViewControllerIdentifier));
}

void KRMenuBarController::reloadData() {
    const KRMenuViewModel& model = menuViewModel();
    const QList<KRMenuItem> items = model.activeItems();
    // Either condition alone takes the item out of the bar. The row keeps its old views meanwhile;
    // they are replaced when the item comes back.
    if (items.isEmpty() || !model.menuEnabled()) {
        if (statusItem_) {
            statusBar_->removeStatusItem(statusItem_);
            statusItem_.reset();
        }
        return;
    }
    // An item already in the bar is kept and only its content is rebuilt, so the click connection
    // is made once per item.
    if (!statusItem_) {
        statusItem_ = statusBar_->statusItemWithVariableLength();
        statusItem_->setView(stackView_.get());
        const std::weak_ptr<KRMenuBarController> weak = weak_from_this();
        QObject::connect(statusItem_.get(), &KRStatusItem::activated, stackView_.get(), [weak] {
            if (const auto self = weak.lock()) {
                self->statusItemClicked();
            }
        });
    }
    QBoxLayout* row = stackView_->stackLayout();
    // takeAt hands over only the layout item, so the widget must be deleted separately, and before
    // the layout item through which it is reached.
    while (QLayoutItem* arranged = row->takeAt(0)) {
        delete arranged->widget();
        delete arranged;
    }
    for (const KRMenuItem& item : items) {
        // An item for which the builder returns no view is skipped and leaves no gap in the row.
        if (auto view = KRMenuItemViewBuilder::viewWithMenuItem(item)) {
            KRMenuItemView* added = view.release();
            stackView_->addArrangedSubview(added);
            // Shown now rather than with the next turn of the event loop, so the item is never
            // drawn without its content.
            if (stackView_->isVisible()) {
                added->show();
            }
        }
    }
    fitToContent();
    updateUI();
}

void KRMenuBarController::updateUI() {
    // The order matters: the width and the tooltip are both read from what writeTexts has just put
    // into the views.
    writeTexts();
    fitToContent();
    updateToolTip();
}

void KRMenuBarController::closePopover() {
    popover_->performClose();
}

void KRMenuBarController::showPopover(QWidget* view) {
    if (!statusItem_) {
        return;
    }
    popover_->showRelativeToRect(view->rect(), view, KRPopover::Edge::MinY);
    // The texts are brought up to date on opening instead of waiting for the next sample.
    updateUI();
}

void KRMenuBarController::statusItemClicked() {
    if (popover_->isShown()) {
        closePopover();
    } else {
        showPopover(stackView_.get());
    }
}

// The open request toggles, so it closes a panel that is already shown; the close request only
// ever closes.
void KRMenuBarController::registerNotifications(const QString& shouldOpenPopupNotification) {
    const std::weak_ptr<KRMenuBarController> weak = weak_from_this();
    openObserver_ = KRNotificationBlockObserver::observe(shouldOpenPopupNotification,
                                                         [weak](const QVariantMap&) {
                                                             if (const auto self = weak.lock()) {
                                                                 self->statusItemClicked();
                                                             }
                                                         });
    closeObserver_ = KRLocalNotificationCenter::defaultCenter().addObserver(
        KRDropdownAppView::shouldClosePopupNotification,
        [weak](const QString&, const QVariantMap&) {
            if (const auto self = weak.lock()) {
                self->closePopover();
            }
        });
}

void KRMenuBarController::bindMenuViewModel() {
    const std::weak_ptr<KRMenuBarController> weak = weak_from_this();
    // The parameter is generic because one binding delivers a list and the other a flag. Its value
    // is ignored: reloadData reads both from the model again, so either change is judged against
    // the current state of the other.
    const auto reload = [weak](const auto&) {
        if (const auto self = weak.lock()) {
            self->reloadData();
        }
    };
    menuViewModel().activeItemsBinding().bind(reload);
    menuViewModel().menuEnabledBinding().bind(reload);
}

// Views of other kinds fail the cast and are left out. The pointers are valid only until the next
// reloadData, which deletes the views.
QList<KRMenuItemTextView*> KRMenuBarController::textViews() const {
    QList<KRMenuItemTextView*> views;
    const QBoxLayout* row = stackView_->stackLayout();
    for (int i = 0; i < row->count(); ++i) {
        if (auto* view = qobject_cast<KRMenuItemTextView*>(row->itemAt(i)->widget())) {
            views.append(view);
        }
    }
    return views;
}

void KRMenuBarController::setText(KRMenuItemTextView& view, const QString& text) {
    if (view.menuItem().value() == text) {
        return;
    }
    // The text is stored in the view's own menu item, where the next comparison and the tooltip
    // find it.
    view.menuItem().setValue(text);
    view.updateUI();
}

void KRMenuBarController::fitToContent() {
    // A value that grew wider widens the item rather than being clipped.
    QLayout* row = stackView_->stackLayout();
    // Invalidating drops the layout's cached size hint; otherwise the width could be that of the
    // previous texts.
    row->invalidate();
    row->activate();
    const int width = stackView_->sizeHint().width();
    if (width != stackView_->width()) {
        stackView_->resize(width, stackView_->height());
    }
}

// Joins labels and texts in row order, so a label "CPU" followed by a text "12%" gives "CPU 12%".
// Other item types and empty values are skipped, which avoids doubled spaces.
void KRMenuBarController::updateToolTip() {
    if (!statusItem_) {
        return;
    }
    QStringList texts;
    const QBoxLayout* row = stackView_->stackLayout();
    for (int i = 0; i < row->count(); ++i) {
        if (auto* view = qobject_cast<KRMenuItemView*>(row->itemAt(i)->widget())) {
            const KRMenuItem& item = view->menuItem();
            const bool shown =
                item.type() == KRMenuItemTypeLabel || item.type() == KRMenuItemTypeText;
            if (shown && !item.value().isEmpty()) {
                texts.append(item.value());
            }
        }
    }
    statusItem_->setToolTip(texts.join(QLatin1Char(' ')));
}
