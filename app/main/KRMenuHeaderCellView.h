#pragma once

#include "app/shell/KRTableCellView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

// The sidebar's first row: the machine's family icon over its host name.
class KRMenuHeaderCellView : public KRTableCellView {
    Q_OBJECT
public:
    // The sidebar's identifier of the cell.
    static inline const QString cellIdentifier = QStringLiteral("menuHeaderCellIdentifier");
    static constexpr int kIconSize = 72;

    explicit KRMenuHeaderCellView(KRConstructionKey key);

    // The family icon of the machine description and the host name ("--" without one).
    void updateUI() override;

    QLabel* iconImageView() const { return iconImageView_; }
    QLabel* nameTextField() const { return nameTextField_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static QWidget* loadNib(KRMenuHeaderCellView& owner);
    // The name, shortened in the middle to the cell's width.
    void layoutName();

    static const bool nibRegistered_;

    QPointer<QLabel> iconImageView_;
    QPointer<QLabel> nameTextField_;
    QString name_;
};
