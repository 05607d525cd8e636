#include "platform/ui/KRHelpManager.h"

#include <QtWidgets/QWhatsThis>

void KRHelpManager::showContextHelp(const QString& text, QWidget* widget,
                                    const QPoint& globalPosition) {
    if (text.isEmpty()) {
        return;
    }
    // Plain text: an explanation is never read as markup.
    QWhatsThis::showText(globalPosition, text.toHtmlEscaped(), widget);
}
