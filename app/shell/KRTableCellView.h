#pragma once

#include "platform/ui/KRTwoPhase.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

// The base of table cells. Made with KRTwoPhase::make<T>(), which loads the cell's nib (see
// cellNib()) into it and runs setupUI() once. Cells do not follow the language: their table
// reloads them. Every subclass declares Q_OBJECT.
class KRTableCellView : public QWidget {
    Q_OBJECT
public:
    explicit KRTableCellView(KRConstructionKey key);

    void completeConstruction(KRConstructionKey key);

    virtual void setupUI() {}
    virtual void updateUI() {}

    // The nib a cell class loads: the one named after it (in the menu-bar application, the
    // "-Menu" one when there is none of the plain name).
    template <typename T> static QString cellNib() { return nibNameForClass(cellId<T>()); }
    // The reuse identifier: the class name.
    template <typename T> static QString cellId() {
        return QString::fromLatin1(T::staticMetaObject.className());
    }

    QWidget* contentView() const { return contentView_; }

private:
    static QString nibNameForClass(const QString& className);

    QPointer<QWidget> contentView_;
    bool constructed_ = false;
};
