#pragma once

#include "app/shell/KRView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QLabel>

// What the setting rows share: a title on the left and one control on the right. A row never
// writes a setting itself; its completion, set by the pane, does.
class KRSettingItemView : public KRView {
    Q_OBJECT
public:
    explicit KRSettingItemView(KRConstructionKey key) : KRView(key) {}

    const QString& title() const { return title_; }
    void setTitle(const QString& title);

    QLabel* titleField() const { return titleField_; }

protected:
    // A row's nib: the owner's title field, then the control at the far end.
    static QWidget* rowNib(KRSettingItemView& owner, QWidget* control);

private:
    QString title_;
    QPointer<QLabel> titleField_;
};
