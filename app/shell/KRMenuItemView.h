#pragma once

#include "core/data/KRMenuItem.h"
#include "platform/ui/KRTwoPhase.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

// One element of a status item, drawn for a menu-bar item by its type (see
// KRMenuItemViewBuilder). Made with KRTwoPhase::make<T>(item), which runs setupUI() once. Its
// height is the menu bar's; its width is the subclass's. A press emits clicked() before it goes
// on; connect the owner's handler, which is forgotten with the owner.
class KRMenuItemView : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultHeight = 22;

    KRMenuItemView(KRConstructionKey key, const KRMenuItem& menuItem);

    void completeConstruction(KRConstructionKey key);

    const KRMenuItem& menuItem() const { return menuItem_; }
    // For the owner to change the shown item (a new value); call updateUI() afterwards.
    KRMenuItem& menuItem() { return menuItem_; }
    void setMenuItem(const KRMenuItem& menuItem) { menuItem_ = menuItem; }

    // The view's context menu, whose title a label without a value shows.
    QMenu* menu() const { return menu_; }
    void setMenu(QMenu* menu) { menu_ = menu; }

    virtual void setupUI() {}
    virtual void updateUI() {}

    // The menu bar's height, or 22 when the menu bar reports none.
    static double contentHeight();
    // Width 0 here; the subclasses give theirs.
    virtual QSizeF intrinsicContentSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked(KRMenuItemView* view);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    KRMenuItem menuItem_;
    QPointer<QMenu> menu_;
    bool constructed_ = false;
};
