/*
 * Exercises the status bar with both of its hosts, a strip window and the system tray, and then
 * the popover that opens from an item's view. The tests keep ownership of the views and hand items
 * plain pointers, so a host may adopt a view while showing it but must release it on removal or
 * destruction. Layout and painting run in the event loop, so settle() comes between a change of
 * text or view and the checks that depend on its drawn result.
 */
#include "platform/ui/KRMenuBar.h"
#include "platform/ui/KRPopover.h"
#include "platform/ui/KRStatusBar.h"
#include "platform/ui/KRStatusBarStrip.h"
#include "platform/ui/KRStatusBarTray.h"
#include "platform/ui/KRStatusItem.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A status item's view as an owner keeps it: a row with a text that can grow.
struct OwnedView {
    explicit OwnedView(const QString& text) : view(std::make_unique<QWidget>()) {
        auto* row = new QHBoxLayout(view.get());
        row->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(text, view.get());
        row->addWidget(label);
    }
    std::unique_ptr<QWidget> view;
    // A child of the view, deleted with it.
    QLabel* label;
};

void settle() {
    // One pass may not be enough, because handling an event can post another: a new text asks for
    // a layout, which resizes, which repaints.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(KRStatusBarStrip, ShowsItemsNewestLeftAtTheTopRightAndFollowsTheirWidth) {
    KRStatusBar bar(std::make_unique<KRStatusBarStrip>());
    EXPECT_EQ(KRMenuBar::height(), KRStatusBarStrip::kThickness);
    // The cast holds because the bar was built with a strip just above.
    auto& strip = static_cast<KRStatusBarStrip&>(bar.host());
    EXPECT_FALSE(strip.window()->isVisible());

    OwnedView first(QStringLiteral("37%"));
    OwnedView second(QStringLiteral("48°C"));
    const auto older = bar.statusItemWithVariableLength();
    older->setView(first.view.get());
    const auto newer = bar.statusItemWithVariableLength();
    newer->setView(second.view.get());
    newer->setToolTip(QStringLiteral("TMP 48°C"));
    settle();

    ASSERT_TRUE(strip.window()->isVisible());
    EXPECT_EQ(bar.items().front(), newer);
    const QRect left = newer->screenGeometry();
    const QRect right = older->screenGeometry();
    EXPECT_LT(left.right(), right.left());
    EXPECT_EQ(left.height(), KRStatusBarStrip::kThickness);
    // The strip shows the view itself, so the item's tooltip has to arrive at that widget.
    EXPECT_EQ(second.view->toolTip(), QStringLiteral("TMP 48°C"));
    const QRect window = strip.window()->geometry();
    EXPECT_EQ(window.top(), available().top());
    // QRect::right() is left + width - 1. Both sides use it, so the missing pixel cancels out.
    EXPECT_EQ(window.right(), available().right());
    // Two items have one gap between them and a margin at either end: views 30 and 40 wide would
    // give 70 plus one spacing plus two margins.
    EXPECT_EQ(window.width(), first.view->sizeHint().width() + second.view->sizeHint().width() +
                                  KRStatusBarStrip::kItemSpacing + 2 * KRStatusBarStrip::kMargin);

    // A wider text widens its item and the strip, which stays at the right edge.
    const int before = right.width();
    first.label->setText(QStringLiteral("100% of all cores"));
    settle();
    EXPECT_GT(older->screenGeometry().width(), before);
    // The item may be wider than its text but must not cut it off.
    EXPECT_GE(older->screenGeometry().width(), first.label->sizeHint().width());
    EXPECT_EQ(strip.window()->geometry().right(), available().right());

    // Taken out, a view goes back to its owner unshown; the last one out hides the strip.
    bar.removeStatusItem(newer);
    EXPECT_EQ(second.view->parentWidget(), nullptr);
    EXPECT_FALSE(second.view->isVisible());
    // The item is still held here and can be asked after it left the bar; with no place on the
    // screen its geometry is empty.
    EXPECT_TRUE(newer->screenGeometry().isEmpty());
    EXPECT_EQ(KRStatusItem::itemForView(second.view.get()), nullptr);
    bar.removeStatusItem(older);
    settle();
    EXPECT_FALSE(strip.window()->isVisible());
}

TEST(KRStatusBarStrip, AViewOutlivesTheBarThatShowedIt) {
    // Declared outside the block so that the bar goes first. A view still parented to the bar's
    // window would be deleted with that window, and then a second time by its owner.
    OwnedView owned(QStringLiteral("2.00"));
    {
        KRStatusBar bar(std::make_unique<KRStatusBarStrip>());
        bar.statusItemWithVariableLength()->setView(owned.view.get());
        settle();
        EXPECT_NE(owned.view->parentWidget(), nullptr);
    }
    EXPECT_EQ(owned.view->parentWidget(), nullptr);
}

TEST(KRStatusBarTray, DrawsTheViewAsTheIconAndReplacesItOnlyWhenThePictureChanges) {
    KRStatusBar bar(std::make_unique<KRStatusBarTray>());
    auto& tray = static_cast<KRStatusBarTray&>(bar.host());
    OwnedView owned(QStringLiteral("37%"));
    const auto item = bar.statusItemWithVariableLength();
    item->setView(owned.view.get());
    item->setToolTip(QStringLiteral("CPU 37%"));
    settle();

    QSystemTrayIcon* icon = tray.trayIcon(*item);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), QStringLiteral("CPU 37%"));
    const QSize drawn = icon->icon().availableSizes().value(0);
    // Icon sizes are in device pixels, so logical sizes are multiplied by the ratio: a thickness
    // of 22 at ratio 2 would be 44.
    EXPECT_EQ(drawn.height(), KRStatusBarTray::kDefaultThickness * qApp->devicePixelRatio());
    // Reads the size hint at each call, so the same lambda gives the new expected width after the
    // text changes.
    const auto iconWidth = [&owned] {
        return (owned.view->sizeHint().width() + 2 * KRStatusBarTray::kIconPadding) *
               qApp->devicePixelRatio();
    };
    EXPECT_EQ(drawn.width(), iconWidth());
    // The icon is the view's picture as drawn, scaled down only into a smaller tray.
    const QImage picture = KRStatusBarTray::renderView(
        *owned.view, KRStatusBarTray::kDefaultThickness, qApp->devicePixelRatio());
    EXPECT_EQ(icon->icon().pixmap(drawn).toImage(), picture);
    const QSize half = drawn / 2;
    // Dividing a QSize rounds, so the expected size is fitted into the half rather than taken as
    // the half: 51 x 22 halves to 26 x 11, and keeping the proportions gives 25 x 11.
    EXPECT_EQ(icon->icon().actualSize(half), drawn.scaled(half, Qt::KeepAspectRatio));
    QImage painted(drawn, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(qApp->devicePixelRatio());
    // A new QImage has undefined contents, which would show through the transparent parts of the
    // icon and spoil the comparison.
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    icon->icon().paint(&painter, QRect(QPoint(), painted.deviceIndependentSize().toSize()));
    painter.end();
    EXPECT_EQ(painted, picture);
    // The view is laid out and painted, but never mapped on the screen.
    EXPECT_TRUE(owned.view->testAttribute(Qt::WA_DontShowOnScreen));

    const qint64 first = icon->icon().cacheKey();
    // Asks for a repaint although nothing differs. The picture drawn again equals the last one, so
    // the icon must stay as it is, which its unchanged cache key shows.
    owned.label->update();
    owned.label->setText(QStringLiteral("37%"));
    settle();
    EXPECT_EQ(icon->icon().cacheKey(), first);

    owned.label->setText(QStringLiteral("100%"));
    settle();
    EXPECT_NE(icon->icon().cacheKey(), first);
    EXPECT_EQ(icon->icon().availableSizes().value(0).width(), iconWidth());

    int activations = 0;
    QObject::connect(item.get(), &KRStatusItem::activated, [&activations] { ++activations; });
    // The signals are emitted by hand in place of real clicks. Only Trigger, the plain click, may
    // reach the item, so the count stops at 1.
    emit icon->activated(QSystemTrayIcon::Trigger);
    emit icon->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(activations, 1);

    bar.removeStatusItem(item);
    EXPECT_EQ(tray.trayIcon(*item), nullptr);
    EXPECT_FALSE(owned.view->isVisible());
}

TEST(KRPopover, SitsUnderItsAnchorWithinTheScreen) {
    const QRect screen(0, 0, 1000, 700);
    const QSize size(280, 300);
    struct Case {
        const char* label;
        QRect anchor;
        // The preferred side: MinY is below the anchor and MaxY above, and the panel changes sides
        // when it does not fit. Below the bottom tray it would start at 700, the end of the
        // screen, so it goes to 678 - 300 = 378. Above an anchor at 100 it would start at -200, so
        // it goes to 100 + 22 = 122.
        KRPopover::Edge edge;
        QRect expected;
    };
    // The panel is centred on the anchor and then pushed inside the screen. For the first case the
    // centre is 400 + 30 = 430, less half of 280 gives 290. At the right edge 980 - 140 = 840
    // would end at 1120, so the left side moves to 1000 - 280 = 720; at the left edge 20 - 140 =
    // -120 becomes 0.
    const Case cases[] = {
        {"centred below", QRect(400, 0, 60, 22), KRPopover::Edge::MinY, QRect(290, 22, 280, 300)},
        {"kept inside the right edge", QRect(960, 0, 40, 22), KRPopover::Edge::MinY,
         QRect(720, 22, 280, 300)},
        {"kept inside the left edge", QRect(0, 0, 40, 22), KRPopover::Edge::MinY,
         QRect(0, 22, 280, 300)},
        {"above a bottom tray", QRect(500, 678, 40, 22), KRPopover::Edge::MinY,
         QRect(380, 378, 280, 300)},
        {"above when asked", QRect(500, 400, 40, 22), KRPopover::Edge::MaxY,
         QRect(380, 100, 280, 300)},
        {"below when there is no room above", QRect(500, 100, 40, 22), KRPopover::Edge::MaxY,
         QRect(380, 122, 280, 300)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KRPopover::panelGeometry(c.anchor, size, c.edge, screen), c.expected) << c.label;
    }
}

TEST(KRPopover, OpensUnderTheStatusItemOfItsViewAndKeepsItsContent) {
    KRStatusBar bar(std::make_unique<KRStatusBarStrip>());
    OwnedView owned(QStringLiteral("48°C"));
    const auto item = bar.statusItemWithVariableLength();
    item->setView(owned.view.get());
    settle();

    KRPopover popover;
    auto content = std::make_unique<QLabel>(QStringLiteral("panel"));
    content->setFixedSize(300, 200);
    // The popover takes the content over, so the test keeps a QPointer, which turns null instead
    // of dangling if the content is deleted.
    QPointer<QWidget> kept = content.get();
    popover.setContentViewController(std::move(content));

    popover.showRelativeToRect(owned.view->rect(), owned.view.get(), KRPopover::Edge::MinY);
    settle();
    ASSERT_TRUE(popover.isShown());
    const QRect anchor = item->screenGeometry();
    // QRect::bottom() is the last row inside the anchor, so the popover starts on the row after
    // it: an anchor of height 22 at 0 has bottom 21 and the popover's top is 22.
    EXPECT_EQ(popover.geometry().top(), anchor.bottom() + 1);
    // The fixed 300 x 200 of the content plus one pixel on each side.
    EXPECT_EQ(popover.size(), QSize(302, 202));
    popover.performClose();
    EXPECT_FALSE(popover.isShown());

    // Shown again, it is the same content.
    popover.showRelativeToRect(owned.view->rect(), owned.view.get(), KRPopover::Edge::MinY);
    EXPECT_TRUE(popover.isShown());
    EXPECT_EQ(popover.contentViewController(), kept.data());
    popover.performClose();

    KRPopover empty;
    empty.showRelativeToRect(owned.view->rect(), owned.view.get(), KRPopover::Edge::MinY);
    // With no content there is no size to follow, so the fixed empty size applies.
    EXPECT_EQ(empty.size(), KRPopover::kEmptySize);
    empty.performClose();
}
