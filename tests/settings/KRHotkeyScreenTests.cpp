#include "app/main/KRHotkeyCell.h"
#include "app/main/KRHotkeyViewController.h"
#include "app/shell/KRHotkeyManager.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/hotkeys/KRHotkeyBinder.h"
#include "platform/hotkeys/KRKeyShortcut.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/helper/KRTestDisplay.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

// A key the user presses on the recorder.
void press(QWidget& recorder, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // sendEvent returns only after the event has been handled, so a stack object is enough and
    // callers can check the outcome on their next line. The recorder gets the event directly,
    // whichever widget has the focus.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&recorder, &event);
}

// Takes the position in the widget's own coordinates and sends press and release as a pair.
void click(QWidget& widget, QPointF at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last button argument is the state after the event: the left button is still held
        // after a press, and none is after a release.
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
}

// Reads the shared data store, so setupWithAppMode has to run first. The store's order is kept,
// and the tests rely on it when they address hotkeys by row number.
QList<KRHotkeyItem> categoryItems(quint32 category) {
    QList<KRHotkeyItem> items;
    for (const KRHotkeyItem& item : KRDataManager::shared().settingsDataStore()->hotkeyItems()) {
        if (item.categoryType() == category) {
            items.append(item);
        }
    }
    return items;
}

// The sheet of the sensors pane, over the main application's own defaults.
class KRHotkeyViewControllerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        KRDataManager::setupWithAppMode(KRAppModeMain);
        auto widget = KRNibRegistry::shared().instantiateController(
            KRHotkeyViewController::storyboardName, KRHotkeyViewController::storyboardIdentifier);
        // The registry hands out a general widget pointer. release() gives up its ownership and
        // the cast passes it on to sheet; a controller of another class would give null and stop
        // at the assertion below.
        sheet.reset(qobject_cast<KRHotkeyViewController*>(widget.release()));
        ASSERT_TRUE(sheet);
        // With no probe, a recorded shortcut is not tried on a display, so these tests run without
        // an X server. The display test sets its own probe later.
        sheet->setShortcutProbe(nullptr);
        sheet->setHotkeyItems(categoryItems(0));
        sheet->updateUI();
        sheet->resize(460, 320);
        // Has to be set before show(): the sheet then goes through showing and layout without a
        // window appearing on the screen.
        sheet->setAttribute(Qt::WA_DontShowOnScreen);
        sheet->show();
    }

    // Dereferences the cell without a check, so the row must exist: 0 to 3 for the four hotkeys of
    // category 0.
    KRShortcutRecorder& recorder(int row) { return *sheet->cellForRow(row)->shortcutView(); }

    // Members are built in this order and destroyed in reverse, so the bus is there before the
    // defaults are fetched and outlives the sheet.
    KRPrivateSessionBus bus;
    KRUserDefaults& own = KRUserDefaults::standardUserDefaults();
    std::unique_ptr<KRHotkeyViewController> sheet;
};

TEST_F(KRHotkeyViewControllerTest, OneRowPerHotkeyOfThePane) {
    EXPECT_EQ(sheet->sectionField()->text(), QStringLiteral("Hotkeys"));
    EXPECT_EQ(sheet->closeButton()->text(), QStringLiteral("Close"));
    // An assertion and not an expectation, because the loop below indexes titles and cells up to
    // row 3.
    ASSERT_EQ(sheet->tableView()->numberOfRows(), 4);
    const QStringList titles = {"Open or close the sensor menu", "Fans: System control",
                                "Fans: Auto Boost", "Fans: Next fan set"};
    for (int row = 0; row < 4; ++row) {
        KRHotkeyCell* cell = sheet->cellForRow(row);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->objectName(), KRHotkeyCell::cellIdentifier);
        EXPECT_EQ(cell->titleTextField()->text(), titles.at(row));
        // Ties each recorder to the defaults key of the item in the same row. The other tests
        // depend on this when they take row 0 for the menu hotkey and row 1 for the system fan
        // hotkey.
        EXPECT_EQ(cell->shortcutView()->defaultsKey(), sheet->hotkeyItems().at(row).key());
        EXPECT_EQ(sheet->tableView()->rowViewForRow(row)->objectName(), QStringLiteral("tableRow"));
        EXPECT_EQ(sheet->tableView()->rowViewForRow(row)->mode(), 0u);
    }
}

TEST_F(KRHotkeyViewControllerTest, EachTitleIsLevelWithItsRecorder) {
    // The vertical centre of a widget in its cell, where the recorder draws its text.
    const auto middle = [](const QWidget& widget, const QWidget& cell) {
        return widget.mapTo(&cell, QPointF(0, widget.height() / 2.0)).y();
    };
    const auto expectLevel = [&](int row) {
        KRHotkeyCell* cell = sheet->cellForRow(row);
        ASSERT_TRUE(cell) << row;
        QApplication::processEvents();
        EXPECT_NEAR(middle(*cell->titleTextField(), *cell), middle(*cell->shortcutView(), *cell), 1)
            << row;
    };
    for (int row = 0; row < 4; ++row) {
        expectLevel(row);
    }
    // A refused shortcut's message goes under the title without moving it off the recorder.
    own.setObject(QStringLiteral("Meta+Shift+C"), KRHotkeyManager::kOpenCloseCPUMenuKey);
    recorder(0).startRecording();
    press(recorder(0), Qt::Key_C, Qt::MetaModifier | Qt::ShiftModifier);
    ASSERT_FALSE(sheet->cellForRow(0)->messageField()->isHidden());
    expectLevel(0);
    own.removeObject(KRHotkeyManager::kOpenCloseCPUMenuKey);
}

TEST_F(KRHotkeyViewControllerTest, RecordingWritesTheOwnDefaultsInTheTextForm) {
    KRShortcutRecorder& first = recorder(0);
    click(first, QPointF(20, 10));
    ASSERT_TRUE(first.isRecording());
    // Modifiers alone and plain keys do not end the recording.
    press(first, Qt::Key_Control, Qt::ControlModifier);
    press(first, Qt::Key_K);
    EXPECT_TRUE(first.isRecording());
    press(first, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(first.isRecording());
    EXPECT_EQ(own.stringForKey(KRHotkeyManager::kOpenCloseMenuKey), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_TRUE(KRKeyShortcut::fromString(first.shortcutText()));

    // A function key alone is a shortcut too; Escape leaves the stored one.
    KRShortcutRecorder& second = recorder(1);
    second.startRecording();
    press(second, Qt::Key_F8);
    EXPECT_EQ(own.stringForKey(KRHotkeyManager::kFanControlSystemKey), QStringLiteral("F8"));
    second.startRecording();
    press(second, Qt::Key_Escape);
    EXPECT_FALSE(second.isRecording());
    EXPECT_EQ(second.shortcutText(), QStringLiteral("F8"));

    // Backspace clears it.
    second.startRecording();
    press(second, Qt::Key_Backspace);
    // An invalid variant means that the entry is gone; an empty string stored under the key would
    // still be valid.
    EXPECT_FALSE(own.objectForKey(KRHotkeyManager::kFanControlSystemKey).isValid());
    EXPECT_TRUE(second.shortcutText().isNull());
}

TEST_F(KRHotkeyViewControllerTest, AShortcutOfAnotherHotkeyIsRefusedInTheRow) {
    // The processor panel's hotkey, in the other pane's sheet.
    own.setObject(QStringLiteral("Meta+Shift+C"), KRHotkeyManager::kOpenCloseCPUMenuKey);
    KRShortcutRecorder& first = recorder(0);
    first.startRecording();
    // The stored text reads Meta+Shift+C, while the recorder writes Shift before Meta, as the
    // Shift+Meta+S below shows. The conflict therefore has to be found whatever the order of the
    // modifiers in the text.
    press(first, Qt::Key_C, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_FALSE(own.objectForKey(KRHotkeyManager::kOpenCloseMenuKey).isValid());
    KRHotkeyCell* cell = sheet->cellForRow(0);
    // isHidden() tells whether the field itself was hidden, without depending on the state of its
    // parents.
    EXPECT_FALSE(cell->messageField()->isHidden());
    EXPECT_EQ(cell->messageField()->text(),
              QStringLiteral("Already the shortcut of “Open or close the CPU menu”"));

    // A free one is taken and the message goes.
    first.startRecording();
    press(first, Qt::Key_S, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(own.stringForKey(KRHotkeyManager::kOpenCloseMenuKey), QStringLiteral("Shift+Meta+S"));
    EXPECT_TRUE(cell->messageField()->isHidden());
    // Recording its own shortcut again is no conflict.
    EXPECT_TRUE(sheet->shortcutConflict(sheet->hotkeyItems().at(0), "Shift+Meta+S").isNull());
    // Only the displayed text says Super; the stored form keeps Meta, which is what fromString
    // reads.
    EXPECT_EQ(KRShortcutRecorder::displayText("Shift+Meta+S"), QStringLiteral("Shift+Super+S"));
}

TEST_F(KRHotkeyViewControllerTest, AShortcutTakenOnTheDisplayIsRefusedInTheRow) {
    KRTestDisplay display;
    if (!display.isValid()) {
        GTEST_SKIP() << "no Xvfb or xdotool";
    }
    // A second binder on the same display plays the other application. It must hold its shortcut
    // before the recorder tries the same one.
    KRHotkeyBinder otherApplication(display.name());
    ASSERT_TRUE(otherApplication.bind(QStringLiteral("theirs"),
                                      *KRKeyShortcut::fromString("Ctrl+Alt+T"), [] {}));
    sheet->setShortcutProbe(std::make_shared<KRHotkeyBinder>(display.name()));
    KRShortcutRecorder& second = recorder(1);
    second.startRecording();
    press(second, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(own.objectForKey(KRHotkeyManager::kFanControlSystemKey).isValid());
    EXPECT_EQ(sheet->cellForRow(1)->messageField()->text(),
              QStringLiteral("Another application uses this shortcut"));
    // The probe holds nothing afterwards: once the other application lets go, it is free.
    otherApplication.unbind(QStringLiteral("theirs"));
    second.startRecording();
    press(second, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(own.stringForKey(KRHotkeyManager::kFanControlSystemKey),
              QStringLiteral("Ctrl+Alt+T"));
    // The other binder goes on working after its unbind: a new identifier with a combination not
    // used so far is accepted.
    EXPECT_TRUE(otherApplication.bind(QStringLiteral("again"),
                                      *KRKeyShortcut::fromString("Ctrl+Alt+Y"), [] {}));
}

TEST(KRKeyShortcutTextTest, KeysBecomeTheTextFormTheBinderReads) {
    // The global flag says whether the text may serve as a hotkey. In the table, a function key
    // passes alone, while other keys need a modifier and Shift is not enough: F12 passes, Shift+A
    // and Space do not.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool global;
    };
    for (const Case& c : {
             // Modifiers come out in a fixed order, so Meta with Shift gives Shift+Meta+F5. In
             // Ctrl++ the second plus is the key and not a separator. A modifier alone or a volume
             // key gives an empty text, even with Ctrl held.
             Case{Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+K", true},
             Case{Qt::Key_F5, Qt::MetaModifier | Qt::ShiftModifier, "Shift+Meta+F5", true},
             Case{Qt::Key_F12, Qt::NoModifier, "F12", true},
             Case{Qt::Key_Plus, Qt::ControlModifier, "Ctrl++", true},
             Case{Qt::Key_PageDown, Qt::AltModifier, "Alt+PgDown", true},
             Case{Qt::Key_A, Qt::ShiftModifier, "Shift+A", false},
             Case{Qt::Key_Space, Qt::NoModifier, "Space", false},
             Case{Qt::Key_Control, Qt::ControlModifier, "", false},
             Case{Qt::Key_VolumeUp, Qt::ControlModifier, "", false},
         }) {
        const QString text = KRKeyShortcut::textForKey(c.key, c.modifiers);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(KRKeyShortcut::isGlobalShortcut(text), c.global) << c.text;
        // An empty text means that the key cannot be recorded, so there is nothing to parse.
        // Shift+A and Space must still parse although they are not global.
        if (!text.isEmpty()) {
            EXPECT_TRUE(KRKeyShortcut::fromString(text)) << c.text;
        }
    }
}

} // namespace
