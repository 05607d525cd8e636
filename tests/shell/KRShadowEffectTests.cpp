#include "app/shell/KRShadowEffect.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A white rounded box holding a text, inside a grey page with room for the shadow.
struct Page {
    Page() : page(std::make_unique<QWidget>()) {
        page->setAutoFillBackground(true);
        QPalette grey;
        grey.setColor(QPalette::Window, QColor(236, 236, 236));
        page->setPalette(grey);
        page->resize(240, 120);
        box = new Box(page.get());
        box->setGeometry(20, 20, 200, 80);
        label = new QLabel(QStringLiteral("51°"), box);
        label->setGeometry(12, 12, 120, 30);
        // Shown, so the box hears of its children's changes, but never on the screen.
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
    }

    class Box : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 5, 5);
            painter.fillPath(path, Qt::white);
        }
    };

    QImage picture() const { return page->grab().toImage(); }

    std::unique_ptr<QWidget> page;
    Box* box;
    QLabel* label;
};

template <typename Effect> void style(Effect* effect, const QColor& color, double radius) {
    effect->setColor(color);
    effect->setOffset(QPointF(0, 0.5));
    effect->setBlurRadius(radius);
}

} // namespace

TEST(KRShadowEffect, DrawsExactlyTheToolkitsDropShadow) {
    QColor grey(128, 128, 128);
    grey.setAlphaF(0.5);
    // The boxes' soft shadow, the tile's fine one, and one wide enough for the halved blur.
    for (const double radius : {2.0, 0.55, 8.0}) {
        Page toolkit;
        auto* theirs = new QGraphicsDropShadowEffect(toolkit.box);
        style(theirs, grey, radius);
        toolkit.box->setGraphicsEffect(theirs);
        Page own;
        auto* ours = new KRShadowEffect(own.box);
        style(ours, grey, radius);
        own.box->setGraphicsEffect(ours);
        EXPECT_EQ(own.picture(), toolkit.picture()) << radius;
        // Drawn again over the kept shadow.
        for (Page* page : {&toolkit, &own}) {
            page->label->setText(QStringLiteral("52°"));
        }
        EXPECT_EQ(own.picture(), toolkit.picture()) << radius;
    }
}

TEST(KRShadowEffect, BlursAgainOnlyWhenTheSizeOrTheLookChanges) {
    Page page;
    auto* effect = new KRShadowEffect(page.box);
    style(effect, Qt::darkGray, 2);
    page.box->setGraphicsEffect(effect);
    const QImage first = page.picture();
    EXPECT_EQ(effect->shadowsMade(), 1);

    // A child's new content is drawn over the kept shadow.
    page.label->setText(QStringLiteral("52°"));
    const QImage second = page.picture();
    EXPECT_NE(second, first);
    EXPECT_EQ(effect->shadowsMade(), 1);

    page.box->resize(180, 80);
    page.picture();
    EXPECT_EQ(effect->shadowsMade(), 2);
    effect->setColor(Qt::black);
    page.picture();
    EXPECT_EQ(effect->shadowsMade(), 3);
    effect->setBlurRadius(3);
    page.picture();
    EXPECT_EQ(effect->shadowsMade(), 4);
    page.picture();
    EXPECT_EQ(effect->shadowsMade(), 4);
}
