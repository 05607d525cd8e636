/*
 * Wraps the app bar as a collection item of fixed size.
 */
#pragma once

#include "app/shell/KRCollectionViewItem.h"
#include "app/shell/KRDropdownAppView.h"

#include <QtCore/QPointer>

// The "applications" section of both drop-down panels: the app bar.
class KRDropdownAppCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    explicit KRDropdownAppCell(KRConstructionKey key);

    // Hides the base's static of the same name, so it has to be called on this class.
    static QSize cellSize() { return QSize(280, 30); }

    KRDropdownAppView* appView() const { return appView_; }

private:
    static QWidget* loadNib(KRDropdownAppCell& owner);

    static const bool nibRegistered_;
    QPointer<KRDropdownAppView> appView_;
};
