#pragma once

#include "platform/ui/KRStatusBarHost.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class QHBoxLayout;

// The status bar where the desktop has no system tray: a small frameless window that stays on
// top at the top edge of the primary screen, right-aligned, holding the items' views side by
// side with their live content. It is as wide as the items ask to be and shows while it holds
// at least one.
class KRStatusBarStrip : public KRStatusBarHost {
    Q_OBJECT
public:
    static constexpr double kThickness = 22;
    // Room around and between the items.
    static constexpr int kItemSpacing = 10;
    static constexpr int kMargin = 8;

    KRStatusBarStrip();
    ~KRStatusBarStrip() override;

    double thickness() const override { return kThickness; }
    void addItem(KRStatusItem& item) override;
    void removeItem(KRStatusItem& item) override;
    QRect itemGeometry(const KRStatusItem& item) const override;

    // The strip's window.
    QWidget* window() const { return window_.get(); }
    // Where a strip of the size sits on a screen whose free area is the rectangle.
    static QRect stripGeometry(const QSize& size, const QRect& available);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void show(QWidget* view, int index);
    void hide(QWidget* view);
    void place();

    std::unique_ptr<QWidget> window_;
    QHBoxLayout* layout_;
    // The items from left to right.
    std::vector<QPointer<KRStatusItem>> items_;
};
