/*
 * Builds the frame that settings sheets share: a title, a table that takes the spare height and a
 * close button pushed to the right. The constructor creates the widgets, so they exist before
 * setupUI colours the background and connects the button to closeSheet.
 */
#include "app/main/KRSettingsSheetViewController.h"

#include "core/data/KRThemeManager.h"
#include "platform/ui/KRSheet.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

KRSettingsSheetViewController::KRSettingsSheetViewController(KRConstructionKey key)
    : KRViewController(key) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    sectionField_ = new QLabel(this);
    sectionField_->setFont(KRUIMetrics::systemFont(15, QFont::DemiBold));
    column->addWidget(sectionField_);
    tableView_ = new KRCellTableView(this);
    tableView_->setSelectionMode(QAbstractItemView::NoSelection);
    column->addWidget(tableView_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    closeButton_ = new QPushButton(this);
    closeButton_->setDefault(true);
    buttons->addWidget(closeButton_);
    column->addLayout(buttons);
}

void KRSettingsSheetViewController::setupUI() {
    const bool dark = KRThemeManager::isDarkMode();
    // A plain child widget does not paint its palette's window colour unless auto fill is on, so
    // the light colour depends on this flag.
    setAutoFillBackground(!dark);
    if (!dark) {
        QPalette colors = palette();
        colors.setColor(QPalette::Window, kLightBackgroundColor);
        setPalette(colors);
    }
    // The unique connection keeps a repeated setupUI from closing the sheet twice per click; Qt
    // supports it for member functions but not for lambdas.
    connect(closeButton_, &QPushButton::clicked, this, &KRSettingsSheetViewController::closeSheet,
            Qt::UniqueConnection);
}

void KRSettingsSheetViewController::closeSheet() {
    KRSheet::dismiss(*this);
}
