#pragma once

#include <QtWidgets/QAbstractButton>

// A small round "i" button that offers an explanation, drawn in the secondary label colour of
// the appearance at every paint.
class KRInfoButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 16;

    explicit KRInfoButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(kSize, kSize); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
