#pragma once

#include "platform/ui/KRTwoPhase.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class KRNotificationBlockObserver;

// The base of every composite view. Made with KRTwoPhase::make<T>(); when that returns, the view
// holds the nib named after its class as its content (filling it edge to edge), has run
// setupUI() and localizeUI(), and runs localizeUI() again on every change of the interface
// language for as long as it lives. layoutUI() runs after every change of size; updateUI() is
// the owner's to call. Every subclass declares Q_OBJECT: its class name names its nib.
class KRView : public QWidget {
    Q_OBJECT
public:
    explicit KRView(KRConstructionKey key);
    ~KRView() override;

    void completeConstruction(KRConstructionKey key);

    // The nib's root view; null when the class has no nib.
    QWidget* contentView() const { return contentView_; }
    void setContentView(QWidget* contentView);

    virtual void setupUI() {}
    virtual void localizeUI() {}
    virtual void layoutUI() {}
    virtual void updateUI() {}

protected:
    void initialize();
    virtual void handleLanguageDidChangeNotification();
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> contentView_;
    std::shared_ptr<KRNotificationBlockObserver> languageObserver_;
    bool constructed_ = false;
};
