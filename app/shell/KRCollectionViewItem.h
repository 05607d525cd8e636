#pragma once

#include "platform/ui/KRTwoPhase.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtWidgets/QWidget>

// The base of collection items (the sections of the drop-down panels); the item is its own view.
// Made with KRTwoPhase::make<T>(), which loads the item's nib into it and runs viewDidLoad(),
// whose base calls setupUI(). Items do not follow the language: their collection reloads them.
// Every subclass declares Q_OBJECT and gives its size with a static cellSize().
class KRCollectionViewItem : public QWidget {
    Q_OBJECT
public:
    explicit KRCollectionViewItem(KRConstructionKey key);

    void completeConstruction(KRConstructionKey key);

    virtual void setupUI() {}
    virtual void updateUI() {}

    template <typename T> static QString cellNib() { return nibNameForClass(cellId<T>()); }
    template <typename T> static QString cellId() {
        return QString::fromLatin1(T::staticMetaObject.className());
    }
    // The size of one item; subclasses give their own.
    static QSize cellSize() { return QSize(0, 0); }

    QWidget* contentView() const { return contentView_; }

protected:
    virtual void viewDidLoad();

private:
    static QString nibNameForClass(const QString& className);

    QPointer<QWidget> contentView_;
    bool constructed_ = false;
};
