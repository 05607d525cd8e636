#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// The small rounded colour square before a legend entry. Its colour is asked for at every
// paint, so a colour that follows the appearance is always the current one.
class KRLegendSwatch : public QWidget {
    Q_OBJECT
public:
    using Color = QColor (*)();

    static constexpr int kSize = 10;
    static constexpr double kCornerRadius = 2;

    explicit KRLegendSwatch(Color color, QWidget* parent = nullptr);

    QColor color() const { return color_(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color color_;
};
