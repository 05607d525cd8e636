#pragma once

#include <QtGui/QIconEngine>
#include <QtGui/QPixmap>

// The picture of one status item as its tray icon: drawn and handed out as it is, scaled down
// only where the tray is smaller. Unlike an icon made from a pixmap, it leaves nothing in the
// application's pixmap cache, where every earlier picture of an item drawn anew each sample
// would otherwise stay alive.
class KRStatusIconEngine : public QIconEngine {
public:
    explicit KRStatusIconEngine(QPixmap pixmap);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    QPixmap pixmap_;
};
