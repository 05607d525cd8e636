#pragma once

#include <QtCore/QBasicTimer>
#include <QtWidgets/QWidget>

// An indeterminate progress indicator: twelve spokes turning while it is animated.
class KRProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit KRProgressSpinner(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return timer_.isActive(); }

    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer timer_;
    int step_ = 0;
};
