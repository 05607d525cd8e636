#pragma once

#include <QtWidgets/QPushButton>

// A push button that leaves the desktop's room between its title and its border: the toolkit's
// own style keeps a few pixels there, so a long title runs into the edges.
class KRPushButton : public QPushButton {
    Q_OBJECT
public:
    // Between the title (with its icon) and each side of the button.
    static constexpr int kTitlePadding = 12;

    using QPushButton::QPushButton;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
