#pragma once

#include "app/shell/KRMenuItemView.h"

// A menu-bar value: the item's value in one line, centred; as wide as the text, rounded up to a
// whole point. The owner calls updateUI() after changing the value, so the status item resizes
// only when a value changed.
class KRMenuItemTextView : public KRMenuItemView {
    Q_OBJECT
public:
    KRMenuItemTextView(KRConstructionKey key, const KRMenuItem& menuItem);

    void updateUI() override;
    QSizeF intrinsicContentSize() const override;

    // The system font of 13 points.
    static QFont textFont();
    // 0 without a value.
    static double textWidth(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;
};
