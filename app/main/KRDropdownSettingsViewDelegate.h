#pragma once

#include <QtCore/QString>

class KRDropdownItem;
class KRDropdownSettingsViewController;

// The settings pane behind the drop-down editor: it stores the sections' order and switches.
class KRDropdownSettingsViewDelegate {
public:
    virtual ~KRDropdownSettingsViewDelegate() = default;
    // A row dragged to another place (the identifier is null); true when the move was made.
    virtual bool
    dropdownSettingsViewControllerShouldMoveItemId(KRDropdownSettingsViewController* controller,
                                                   const QString& itemId, qsizetype fromIndex,
                                                   qsizetype toIndex) = 0;
    // A section whose enabled flag the user changed.
    virtual void
    dropdownSettingsViewControllerShouldUpdateItem(KRDropdownSettingsViewController* controller,
                                                   const KRDropdownItem& item) = 0;
};
