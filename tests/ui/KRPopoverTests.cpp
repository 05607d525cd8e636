/*
 * Checks where a side popover is placed, how an attached popover works together with the one that
 * owns it, and how a popover reacts to its content and anchor. Placement is tested as a pure
 * calculation on rectangles, with no window shown. The other tests open real popovers on an anchor
 * window and let the event loop run before they read geometry, since showing and resizing take
 * effect through queued events.
 */
#include "platform/ui/KRPopover.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Handling one event can post others, such as a layout request that leads to a resize, so a single
// pass may not be enough.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

std::unique_ptr<QLabel> fixedContent(const QSize& size) {
    auto content = std::make_unique<QLabel>(QStringLiteral("panel"));
    content->setFixedSize(size);
    return content;
}

// A window standing where a panel would, to anchor popovers to.
struct Anchor {
    Anchor() {
        window.setGeometry(400, 100, 280, 400);
        row = new QWidget(&window);
        // A child's geometry is relative to its window, so with the window at y 100 the row lies
        // at y 160 on the screen.
        row->setGeometry(0, 60, 280, 19);
        window.show();
        settle();
    }
    QWidget window;
    QWidget* row;
};

// To the left, x is the anchor's left edge less the width: 600 - 340 = 260. To the right it is the
// anchor's far edge: 100 + 280 = 380. The panel is centred on the row's height, 200 + (19 - 300) /
// 2 = 60, and then moved into the screen: a row at y 690 would give 545, which becomes 700 - 300 =
// 400. When neither side fits, the asked side stays and x is clamped to 0, over the anchor.
TEST(KRPopover, StandsBesideItsAnchorAndTakesTheOtherSideWithoutRoom) {
    const QRect screen(0, 0, 1000, 700);
    const QSize size(340, 300);
    struct Case {
        const char* label;
        QRect anchor;
        KRPopover::Edge edge;
        QRect expected;
        KRPopover::Edge side;
    };
    const Case cases[] = {
        {"left, centred on the row", QRect(600, 200, 280, 19), KRPopover::Edge::MinX,
         QRect(260, 60, 340, 300), KRPopover::Edge::MinX},
        {"right without room on the left", QRect(100, 200, 280, 19), KRPopover::Edge::MinX,
         QRect(380, 60, 340, 300), KRPopover::Edge::MaxX},
        {"left without room on the right", QRect(600, 200, 280, 19), KRPopover::Edge::MaxX,
         QRect(260, 60, 340, 300), KRPopover::Edge::MinX},
        {"kept within the top", QRect(600, 10, 280, 19), KRPopover::Edge::MinX,
         QRect(260, 0, 340, 300), KRPopover::Edge::MinX},
        {"kept within the bottom", QRect(600, 690, 280, 10), KRPopover::Edge::MinX,
         QRect(260, 400, 340, 300), KRPopover::Edge::MinX},
        {"no room on either side: the asked side, within the screen", QRect(200, 200, 700, 19),
         KRPopover::Edge::MinX, QRect(0, 60, 340, 300), KRPopover::Edge::MinX},
    };
    for (const Case& c : cases) {
        const KRPopover::Placement where = KRPopover::placement(c.anchor, size, c.edge, screen);
        EXPECT_EQ(where.geometry, c.expected) << c.label;
        EXPECT_EQ(where.edge, c.side) << c.label;
    }
}

TEST(KRPopover, AnAttachedPopoverGetsThePointerFromItsOwnerAndStaysWhileUsed) {
    Anchor anchor;
    KRPopover owner;
    owner.setContentViewController(fixedContent(QSize(280, 400)));
    owner.showRelativeToRect(anchor.window.rect(), &anchor.window, KRPopover::Edge::MinY);
    KRPopover detail(KRPopover::Behavior::Attached);
    auto button = std::make_unique<QPushButton>(QStringLiteral("Show"));
    button->setFixedSize(120, 40);
    // The popover takes the button over below, so a plain pointer is kept for the later checks.
    QPushButton* shown = button.get();
    detail.setContentViewController(std::move(button));
    detail.setOwnerPopover(&owner);
    detail.showRelativeToRect(anchor.row->rect(), anchor.row, KRPopover::Edge::MinX);
    settle();
    ASSERT_TRUE(owner.isShown());
    ASSERT_TRUE(detail.isShown());
    int clicks = 0;
    QObject::connect(shown, &QPushButton::clicked, [&] { ++clicks; });
    // While the owner holds the pointer, every event reaches it, wherever the pointer is.
    const QPointF over = shown->mapToGlobal(QPointF(20, 20));
    // Only a point outside the owner proves that the event was passed on to the attached popover.
    ASSERT_FALSE(owner.geometry().contains(over.toPoint()));
    const QPointF local = owner.mapFromGlobal(over);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, local, over, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&owner, &event);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(owner.isShown());

    // A click anywhere else closes the owner as ever.
    const QPointF away(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, owner.mapFromGlobal(away), away, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&owner, &press);
    EXPECT_FALSE(owner.isShown());
}

TEST(KRPopover, FollowsItsContentAndClosesWhenItsAnchorGoesAway) {
    Anchor anchor;
    KRPopover popover;
    auto content = fixedContent(QSize(200, 100));
    QLabel* label = content.get();
    popover.setContentViewController(std::move(content));
    popover.showRelativeToRect(anchor.row->rect(), anchor.row, KRPopover::Edge::MinY);
    settle();
    ASSERT_TRUE(popover.isShown());
    const int top = popover.geometry().top();
    // The popover is 2 wider and 2 higher than its content, one unit of frame on each side.
    EXPECT_EQ(popover.size(), QSize(202, 102));

    label->setFixedSize(200, 250);
    settle();
    EXPECT_EQ(popover.size(), QSize(202, 252));
    // The popover grows downwards: its top edge stays put when the content gets higher.
    EXPECT_EQ(popover.geometry().top(), top);

    // Deleting the row also takes it out of its window's children, so the window does not delete
    // it again. The popover must close at once, as no events are processed before the check.
    delete anchor.row;
    EXPECT_FALSE(popover.isShown());
}

} // namespace
