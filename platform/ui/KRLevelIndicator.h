#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <limits>

// A continuous level bar between a minimum and a maximum, filled in the normal colour, in the
// warning colour from the warning value on and in the critical colour from the critical value
// on. With both marks at the largest single-precision value it never warns.
class KRLevelIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr double kNoMark = std::numeric_limits<float>::max();

    enum class Level { Normal, Warning, Critical };

    explicit KRLevelIndicator(QWidget* parent = nullptr);

    double minValue() const { return minValue_; }
    void setMinValue(double value);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value);
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    double warningValue() const { return warningValue_; }
    void setWarningValue(double value);
    double criticalValue() const { return criticalValue_; }
    void setCriticalValue(double value);
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color);
    QColor warningFillColor() const { return warningFillColor_; }
    void setWarningFillColor(const QColor& color);
    QColor criticalFillColor() const { return criticalFillColor_; }
    void setCriticalFillColor(const QColor& color);

    Level level() const;
    QColor currentFillColor() const;
    // The filled share of the bar, 0 to 1; 0 for an empty or reversed range.
    double fraction() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Repainted only for a change: a sample sets every row's indicator again, most of them to
    // what they show already.
    template <typename T> void setAndUpdate(T& member, const T& value) {
        if (member != value) {
            member = value;
            update();
        }
    }

    double minValue_ = 0;
    double maxValue_ = 1;
    double value_ = 0;
    double warningValue_ = kNoMark;
    double criticalValue_ = kNoMark;
    QColor fillColor_ = Qt::green;
    QColor warningFillColor_ = Qt::yellow;
    QColor criticalFillColor_ = Qt::red;
};
