#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <cstdint>

// One fact row of the dashboard: an optional icon, a title and a value ("--" for either when
// missing). Mode 1, the dashboard's, sets the title in the regular weight and the value in the
// secondary label colour; any other mode a light title and the value in the control text colour.
class KRItemCellView : public QWidget {
    Q_OBJECT
public:
    explicit KRItemCellView(QWidget* parent = nullptr);

    static QString cellNib() { return QStringLiteral("KRItemCellView"); }
    static QString cellId() { return QStringLiteral("itemCellView"); }

    std::uint64_t cellMode() const { return cellMode_; }
    void setCellMode(std::uint64_t mode) { cellMode_ = mode; }
    const QPixmap& icon() const { return icon_; }
    void setIcon(const QPixmap& icon) { icon_ = icon; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    const QString& value() const { return value_; }
    void setValue(const QString& value) { value_ = value; }

    void updateUI();

    QLabel* iconImageView() const { return iconImageView_; }
    QLabel* titleField() const { return titleField_; }
    QLabel* valueField() const { return valueField_; }

private:
    static QWidget* loadNib(KRItemCellView& owner);
    static const bool nibRegistered_;

    std::uint64_t cellMode_ = 0;
    QPixmap icon_;
    QString title_;
    QString value_;
    QPointer<QLabel> iconImageView_;
    QPointer<QLabel> titleField_;
    QPointer<QLabel> valueField_;
};
