/*
 * Tries the shared controls in two ways: static functions are asked for their rules, and live
 * widgets are sent Qt events or rendered to show the rules at work. The text field's shortcuts and
 * the table row's selection get both, first a table of cases and then a widget. The tracking table
 * and the stack view receive pointer events directly, and each gets one more event after its
 * receiver has been let go, because the controls can outlive whoever listens to them.
 */
#include "app/shell/KRLoadingHUDView.h"
#include "app/shell/KRStackView.h"
#include "app/shell/KRTableRowView.h"
#include "app/shell/KRTextField.h"
#include "app/shell/KRTrackingTableView.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

using EditAction = KRTextField::EditAction;

TEST(KRTextField, ShortcutTable) {
    // An empty action means that the field leaves the key alone. The case of the letter makes no
    // difference, Shift being read from the modifiers: Ctrl with "A" still selects all. The keypad
    // flag is ignored, while an added Alt makes the shortcut a different one.
    struct Case {
        Qt::KeyboardModifiers modifiers;
        QString key;
        std::optional<EditAction> action;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Case cases[] = {
        {ctrl, "x", EditAction::Cut},
        {ctrl, "c", EditAction::Copy},
        {ctrl, "v", EditAction::Paste},
        {ctrl, "z", EditAction::Undo},
        {ctrl, "A", EditAction::SelectAll},
        {ctrl | Qt::ShiftModifier, "z", EditAction::Redo},
        {ctrl | Qt::ShiftModifier, "Z", EditAction::Redo},
        {ctrl | Qt::KeypadModifier, "v", EditAction::Paste},
        {ctrl | Qt::AltModifier, "z", std::nullopt},
        {ctrl | Qt::ShiftModifier, "x", std::nullopt},
        {Qt::NoModifier, "z", std::nullopt},
        {Qt::MetaModifier, "c", std::nullopt},
        {ctrl, "q", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KRTextField::editActionForKey(c.modifiers, c.key), c.action)
            << c.key.toStdString() << " " << c.modifiers.toInt();
    }
}

TEST(KRTextField, ShortcutsReachTheFocusedField) {
    KRTextField field;
    field.setText(QStringLiteral("fan speed"));
    // Clears any selection, so the selected text below can only come from the shortcut.
    field.setSelection(0, 0);
    // Ctrl+A carries the control character 1 as its text, not the letter, so the field has to work
    // out the key from something other than the bare text.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_TRUE(field.performKeyEquivalent(&selectAll));
    EXPECT_EQ(field.selectedText(), QStringLiteral("fan speed"));

    // The first four characters, "fan ", are selected, so the insertion replaces them and leaves
    // something to undo.
    field.setSelection(0, 4);
    field.insert(QStringLiteral("FAN "));
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    // Sent as an event where the others call performKeyEquivalent directly, which shows that
    // ordinary key handling leads to the same action.
    QApplication::sendEvent(&field, &undo);
    EXPECT_EQ(field.text(), QStringLiteral("fan speed"));
    QKeyEvent redo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(field.performKeyEquivalent(&redo));
    EXPECT_EQ(field.text(), QStringLiteral("FAN speed"));

    QKeyEvent optionZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(field.performKeyEquivalent(&optionZ));
}

TEST(KRTableRowView, SelectionShapesAndColoursPerModeAndTheme) {
    const QRectF bounds(0, 0, 200, 40);
    struct Case {
        unsigned mode;
        std::optional<QRectF> rect;
        double radius;
    };
    // In a row of 200 by 40, mode 0 leaves 10 at the sides and 2.5 above and below: 200 - 20 = 180
    // and 40 - 5 = 35. Mode 2 starts 2 from the top and ends at 30, leaving 10 free beneath. Mode
    // 3 has no shape.
    const Case cases[] = {
        {0, QRectF(10, 2.5, 180, 35), 5},
        {1, QRectF(0, 0, 200, 40), 0},
        {2, QRectF(10, 2, 180, 28), 5},
        {3, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto shape = KRTableRowView::selectionShape(c.mode, bounds);
        // Stops on a mismatch, so c.rect is known to hold a value wherever shape does.
        ASSERT_EQ(shape.has_value(), c.rect.has_value()) << c.mode;
        if (shape) {
            EXPECT_EQ(shape->rect, *c.rect) << c.mode;
            EXPECT_EQ(shape->radius, c.radius) << c.mode;
        }
    }
    EXPECT_EQ(KRTableRowView::selectionColor(0, false), QColor::fromRgbF(0, 0, 0, 0.1));
    EXPECT_EQ(KRTableRowView::selectionColor(2, true), QColor::fromRgbF(1, 1, 1, 0.12));
    EXPECT_EQ(KRTableRowView::selectionColor(1, false), QColor::fromRgbF(0.9, 0.9, 0.9));
    EXPECT_EQ(KRTableRowView::selectionColor(1, true), QColor::fromRgbF(0.22, 0.22, 0.22));
}

TEST(KRTableRowView, NoHighlightStyleDrawsNoSelection) {
    for (unsigned mode : {0u, 1u, 2u}) {
        KRTableRowView row;
        row.resize(200, 40);
        row.setMode(mode);
        row.setSelected(true);
        QImage image(row.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // DrawChildren alone leaves out the window background that render() would otherwise paint,
        // so the white stays unless the row draws a selection. The point (100, 20) lies within the
        // shapes of all three modes.
        row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_NE(image.pixelColor(100, 20), QColor(Qt::white)) << mode;
        // The row stays selected and only the style changes, so the white centre is due to the
        // style.
        row.setSelectionHighlightStyle(KRTableRowView::SelectionHighlightStyleNone);
        image.fill(Qt::white);
        row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(image.pixelColor(100, 20), QColor(Qt::white)) << mode;
        EXPECT_EQ(row.interiorBackgroundStyle(), KRTableRowView::BackgroundStyleNormal);
    }
}

namespace {

// Notes the calls in the order they come, and the position of the moves only.
class HoverRecorder : public KRTrackingTableViewDelegate {
public:
    void trackingTableViewMouseEntered(KRTrackingTableView*, const QPointF&) override {
        events << "entered";
    }
    void trackingTableViewMouseMoved(KRTrackingTableView*, const QPointF& position) override {
        events << "moved";
        last = position;
    }
    void trackingTableViewMouseExited(KRTrackingTableView*, const QPointF&) override {
        events << "exited";
    }
    QStringList events;
    QPointF last;
};

} // namespace

TEST(KRTrackingTableView, PointerTrackingReachesTheDelegate) {
    KRTrackingTableView table;
    table.resize(200, 100);
    auto recorder = std::make_shared<HoverRecorder>();
    table.setTrackingDelegate(recorder);
    // Scrolling views receive pointer events on their viewport, so the events go there and not to
    // the table.
    QWidget* viewport = table.viewport();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(viewport, &enter);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 30), QPointF(20, 30), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(recorder->events, (QStringList{"entered", "moved", "exited"}));
    EXPECT_EQ(recorder->last, QPointF(20, 30));

    // The test gives up its own reference. If that was the last one, the next move finds no
    // delegate and has to pass without a crash, which is all this step checks.
    recorder.reset();
    QApplication::sendEvent(viewport, &move);
}

TEST(KRStackView, PressReachesTheTargetWhileItLives) {
    KRStackView stack;
    int clicks = 0;
    {
        QObject target;
        // Naming target as the context object ties the connection to its life: Qt drops it when
        // target is destroyed at the end of the block.
        QObject::connect(&stack, &KRStackView::clicked, &target,
                         [&clicks, &stack](KRStackView* sender) {
                             EXPECT_EQ(sender, &stack);
                             ++clicks;
                         });
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&stack, &press);
    }
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The lambda's captures are still alive, so a connection left in place would count this press
    // as a second click.
    QApplication::sendEvent(&stack, &press);
    EXPECT_EQ(clicks, 1);
}

TEST(KRLoadingHUDView, SpinnerTurnsCentredFromSetUp) {
    KRLoadingHUDView hud;
    hud.resize(100, 80);
    hud.show();
    ASSERT_NE(hud.spinner(), nullptr);
    EXPECT_TRUE(hud.spinner()->isAnimating());
    // The spinner is 32 by 32 in a HUD of 100 by 80, so centring gives (100 - 32) / 2 = 34 and (80
    // - 32) / 2 = 24.
    EXPECT_EQ(hud.spinner()->geometry(), QRect(34, 24, 32, 32));
}
