#pragma once

#include "app/shell/KRMenuItemView.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QColor>

// A menu-bar label: up to three letters of the item's value stacked in a 7-wide column, the
// first on top; fewer letters keep the lower slots. The letters are sized to the item's height,
// so all three lie inside it whatever the bar's thickness.
class KRMenuItemLabelView : public KRMenuItemView {
    Q_OBJECT
public:
    static constexpr double width = 7;

    struct Letter {
        QString character;
        // Where the letter is drawn from, on its baseline.
        QPointF origin;
        // What it inks there.
        QRectF ink;
    };

    KRMenuItemLabelView(KRConstructionKey key, const KRMenuItem& menuItem);

    QSizeF intrinsicContentSize() const override;

    // The label colour of the appearance unless the owner draws the label on a background of its
    // own.
    void setTextColor(const QColor& color);

    // Helvetica, or the system font, at the largest size up to 7 points at which three capitals
    // stacked a pixel apart fit into the height and the widest capital into the column.
    static QFont labelFont(double height);
    // The first three characters, upper-cased.
    static QString labelText(const QString& text);
    // Where each letter of the text goes in a view of the size (top-down), in the font: three
    // slots of the capitals' height, centred in the height with up to 2 pixels between them;
    // the last letter takes the lowest slot, each letter is centred in the column.
    static QList<Letter> letterLayout(const QString& text, const QSizeF& size, const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor textColor_;
};
