#pragma once

#include <QtCore/QString>

class KRMenuItem;
class KRMenuItemSettingsView;

// The settings pane behind a pair of menu-bar item editors: it decides what a tap or a drop does.
class KRMenuItemSettingsViewDelegate {
public:
    virtual ~KRMenuItemSettingsViewDelegate() = default;
    virtual void menuBarItemsViewItemRightButtonTapped(KRMenuItemSettingsView* view,
                                                       const KRMenuItem& item) = 0;
    // A drop on the view: the dragged identifier (null for a move inside the view), the source
    // index (0 when the item comes from the other view), the destination index, and whether the
    // drag started in this view. True when the move was made.
    virtual bool menuBarItemsViewShouldMoveItemId(KRMenuItemSettingsView* view,
                                                  const QString& itemId, qsizetype fromIndex,
                                                  qsizetype toIndex, bool isLocal) = 0;
};
