/*
 * Creates plain-text labels and sets their colours and placeholder text for the monitoring
 * screens.
 */
#include "app/screens/KRScreenText.h"

#include "platform/ui/KRUIMetrics.h"

#include <QtWidgets/QLabel>

QLabel* KRScreenText::label(QWidget* parent, double points, QFont::Weight weight,
                            Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(KRUIMetrics::systemFont(points, weight));
    label->setAlignment(alignment);
    return label;
}

void KRScreenText::setTextColor(QLabel* label, const QColor& color) {
    // Starting from a fresh palette drops any colour set earlier; with no role set, the label
    // inherits its colours again.
    QPalette palette;
    if (color.isValid()) {
        palette.setColor(QPalette::WindowText, color);
        // A selectable label draws in the text colour.
        palette.setColor(QPalette::Text, color);
    }
    label->setPalette(palette);
}

QString KRScreenText::orMissing(const QString& text) {
    return text.isEmpty() ? QStringLiteral("--") : text;
}
