/*
 * Builds a row of four speed buttons and a checkable link button. It holds no fan and connects
 * nothing itself; the owner attaches the actions and sets the link's state.
 */
#include "app/screens/KRFanManualUtilBox.h"

#include "platform/ui/KRImage.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtWidgets/QHBoxLayout>

namespace {

constexpr int kLinkIconSize = 18;

} // namespace

KRFanManualUtilBox::KRFanManualUtilBox(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (size_t i = 0; i < speedButtons_.size(); ++i) {
        auto* button =
            new QPushButton(QStringLiteral("%1%").arg(qRound(kSpeedFractions[i] * 100)), this);
        button->setFont(KRUIMetrics::systemFont(12));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumWidth(40);
        row->addWidget(button);
        speedButtons_[i] = button;
    }
    linkButton_ = new QToolButton(this);
    linkButton_->setCheckable(true);
    linkButton_->setAutoRaise(true);
    linkButton_->setIconSize(QSize(kLinkIconSize, kLinkIconSize));
    linkButton_->setToolTip(QStringLiteral("Link button"));
    row->addWidget(linkButton_);
    // Gives the button its first icon, which is set nowhere else.
    setLinkEnabled(false);
}

void KRFanManualUtilBox::setLinkEnabled(bool enabled) {
    // setChecked() does not emit clicked(), so showing a stored state does not look like a click
    // to the owner.
    linkButton_->setChecked(enabled);
    linkButton_->setIcon(QIcon(KRImage::named(enabled ? QStringLiteral("ico_link_selected")
                                                      : QStringLiteral("ico_link"))));
}
