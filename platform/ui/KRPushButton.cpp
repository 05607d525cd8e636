/*
 * Raises the toolkit's width hint where needed: a title 100 pixels wide without an icon gets at
 * least 100 + 2 * 12 = 124.
 */
#include "platform/ui/KRPushButton.h"

#include <algorithm>

QSize KRPushButton::sizeHint() const {
    QSize size = QPushButton::sizeHint();
    if (text().isEmpty()) {
        return size;
    }
    int content = fontMetrics().horizontalAdvance(text());
    if (!icon().isNull()) {
        content += iconSize().width() + fontMetrics().horizontalAdvance(QLatin1Char(' '));
    }
    size.setWidth(std::max(size.width(), content + 2 * kTitlePadding));
    return size;
}
