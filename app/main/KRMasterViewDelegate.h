#pragma once

#include <QtCore/QtGlobal>

// Told which sidebar item was chosen, by its index in the sidebar's items.
class KRMasterViewDelegate {
public:
    virtual ~KRMasterViewDelegate() = default;
    virtual void masterViewControllerDidSelectMenuItemAtIndex(qsizetype index) = 0;
};
