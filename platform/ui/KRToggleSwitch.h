#pragma once

#include <QtWidgets/QAbstractButton>

// The on/off switch of the settings rows: a checkable button drawn as a rounded track with a
// knob. A click by the user toggles it and emits clicked(checked); setChecked() from code emits
// only toggled().
class KRToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit KRToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
