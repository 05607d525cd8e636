#include "app/main/KRNotiDeleteCellView.h"

#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

const bool KRNotiDeleteCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRNotiDeleteCellView>(
        QStringLiteral("KRNotiDeleteCellView"), &KRNotiDeleteCellView::loadNib);

KRNotiDeleteCellView::KRNotiDeleteCellView(KRConstructionKey key) : KRNotiCellView(key) {}

QWidget* KRNotiDeleteCellView::loadNib(KRNotiDeleteCellView& owner) {
    auto* button = new QToolButton;
    button->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    // Without an icon theme: a multiplication sign.
    button->setText(QStringLiteral("\u00d7"));
    button->setFont(KRUIMetrics::systemFont(16, QFont::Bold));
    button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly
                                                       : Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFixedSize(26, 26);
    // A click takes the focus, so a threshold being typed is finished first.
    button->setFocusPolicy(Qt::StrongFocus);
    owner.deleteButton_ = button;
    connect(button, &QToolButton::clicked, &owner, &KRNotiDeleteCellView::deleteButtonTapped);
    return controlRow(button, Qt::AlignHCenter, false);
}

void KRNotiDeleteCellView::deleteButtonTapped() {
    if (const auto listener = delegate()) {
        listener->notiDeleteCellViewDeleteButtonTapped(this, deleteButton_);
    }
}
