#pragma once

#include "platform/ui/KRStatusBarHost.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

// One item of the status bar: a view of the owner's, as wide as the view asks to be, shown by
// the bar's host (beside the other items in a strip, or as a tray icon drawn from the view). The
// owner keeps the view; the item only shows it. Main thread only.
class KRStatusItem : public QObject {
    Q_OBJECT
public:
    KRStatusItem();
    ~KRStatusItem() override;

    QWidget* view() const { return view_; }
    void setView(QWidget* view);

    // The whole text the item shows, for a tooltip where the host has room for less.
    const QString& toolTip() const { return toolTip_; }
    void setToolTip(const QString& toolTip);

    // Where the item shows, in screen coordinates; empty while it is not in a bar.
    QRect screenGeometry() const;
    bool isInBar() const { return host_ != nullptr; }

    // The item of a view shown in a bar; null for any other view.
    static KRStatusItem* itemForView(const QWidget* view);

signals:
    void viewChanged(QWidget* previous);
    void toolTipChanged();
    // The host's own activation of the item (a click on its tray icon); a view shown in a strip
    // receives its clicks itself.
    void activated();

private:
    friend class KRStatusBar;
    void setHost(KRStatusBarHost* host) { host_ = host; }

    QPointer<QWidget> view_;
    QString toolTip_;
    QPointer<KRStatusBarHost> host_;
};
