#pragma once

#include "app/screens/KRSectionBox.h"
#include "app/shell/KRShadowBox.h"
#include "platform/ui/KRTwoPhase.h"

#include <QtWidgets/QVBoxLayout>

// The titled boxes the settings panes are made of, one after the other in the pane's column.
class KRSettingsSection {
public:
    // A section box at the end of the column, its rows close together.
    static KRSectionBox::Parts add(QVBoxLayout* column);
    // A new setting row of the class at the end of the section.
    template <typename Row> static Row* addRow(const KRSectionBox::Parts& section) {
        Row* row = KRTwoPhase::makeChild<Row>(section.box);
        section.content->addWidget(row);
        return row;
    }
};
