#pragma once

#include "app/shell/KRTableCellView.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

// A sidebar item: its icon and title, both in the sidebar's text colour ("464646" in the light
// appearance, white in the dark one).
class KRMenuCellView : public KRTableCellView {
    Q_OBJECT
public:
    // The sidebar's identifier of the cell.
    static inline const QString cellIdentifier = QStringLiteral("menuCellIdentifier");
    static constexpr int kIconSize = 22;

    explicit KRMenuCellView(KRConstructionKey key);

    void setTitle(const QString& title) { title_ = title; }
    void setIconImage(const QPixmap& icon) { icon_ = icon; }
    void updateUI() override;

    QLabel* imageView() const { return imageView_; }
    QLabel* textField() const { return textField_; }

    // The colour of the sidebar's texts and icons in the current appearance.
    static QColor textColor();
    // The icon's shape in that colour.
    static QPixmap tinted(const QPixmap& icon, const QColor& color);
    // The icon scaled into a square of that side, as sharp as it is.
    static QPixmap fitted(const QPixmap& icon, int side);
    static void setTextColor(QLabel& label, const QColor& color);

private:
    static QWidget* loadNib(KRMenuCellView& owner);
    static const bool nibRegistered_;

    QString title_;
    QPixmap icon_;
    QPointer<QLabel> imageView_;
    QPointer<QLabel> textField_;
};
