#pragma once

#include "platform/ui/KRStatusBarHost.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QSystemTrayIcon>

#include <memory>
#include <vector>

class KRStatusItem;

// The status bar where the desktop has a system tray (a StatusNotifierItem host or an XEmbed
// tray; Qt's tray icon speaks both): one tray icon per item, drawn from the item's own view at
// the tray's height and as wide as the view, with the item's whole text as its tooltip. Its
// activation is the item's. The view itself is laid out and painted off screen; a change of
// its content is drawn again, and the icon is replaced only when the picture differs.
class KRStatusBarTray : public KRStatusBarHost {
    Q_OBJECT
public:
    static constexpr double kDefaultThickness = 22;
    // Room left and right of the view in its icon, so neighbouring icons do not touch.
    static constexpr int kIconPadding = 4;

    KRStatusBarTray();
    ~KRStatusBarTray() override;

    double thickness() const override { return thickness_; }
    void addItem(KRStatusItem& item) override;
    void removeItem(KRStatusItem& item) override;
    // The icon's place in the tray; empty where the tray does not tell.
    QRect itemGeometry(const KRStatusItem& item) const override;

    // The item's tray icon; null for an item this tray does not show.
    QSystemTrayIcon* trayIcon(const KRStatusItem& item) const;
    // The view drawn as it shows, at its size hint's width and the height, with the padding on
    // both sides; transparent where the view draws nothing.
    static QImage renderView(QWidget& view, int height, qreal devicePixelRatio);
    // A transparent icon for content of the width.
    static QImage emptyIcon(int width, int height, qreal devicePixelRatio);

private:
    struct Entry {
        QPointer<KRStatusItem> item;
        std::unique_ptr<QSystemTrayIcon> icon;
        QImage image;
        // The icon's own window inside an XEmbed tray, which is asked for the icon's width.
        QPointer<QWidget> trayWindow;
        bool renderQueued = false;
    };

    bool eventFilter(QObject* watched, QEvent* event) override;
    Entry* entryFor(const KRStatusItem& item) const;
    Entry* entryForView(const QObject* view) const;
    void prepare(QWidget* view);
    void release(QWidget* view);
    void queueRender(Entry& entry);
    void render(Entry& entry);
    void claimTrayWindow(Entry& entry);
    void updateThickness();

    std::vector<std::unique_ptr<Entry>> entries_;
    double thickness_ = kDefaultThickness;
};
