/*
 * Fills a pop-up with the localised repeat modes and writes the user's choice to the rule. Entries
 * and modes share one numbering, so no table translates between them. A choice changes the rule
 * first and then goes to the delegate.
 */
#include "app/main/KRNotiRepeatCellView.h"

#include "core/data/KRLocalized.h"
#include "core/data/KRNotification.h"
#include "platform/ui/KRNibRegistry.h"

const bool KRNotiRepeatCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRNotiRepeatCellView>(
        QStringLiteral("KRNotiRepeatCellView"), &KRNotiRepeatCellView::loadNib);

KRNotiRepeatCellView::KRNotiRepeatCellView(KRConstructionKey key) : KRNotiCellView(key) {}

QWidget* KRNotiRepeatCellView::loadNib(KRNotiRepeatCellView& owner) {
    owner.popUpButton_ = new QComboBox;
    connect(owner.popUpButton_, &QComboBox::activated, &owner,
            &KRNotiRepeatCellView::popUpButtonTapped);
    return controlRow(owner.popUpButton_, Qt::AlignLeft, true);
}

// The position of a key is the mode number set on the rule: entry 3 is the one for every minute.
// Moving a key or inserting one before others would give existing rules a different label.
const QStringList& KRNotiRepeatCellView::repeatModeKeys() {
    static const QStringList keys = {QStringLiteral("notification-repeat-mode-no-repeat"),
                                     QStringLiteral("notification-repeat-mode-every-10secs"),
                                     QStringLiteral("notification-repeat-mode-every-30secs"),
                                     QStringLiteral("notification-repeat-mode-every-1min"),
                                     QStringLiteral("notification-repeat-mode-every-2mins"),
                                     QStringLiteral("notification-repeat-mode-every-5mins")};
    return keys;
}

void KRNotiRepeatCellView::updateUI() {
    // The cell is updated many times over its life; without this the six entries would be added
    // again each time.
    popUpButton_->clear();
    for (const QString& key : repeatModeKeys()) {
        popUpButton_->addItem(KRLocalized::string(key));
    }
    popUpButton_->setCurrentIndex(notification() ? static_cast<int>(notification()->repeatMode())
                                                 : 0);
}

void KRNotiRepeatCellView::popUpButtonTapped(int index) {
    if (notification()) {
        notification()->setRepeatMode(static_cast<unsigned>(index));
        // Forgets the last firing, so the new interval is not measured from one that happened
        // under the old mode.
        notification()->setLastTimeFired(QDateTime());
    }
    if (const auto listener = delegate()) {
        listener->notiRepeatCellViewDidChangeRepeatMode(this, index);
    }
}
