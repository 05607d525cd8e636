#pragma once

#include <QtWidgets/QHBoxLayout>

class KRShadowBox;
class QLabel;
class QVBoxLayout;

// The look every section of the monitoring screens shares: a box filling the nib's root, with
// the section's bold title at its top and the section's content below it.
class KRSectionBox {
public:
    struct Parts {
        KRShadowBox* box;
        QLabel* titleField;
        // The title's row, where a section puts controls beside the title.
        QHBoxLayout* titleRow;
        QVBoxLayout* content;
    };

    static Parts install(QWidget* root);
};
