#pragma once

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QWidget>

// A horizontal (or vertical) stack of views that reports a press on it: connect clicked() to
// the target's handler, which is forgotten with the target.
class KRStackView : public QWidget {
    Q_OBJECT
public:
    explicit KRStackView(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    QBoxLayout* stackLayout() const { return layout_; }
    void addArrangedSubview(QWidget* view);

signals:
    // Emitted on a press, before the press goes on to the widget.
    void clicked(KRStackView* stackView);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QBoxLayout* layout_;
};
