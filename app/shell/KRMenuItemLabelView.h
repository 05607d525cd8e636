#pragma once

#include "app/shell/KRMenuItemView.h"

#include <QtCore/QList>
#include <QtCore/QRectF>

// A menu-bar label: up to three letters of the item's value stacked in a 7-wide column, the
// first on top; fewer letters keep the lower slots.
class KRMenuItemLabelView : public KRMenuItemView {
    Q_OBJECT
public:
    static constexpr double width = 7;

    struct Letter {
        QString character;
        QRectF rect;
    };

    KRMenuItemLabelView(KRConstructionKey key, const KRMenuItem& menuItem);

    QSizeF intrinsicContentSize() const override;

    // Helvetica at 7 points, or the light system font of that size.
    static QFont labelFont();
    // The first three characters, upper-cased.
    static QString labelText(const QString& text);
    // Where each letter of the text goes in a view of the size (top-down), for a font of the
    // point size: the slots are p - 0.5 apart, the lowest starts (height - 3p) / 2 above the
    // bottom edge and the last letter takes it.
    static QList<Letter> letterLayout(const QString& text, const QSizeF& size, double pointSize);

protected:
    void paintEvent(QPaintEvent* event) override;
};
