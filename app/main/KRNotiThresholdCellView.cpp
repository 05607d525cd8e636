/*
 * Shows a rule's threshold as text with its unit, swaps in the bare number while the user edits,
 * and parses the text back into the rule at the end. The text field reports focus gained through
 * its delegate call, and the end of editing arrives by two routes: the editingFinished signal and
 * a focus-out event caught by the event filter. Both routes may fire for one edit, so the editing_
 * flag lets only the first one store the value and tell the delegate.
 */
#include "app/main/KRNotiThresholdCellView.h"

#include "core/data/KRNotification.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/data/KRValueConverter.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtGui/QFocusEvent>

#include <algorithm>
#include <limits>

namespace {

constexpr qint32 kTemperatureCategory = 0;

// A rule without a threshold counts as 0, both in the resting text and when editing begins.
int thresholdOf(const KRNotification& notification) {
    return KRValueConverter::truncatedInt32(notification.threshold().value_or(0));
}

} // namespace

const bool KRNotiThresholdCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRNotiThresholdCellView>(
        QStringLiteral("KRNotiThresholdCellView"), &KRNotiThresholdCellView::loadNib);

KRNotiThresholdCellView::KRNotiThresholdCellView(KRConstructionKey key) : KRNotiCellView(key) {}

QWidget* KRNotiThresholdCellView::loadNib(KRNotiThresholdCellView& owner) {
    owner.thresholdTextField_ = new KRTextField;
    owner.thresholdTextField_->setCustomDelegate(
        owner.delegateHandle_.as<KRTextFieldDelegate>(&owner));
    owner.thresholdTextField_->installEventFilter(&owner);
    // Return stores the value first; clearFocus then sends a focus-out through the filter, whose
    // second call stops at the cleared editing_ flag.
    connect(owner.thresholdTextField_, &QLineEdit::editingFinished, &owner, [&owner] {
        owner.controlTextDidEndEditing();
        // Typing again begins a new edit, as after any other end of editing.
        owner.thresholdTextField_->clearFocus();
    });
    return controlRow(owner.thresholdTextField_, Qt::AlignLeft, true);
}

QString KRNotiThresholdCellView::unitForNotification(const KRNotification& notification) {
    const auto sensor = notification.sensor();
    return sensor ? KRSensorFormatter::unitStringFromSensor(*sensor)
                  : KRValueConverter::unitStringFromCategoryType(kTemperatureCategory, false);
}

void KRNotiThresholdCellView::updateUI() {
    if (!notification()) {
        thresholdTextField_->clear();
        return;
    }
    thresholdTextField_->setText(QStringLiteral("%1 %2")
                                     .arg(thresholdOf(*notification()))
                                     .arg(unitForNotification(*notification())));
}

// Parsing stops at the first character that is not a digit: "-12.7" gives -12, and "abc" or empty
// text gives 0.
int KRNotiThresholdCellView::thresholdFromText(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Past the range of a whole number it stays at its end.
    double value = 0;
    // Clamping at each digit keeps the final cast in range: "9999999999" stays at 2147483647, and
    // with a minus sign gives -2147483647.
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = std::min(value * 10 + (text.at(i).unicode() - u'0'),
                         double(std::numeric_limits<int>::max()));
    }
    return static_cast<int>(negative ? -value : value);
}

void KRNotiThresholdCellView::textFieldDidBecomeFirstResponder(KRTextField*) {
    if (editing_) {
        return;
    }
    editing_ = true;
    if (notification()) {
        thresholdTextField_->setText(QString::number(thresholdOf(*notification())));
    }
    if (const auto listener = delegate()) {
        listener->notiThresholdCellViewDidBeginEditing(this);
    }
}

void KRNotiThresholdCellView::controlTextDidEndEditing() {
    if (!editing_) {
        return;
    }
    // Cleared before the listener runs, so a focus loss during its work cannot store the rule
    // twice.
    editing_ = false;
    if (notification()) {
        notification()->setThreshold(thresholdFromText(thresholdTextField_->text()));
        notification()->setLastTimeFired(QDateTime());
    }
    // Runs after the rule is changed, so the field shows the number as parsed, with its unit back.
    updateUI();
    if (const auto listener = delegate()) {
        listener->notiThresholdCellViewDidEndEditing(this);
    }
}

bool KRNotiThresholdCellView::eventFilter(QObject* watched, QEvent* event) {
    // Qt says editing finished on a focus loss only when the text changed. The field's own
    // context menu takes the focus only for a moment.
    if (watched == thresholdTextField_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        controlTextDidEndEditing();
    }
    return KRNotiCellView::eventFilter(watched, event);
}
