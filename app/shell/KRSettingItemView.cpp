/*
 * Builds the common row layout, in which a subclass's loader supplies the control and the title
 * can be changed later through the owner.
 */
#include "app/shell/KRSettingItemView.h"

#include "platform/ui/KRUIMetrics.h"

#include <QtWidgets/QHBoxLayout>

void KRSettingItemView::setTitle(const QString& title) {
    title_ = title;
    if (titleField_) {
        titleField_->setText(title);
    }
}

QWidget* KRSettingItemView::rowNib(KRSettingItemView& owner, QWidget* control) {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    auto* title = new QLabel(root);
    title->setFont(KRUIMetrics::systemFont(13));
    // The title takes all spare width and the control none, which pushes the control to the right
    // edge.
    row->addWidget(title, 1);
    control->setParent(root);
    row->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    owner.titleField_ = title;
    return root;
}
