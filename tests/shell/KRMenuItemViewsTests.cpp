/*
 * Checks the views that draw a menu item's label, value, icon or spacer, from the geometry they
 * compute to the pixels they paint, and then the panel's buttons that start system utilities.
 * Layout, scaling and tinting are tried through static functions; the view tests make a KRMenuItem
 * with item() and mostly let the builder pick the class from its type. Sizes follow the menu bar's
 * height, which is shared by the whole process, so tests that depend on it hold a MenuBarHeight
 * while they make and measure views. The utility test changes the process's PATH and alert
 * presenter in the same way and puts them back before its last checks.
 */
#include "app/shell/KRDropdownAppCell.h"
#include "app/shell/KRMenuItemImageView.h"
#include "app/shell/KRMenuItemLabelView.h"
#include "app/shell/KRMenuItemSpacerView.h"
#include "app/shell/KRMenuItemTextView.h"
#include "app/shell/KRMenuItemViewBuilder.h"
#include "platform/ui/KRLocalNotificationCenter.h"
#include "platform/ui/KRMenuBar.h"
#include "platform/ui/KRModalAlert.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

// Only the type and the value matter to the tests; the fixed identifier is read back later to show
// that a view keeps the item it was made for.
KRMenuItem item(unsigned type, const QString& value) {
    return KRMenuItem(QStringLiteral("TC0P"), type, KRMenuItemSourceSensor, QStringLiteral("CPU"),
                      value, QString());
}

// Holds the shared height for one scope. The destructor sets 0, not the earlier value, and at 0
// the views measure 22.
class MenuBarHeight {
public:
    explicit MenuBarHeight(double height) { KRMenuBar::setHeight(height); }
    ~MenuBarHeight() { KRMenuBar::setHeight(0); }
};

} // namespace

TEST(KRMenuItemLabelView, LettersStackFromTheTopInsideTheItemWhateverItsHeight) {
    // The strip's thickness, trays' thicknesses and the settings pane's chips.
    for (const double height : {16.0, 18.0, 20.0, 22.0, 24.0, 30.0}) {
        const QSizeF size(KRMenuItemLabelView::width, height);
        const QRectF item(QPointF(), size);
        const QFont font = KRMenuItemLabelView::labelFont(height);
        // Labels are put in capitals, so the last one is drawn as QJW. The tail of a Q can reach
        // below the baseline, which tries the gap to the letter under it.
        for (const char* value : {"cpu", "fan", "mem", "pwr", "Qjw"}) {
            const auto letters = KRMenuItemLabelView::letterLayout(
                KRMenuItemLabelView::labelText(value), size, font);
            ASSERT_EQ(letters.size(), 3);
            for (qsizetype i = 0; i < letters.size(); ++i) {
                EXPECT_TRUE(item.contains(letters[i].ink)) << value << " " << i << " in " << height;
                // Each letter lies wholly under the one above it.
                if (i > 0) {
                    // y grows downwards, and a QRectF's bottom is its top plus its height, so
                    // equal values mean that the letters touch without overlapping.
                    EXPECT_LE(letters[i - 1].ink.bottom(), letters[i].ink.top())
                        << value << " " << i << " in " << height;
                }
            }
        }
    }
    const QSizeF size(7, 22);
    const QFont font = KRMenuItemLabelView::labelFont(22);
    const auto cpu =
        KRMenuItemLabelView::letterLayout(KRMenuItemLabelView::labelText("cpu"), size, font);
    ASSERT_EQ(cpu.size(), 3);
    EXPECT_EQ(cpu.at(0).character, QStringLiteral("C"));
    EXPECT_EQ(cpu.at(1).character, QStringLiteral("P"));
    EXPECT_EQ(cpu.at(2).character, QStringLiteral("U"));
    EXPECT_LT(cpu.at(0).origin.y(), cpu.at(1).origin.y());

    // One letter takes the lowest slot.
    const auto one =
        KRMenuItemLabelView::letterLayout(KRMenuItemLabelView::labelText("g"), size, font);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.at(0).character, QStringLiteral("G"));
    // Item size and font are the same as for "cpu", so the two baselines can be compared directly:
    // a lone G sits where the U was.
    EXPECT_EQ(one.at(0).origin.y(), cpu.at(2).origin.y());

    // Longer names are cut to their first three letters. An empty label gives an empty layout, not
    // three blank slots.
    EXPECT_EQ(KRMenuItemLabelView::labelText("memory"), QStringLiteral("MEM"));
    EXPECT_TRUE(KRMenuItemLabelView::letterLayout(QString(), size, font).isEmpty());
}

TEST(KRMenuItemLabelView, DrawsEachLetterInItsSlot) {
    const MenuBarHeight height(0);
    auto view = KRMenuItemViewBuilder::viewWithMenuItem(item(KRMenuItemTypeLabel, "cpu"));
    ASSERT_NE(view, nullptr);
    // No parent lays the view out, so it has to be given its size before it is rendered.
    view->resize(view->sizeHint());
    EXPECT_EQ(view->size(), QSize(7, 22));
    QImage image(view->size(), QImage::Format_ARGB32);
    // Starting from a clear image, any pixel with some alpha was painted by the view.
    image.fill(Qt::transparent);
    view->render(&image);
    const auto letters = KRMenuItemLabelView::letterLayout(
        QStringLiteral("CPU"), QSizeF(view->size()), KRMenuItemLabelView::labelFont(22));
    ASSERT_EQ(letters.size(), 3);
    // The slot is rounded outwards to whole pixels, so a row that a letter covers only partly is
    // searched too. The whole width is searched, as the letters are stacked and only the rows tell
    // them apart.
    const auto inked = [&image](const QRectF& slot) {
        const QRect rows = slot.toAlignedRect();
        for (int y = rows.top(); y <= rows.bottom(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() > 0) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const auto& letter : letters) {
        EXPECT_TRUE(inked(letter.ink)) << letter.character.toStdString();
    }
}

TEST(KRMenuItemTextView, GrowsWhenItsValueDoesAfterUpdate) {
    auto view = KRTwoPhase::make<KRMenuItemTextView>(item(KRMenuItemTypeText, "42"));
    const int narrow = view->sizeHint().width();
    EXPECT_GT(narrow, 0);
    EXPECT_EQ(narrow, KRMenuItemTextView::textWidth("42"));
    // A value equal to its own ceiling is a whole number: the width is rounded up, so the last
    // digit is not cut off.
    EXPECT_EQ(KRMenuItemTextView::textWidth("42"), std::ceil(KRMenuItemTextView::textWidth("42")));
    view->menuItem().setValue(QStringLiteral("4242"));
    view->updateUI();
    EXPECT_GT(view->sizeHint().width(), narrow);
    // There is no updateUI() this time. The hint has to come from the item's present value when
    // asked, and an empty value takes up no width.
    view->menuItem().setValue(QString());
    EXPECT_EQ(view->sizeHint().width(), 0);
}

TEST(KRMenuItemViewBuilder, OneViewPerKnownType) {
    const MenuBarHeight height(0);
    // A null className means that no view is expected, and a width of -1 that the width depends on
    // the font and is not compared.
    struct Case {
        unsigned type;
        const char* className;
        int width;
    };
    const Case cases[] = {
        {KRMenuItemTypeLabel, "KRMenuItemLabelView", 7},
        {KRMenuItemTypeText, "KRMenuItemTextView", -1},
        {KRMenuItemTypeIcon, "KRMenuItemImageView", 22},
        {KRMenuItemTypeSpacer, "KRMenuItemSpacerView", 7},
        {KRMenuItemTypeCustom, nullptr, 0},
        {7, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto view = KRMenuItemViewBuilder::viewWithMenuItem(item(c.type, "51°"));
        if (!c.className) {
            EXPECT_EQ(view, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(view, nullptr) << c.type;
        // The builder returns the base type, so the class is read from the object's meta-object.
        EXPECT_STREQ(view->metaObject()->className(), c.className);
        EXPECT_EQ(view->sizeHint().height(), 22) << "a menu bar of height 0 gives 22";
        if (c.width >= 0) {
            EXPECT_EQ(view->sizeHint().width(), c.width) << c.type;
        }
        EXPECT_EQ(view->menuItem().identifier(), QStringLiteral("TC0P"));
    }
    // This guard overrides the earlier one, which is still alive. Both set 0 when the test ends,
    // so the order of their ends does not matter.
    const MenuBarHeight tall(30);
    auto image = KRMenuItemViewBuilder::viewWithMenuItem(item(KRMenuItemTypeIcon, ""));
    EXPECT_EQ(image->sizeHint(), QSize(30, 30));
}

TEST(KRMenuItemImageView, ScalesDownOnlyKeepingProportions) {
    // Halving 44 by 22 makes it fit the width and gives 22 by 11, not a stretched 22 by 22. Only
    // sizes are compared, so the pixels need no values.
    QImage wide(44, 22, QImage::Format_ARGB32);
    EXPECT_EQ(KRMenuItemImageView::fittedImage(wide, QSize(22, 22)).size(), QSize(22, 11));
    QImage small(16, 16, QImage::Format_ARGB32);
    EXPECT_EQ(KRMenuItemImageView::fittedImage(small, QSize(22, 22)).size(), QSize(16, 16));
    EXPECT_TRUE(KRMenuItemImageView::fittedImage(QImage(), QSize(22, 22)).isNull());
}

TEST(KRMenuItemImageView, DrawsTheShapeInTheGivenColour) {
    // Four pixels in a row: clear, opaque, half clear, clear. The tint has to replace the colour
    // and keep each alpha.
    QImage glyph(4, 1, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    glyph.setPixelColor(1, 0, QColor(0, 0, 0, 255));
    glyph.setPixelColor(2, 0, QColor(0, 0, 0, 128));
    const QImage tinted = KRMenuItemImageView::templateImage(glyph, QColor(255, 255, 255));
    EXPECT_EQ(tinted.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(tinted.pixelColor(1, 0), QColor(255, 255, 255));
    // One step of tolerance allows for rounding when the alpha is blended. Red must still read
    // 255: the half clear pixel is full white at half alpha, not a darker grey.
    EXPECT_NEAR(tinted.pixelColor(2, 0).alpha(), 128, 1);
    EXPECT_EQ(tinted.pixelColor(2, 0).red(), 255);
    EXPECT_TRUE(KRMenuItemImageView::templateImage(QImage(), Qt::white).isNull());
}

TEST(KRMenuItemView, PressReachesTheOwner) {
    auto view = KRMenuItemViewBuilder::viewWithMenuItem(item(KRMenuItemTypeSpacer, ""));
    KRMenuItemView* pressed = nullptr;
    QObject::connect(view.get(), &KRMenuItemView::clicked,
                     [&pressed](KRMenuItemView* sender) { pressed = sender; });
    // A press alone has to emit clicked; no release is sent. sendEvent returns after the event was
    // handled, so the result can be read at once.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    EXPECT_EQ(pressed, view.get());
}

TEST(KRDropdownAppView, UtilitiesStartWithoutAShellAndAMissingOneClosesThePanelWithAnAlert) {
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString marker = bin.filePath("started");
    QFile terminal(bin.filePath("xterm"));
    ASSERT_TRUE(terminal.open(QIODevice::WriteOnly));
    terminal.write("#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + "'\n");
    terminal.close();
    terminal.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));

    int closes = 0;
    const auto token = KRLocalNotificationCenter::defaultCenter().addObserver(
        KRDropdownAppView::shouldClosePopupNotification,
        [&closes](const QString&, const QVariantMap&) { ++closes; });
    auto cell = KRTwoPhase::make<KRDropdownAppCell>();
    EXPECT_EQ(KRDropdownAppCell::cellSize(), QSize(280, 30));
    KRDropdownAppView* bar = cell->appView();
    ASSERT_NE(bar, nullptr);
    bar->terminalButton()->click();
    EXPECT_EQ(closes, 1);
    // The program runs in a process of its own, so the marker appears some time after the click.
    // The wait gives up after 200 * 10 ms, about two seconds.
    for (int i = 0; i < 200 && !QFile::exists(marker); ++i) {
        QThread::msleep(10);
    }
    EXPECT_TRUE(QFile::exists(marker));

    std::vector<KRModalAlert::Alert> alerts;
    KRModalAlert::setPresenter(
        [&alerts](QWidget*, const KRModalAlert::Alert& alert) { alerts.push_back(alert); });
    bar->activityMonitorButton()->click();
    bar->systemInformationButton()->click();
    // The presenter refers to the local alerts, so it is taken away before they go. It and PATH
    // are restored ahead of the ASSERT below, which would leave the test early if it failed.
    KRModalAlert::setPresenter(nullptr);
    qputenv("PATH", path);
    // One close from the terminal and one from each missing program: the panel closes whether or
    // not the start succeeds.
    EXPECT_EQ(closes, 3);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].style, KRModalAlert::Style::Warning);
    EXPECT_EQ(alerts[0].messageText, "Activity Monitor could not be opened.");
    EXPECT_TRUE(alerts[0].informativeText.startsWith(
        "None of these programs is installed: gnome-system-monitor, plasma-systemmonitor"))
        << alerts[0].informativeText.toStdString();
    EXPECT_EQ(alerts[1].messageText, "System Information could not be opened.");
}
