#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <array>

// The manual speed row of the fan control panel and the rules editor: buttons for a quarter,
// a half, three quarters and all of a fan's range, and the link that applies a speed to every
// fan. Its owner connects the buttons to its actions.
class KRFanManualUtilBox : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<double, 4> kSpeedFractions = {0.25, 0.5, 0.75, 1.0};

    explicit KRFanManualUtilBox(QWidget* parent = nullptr);

    QPushButton* speedButton(int index) const { return speedButtons_.at(index); }
    QToolButton* linkButton() const { return linkButton_; }
    // The link's state, with its image.
    void setLinkEnabled(bool enabled);

private:
    std::array<QPointer<QPushButton>, 4> speedButtons_;
    QPointer<QToolButton> linkButton_;
};
