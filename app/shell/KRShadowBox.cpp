/*
 * Paints a rounded, filled box and keeps its shadow effect in step with the theme. The
 * constructor, a change of the custom shadow and each theme notification all run applyTheme(),
 * which rereads the fill colour and hands the chosen shadow to the effect. Painting then needs
 * only the stored colour and the corner radius.
 */
#include "app/shell/KRShadowBox.h"

#include "app/shell/KRShadowEffect.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRThemeManager.h"
#include "platform/ui/KRNotificationBlockObserver.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

KRShadowBox::KRShadowBox(QWidget* parent) : QFrame(parent), shadow_(new KRShadowEffect(this)) {
    setGraphicsEffect(shadow_);
    applyTheme();
    // The block holds a guarded pointer, which turns null with the box, so a late notification
    // does nothing.
    QPointer<KRShadowBox> self(this);
    themeObserver_ = KRNotificationBlockObserver::observe(
        QString::fromLatin1(KRThemeManager::themeDidChangeNotification),
        [self](const QVariantMap&) {
            if (self) {
                self->applyTheme();
            }
        });
}

KRShadowBox::~KRShadowBox() = default;

void KRShadowBox::setCustomCornerRadius(std::optional<double> radius) {
    customCornerRadius_ = radius;
    update();
}

void KRShadowBox::setCustomShadow(std::optional<Shadow> shadow) {
    customShadow_ = std::move(shadow);
    applyTheme();
}

KRShadowBox::Shadow KRShadowBox::shadowForAppearance(bool dark) {
    if (dark) {
        return Shadow{Qt::transparent, QPointF(0, 0), 0};
    }
    QColor color = KRColorExtension::darkGrayColor();
    color.setAlphaF(0.5);
    // The offset is written bottom-up and flipped, because Shadow keeps it top-down.
    return Shadow{color, KRUIMetrics::flippedOffset(QPointF(0, -0.5)), 1};
}

void KRShadowBox::applyTheme() {
    const bool dark = KRThemeManager::isDarkMode();
    fillColor_ = KRColorExtension::appBoxBackgroundColor();
    const Shadow shadow = customShadow_.value_or(shadowForAppearance(dark));
    // A radius of 0, as in the dark appearance, switches the whole effect off, so an offset alone
    // casts no shadow.
    shadow_->setEnabled(shadow.radius > 0);
    shadow_->setColor(shadow.color);
    shadow_->setOffset(shadow.offset);
    // The toolkit's blur radius spans the whole fall-off, about twice the design's radius.
    shadow_->setBlurRadius(shadow.radius * 2);
    update();
}

void KRShadowBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    painter.fillPath(path, fillColor_);
}
