/*
 * Appends a titled box to a pane's column and returns its parts for addRow.
 */
#include "app/main/KRSettingsSection.h"

KRSectionBox::Parts KRSettingsSection::add(QVBoxLayout* column) {
    auto* holder = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(holder);
    parts.content->setSpacing(2);
    column->addWidget(holder);
    return parts;
}
