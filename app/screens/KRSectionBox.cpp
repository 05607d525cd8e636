/*
 * Builds the frame of a section and hands back the pieces to fill. The widgets and layouts belong
 * to the root through their parents, so the caller must not delete them.
 */
#include "app/screens/KRSectionBox.h"

#include "app/shell/KRShadowBox.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

KRSectionBox::Parts KRSectionBox::install(QWidget* root) {
    // The root must not have a layout yet, since a widget takes only one.
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new KRShadowBox(root);
    outer->addWidget(box);
    auto* content = new QVBoxLayout(box);
    content->setContentsMargins(12, 10, 12, 10);
    content->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* title = new QLabel(box);
    title->setFont(KRUIMetrics::systemFont(13, QFont::Bold));
    // The stretching title pushes controls added after it to the right end of the row.
    titleRow->addWidget(title, 1);
    content->addLayout(titleRow);
    return {box, title, titleRow, content};
}
