#pragma once

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>

#include <memory>
#include <optional>

class KRNotificationBlockObserver;
class KRShadowEffect;

// A box filled with the application's box background colour, with rounded corners and, in the
// light appearance, a soft shadow below; it refills itself on every theme change.
class KRShadowBox : public QFrame {
    Q_OBJECT
public:
    struct Shadow {
        QColor color;
        // Top-down.
        QPointF offset;
        double radius = 0;
    };

    explicit KRShadowBox(QWidget* parent = nullptr);
    ~KRShadowBox() override;

    // 5 when unset.
    std::optional<double> customCornerRadius() const { return customCornerRadius_; }
    void setCustomCornerRadius(std::optional<double> radius);
    double cornerRadius() const { return customCornerRadius_.value_or(5); }

    QColor fillColor() const { return fillColor_; }

    // Drawn in every appearance in place of the appearance's own shadow; none brings that back.
    const std::optional<Shadow>& customShadow() const { return customShadow_; }
    void setCustomShadow(std::optional<Shadow> shadow);

    static Shadow shadowForAppearance(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();

    std::optional<double> customCornerRadius_;
    std::optional<Shadow> customShadow_;
    QColor fillColor_;
    KRShadowEffect* shadow_;
    std::shared_ptr<KRNotificationBlockObserver> themeObserver_;
};
