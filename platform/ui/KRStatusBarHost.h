#pragma once

#include <QtCore/QObject>
#include <QtCore/QRect>

class KRStatusItem;

// What shows the status items on the desktop: a tray icon per item where the desktop has a
// system tray, else a strip of its own at the top of the screen. The host shows an item's
// current view, as wide as the view's size hint, and follows changes of the view, its size and
// its content. Main thread only.
class KRStatusBarHost : public QObject {
    Q_OBJECT
public:
    ~KRStatusBarHost() override = default;

    // The height of the bar the items are drawn at.
    virtual double thickness() const = 0;
    // The new item goes to the left of the items already shown.
    virtual void addItem(KRStatusItem& item) = 0;
    // Gives the item's view back to its owner, unshown.
    virtual void removeItem(KRStatusItem& item) = 0;
    // Where the item shows, in screen coordinates; empty while it does not show.
    virtual QRect itemGeometry(const KRStatusItem& item) const = 0;

signals:
    void thicknessChanged(double thickness);
};
