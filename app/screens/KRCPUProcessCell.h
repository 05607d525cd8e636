#pragma once

#include "app/shell/KRTableCellView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtWidgets/QLabel>

// One busy process: its icon where it has one, its name and its processor use.
class KRCPUProcessCell : public KRTableCellView {
    Q_OBJECT
public:
    static constexpr int kIconSize = 16;

    explicit KRCPUProcessCell(KRConstructionKey key);

    const QIcon& icon() const { return icon_; }
    void setIcon(const QIcon& icon) { icon_ = icon; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    const QString& value() const { return value_; }
    void setValue(const QString& value) { value_ = value; }

    // The icon view only with an icon; "--" for a missing title or value.
    void updateUI() override;

    QLabel* iconImageView() const { return iconImageView_; }
    QLabel* titleField() const { return titleField_; }
    QLabel* valueField() const { return valueField_; }

private:
    static QWidget* loadNib(KRCPUProcessCell& owner);
    static const bool nibRegistered_;

    QIcon icon_;
    QString title_;
    QString value_;
    QPointer<QLabel> iconImageView_;
    QPointer<QLabel> titleField_;
    QPointer<QLabel> valueField_;
};
