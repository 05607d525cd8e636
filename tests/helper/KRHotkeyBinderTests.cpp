/*
 * Checks how shortcut text is parsed into modifiers and an X keysym, and how a binder grabs such
 * shortcuts on a display. The binder tests send real key presses to a test X display and wait for
 * the bound action to run, since presses arrive asynchronously. Tests that need the display are
 * skipped without it.
 */
#include "platform/hotkeys/KRHotkeyBinder.h"
#include "platform/hotkeys/KRKeyShortcut.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/helper/KRTestDisplay.h"

#include <gtest/gtest.h>

namespace {

TEST(KRKeyShortcutTest, ParsesThePortableTextForm) {
    using S = KRKeyShortcut;
    // For invalid text only the flag is compared; the modifiers and keysym are ignored.
    struct Case {
        const char* text;
        bool valid;
        std::uint16_t modifiers;
        std::uint32_t keysym;
    };
    for (const Case& c : {
             // Modifier names match in any case and a letter gives its lower-case keysym. In
             // "Ctrl++" the last plus is the key itself. Function keys count up from F1 at 0xffbe,
             // so F5 is 0xffc2 and F12 is 0xffc9; X defines them up to F35, so F36 is refused.
             Case{"Ctrl+Alt+K", true, S::Ctrl | S::Alt, 'k'},
             Case{"meta+shift+F5", true, S::Meta | S::Shift, 0xffc2},
             Case{"Ctrl++", true, S::Ctrl, '+'},
             Case{"Alt+PgDown", true, S::Alt, 0xff56},
             Case{"F12", true, 0, 0xffc9},
             Case{"", false, 0, 0},
             Case{"Ctrl+Alt", false, 0, 0},
             Case{"Hyper+K", false, 0, 0},
             Case{"Ctrl+F36", false, 0, 0},
         }) {
        const auto shortcut = KRKeyShortcut::fromString(QString::fromLatin1(c.text));
        ASSERT_EQ(shortcut.has_value(), c.valid) << c.text;
        if (shortcut) {
            EXPECT_EQ(shortcut->modifiers(), c.modifiers) << c.text;
            EXPECT_EQ(shortcut->keysym(), c.keysym) << c.text;
        }
    }
}

TEST(KRHotkeyBinderTest, WithoutADisplayNothingIsBound) {
    KRHotkeyBinder binder(QStringLiteral(":999"));
    EXPECT_FALSE(binder.isAvailable());
    EXPECT_FALSE(binder.bind(QStringLiteral("a"), *KRKeyShortcut::fromString("Ctrl+K"), [] {}));
}

class KRHotkeyBinderDisplayTest : public testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running.
    void SetUp() override {
        if (!display.isValid()) {
            GTEST_SKIP() << "no Xvfb or xdotool";
        }
    }
    KRTestDisplay display;
};

TEST_F(KRHotkeyBinderDisplayTest, GrabbedKeysRunTheirActionWhateverTheLocks) {
    KRHotkeyBinder binder(display.name());
    ASSERT_TRUE(binder.isAvailable());
    int presses = 0;
    ASSERT_TRUE(binder.bind(QStringLiteral("a"), *KRKeyShortcut::fromString("Ctrl+Alt+K"),
                            [&] { ++presses; }));
    ASSERT_TRUE(display.sendKeys(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(krWaitUntil([&] { return presses == 1; }));

    // NumLock on: the lock variant of the grab still matches.
    ASSERT_TRUE(display.sendKeys(QStringLiteral("Num_Lock")));
    // X compares the whole modifier state of a grab, so with NumLock on a grab for Ctrl+Alt alone
    // would not match.
    ASSERT_TRUE(display.sendKeys(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(krWaitUntil([&] { return presses == 2; }));
    ASSERT_TRUE(display.sendKeys(QStringLiteral("Num_Lock")));

    // Rebinding the name replaces the old grab.
    ASSERT_TRUE(binder.bind(QStringLiteral("a"), *KRKeyShortcut::fromString("Ctrl+Alt+J"),
                            [&] { presses += 10; }));
    ASSERT_TRUE(display.sendKeys(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(display.sendKeys(QStringLiteral("ctrl+alt+j")));
    ASSERT_TRUE(krWaitUntil([&] { return presses >= 12; }));
    KRMainQueue::drainFor(std::chrono::milliseconds(200));
    EXPECT_EQ(presses, 12);
}

TEST_F(KRHotkeyBinderDisplayTest, AGrabHeldElsewhereIsAConflictNotAFailure) {
    KRHotkeyBinder first(display.name());
    KRHotkeyBinder second(display.name());
    const auto shortcut = *KRKeyShortcut::fromString("Ctrl+Shift+L");
    ASSERT_TRUE(first.bind(QStringLiteral("a"), shortcut, [] {}));
    EXPECT_FALSE(second.bind(QStringLiteral("a"), shortcut, [] {}));
    EXPECT_FALSE(second.isBound(QStringLiteral("a")));
    // The loser holds none of the variants, so the owner's unbind frees the combination.
    first.unbind(QStringLiteral("a"));
    EXPECT_TRUE(second.bind(QStringLiteral("a"), shortcut, [] {}));
}

} // namespace
