#pragma once

#include "platform/ui/KRNibRegistry.h"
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

    // Registers the nib of an item class whose content is one view of the view class, kept in
    // the outlet. Answers true, so a file can register at load time.
    template <typename Item, typename View>
    static bool registerSingleViewNib(QPointer<View> Item::*outlet) {
        return KRNibRegistry::shared().registerNib<Item>(
            cellId<Item>(), std::function<QWidget*(Item&)>([outlet](Item& owner) -> QWidget* {
                auto view = KRTwoPhase::make<View>();
                owner.*outlet = view.get();
                return view.release();
            }));
    }

protected:
    virtual void viewDidLoad();

private:
    static QString nibNameForClass(const QString& className);

    QPointer<QWidget> contentView_;
    bool constructed_ = false;
};
