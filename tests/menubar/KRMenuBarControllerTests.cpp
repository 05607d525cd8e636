/*
 * Exercises the processor and sensor menu-bar controllers inside the test process, with no
 * separate application started. A test typically stores menu items, makes a controller from the
 * fixture's services, drives it through its view model, monitor callbacks, clicks or
 * notifications, and reads the outcome back from the status item, the stack layout or the popover.
 * Some changes take effect within the call and are checked on the next line; those that travel
 * through a store or the distributed centre are waited for first. The last test also writes
 * pictures of the strip and an open popover into the build folder.
 */
#include "app/shell/KRDropdownAppCell.h"
#include "app/shell/KRDropdownAppView.h"
#include "app/shell/KRHotkeyManager.h"
#include "app/shell/KRMenuItemTextView.h"
#include "app/shell/KRStackView.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/data/KRThemeManager.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/ui/KRLocalNotificationCenter.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRPalette.h"
#include "platform/ui/KRPopover.h"
#include "platform/ui/KRStatusBarStrip.h"
#include "platform/ui/KRStatusItem.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/menubar/KRTestMenuServices.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Passes the identifier a second time as the fourth argument and fixes the source to the
// processor. Items with a sensor source or an icon name therefore have to call the constructor
// themselves.
KRMenuItem menuItem(const QString& identifier, unsigned type, const QString& value = QString()) {
    return KRMenuItem(identifier, type, KRMenuItemSourceCPU, identifier, value, QString());
}

// Reads the texts from the views on display rather than from the store, so a test sees what the
// controller really put there. Layout entries that are not text views are skipped, so an index
// into the result matches a layout index only while every entry before it is a text view.
QStringList shownTexts(const KRMenuBarController& controller) {
    QStringList texts;
    const QBoxLayout* row = controller.stackView()->stackLayout();
    for (int i = 0; i < row->count(); ++i) {
        if (auto* view = qobject_cast<KRMenuItemTextView*>(row->itemAt(i)->widget())) {
            texts.append(view->menuItem().value());
        }
    }
    return texts;
}

// Counts layout entries of every kind, unlike shownTexts, which keeps text views only.
int arrangedViews(const KRMenuBarController& controller) {
    return controller.stackView()->stackLayout()->count();
}

void settle() {
    // The queue goes first, so that layout and paint events posted by its work are handled by the
    // same call.
    KRMainQueue::drain();
    QApplication::processEvents();
}

class KRMenuBarControllerTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a working
    // bus.
    void SetUp() override { ASSERT_TRUE(services.process.bus.isValid()); }

    // Stores the list as the editors do and waits for its announcement to come back.
    static void storeItems(KRMenuDataStore& store, const KRMenuViewModel& model,
                           const QList<KRMenuItem>& items) {
        store.setActiveItems(items);
        // The sizes are compared first because std::equal takes no end for the second list and
        // would read past a shorter one. A list equal to the one the model already holds meets the
        // condition from the start. A timeout returns from this helper only; the calling test
        // carries on.
        ASSERT_TRUE(krWaitUntil([&] {
            const QList<KRMenuItem>& now = model.activeItems();
            return now.size() == items.size() && std::equal(now.begin(), now.end(), items.begin());
        }));
    }

    // Built anew for each test, as googletest makes a fresh fixture object every time. Controllers
    // are locals of the test bodies, so they are gone before the services they were made from.
    KRTestMenuServices services;
};

TEST_F(KRMenuBarControllerTest, TheItemIsInTheBarWhileEnabledWithItems) {
    const auto controller = services.makeCPUController();
    const KRMenuViewModel& model = *controller->cpuMenuViewModel();
    const QList<KRMenuItem> two = {menuItem("cpu_label", KRMenuItemTypeLabel, "CPU"),
                                   menuItem("cpu_total_usage", KRMenuItemTypeText)};
    struct Case {
        const char* label;
        bool enabled;
        QList<KRMenuItem> items;
        bool present;
        int views;
    };
    // The rows run in order on one controller, each starting from the state the previous one left;
    // the last repeats the first to show that the item comes back. A custom item alone keeps the
    // item in the bar yet arranges no view, hence present with 0 views.
    const Case cases[] = {
        {"enabled with items", true, two, true, 2},
        {"disabled", false, two, false, 0},
        {"enabled without items", true, {}, false, 0},
        {"only a custom item", true, {menuItem("custom", KRMenuItemTypeCustom)}, true, 0},
        {"again with items", true, two, true, 2},
    };
    for (const Case& c : cases) {
        controller->cpuMenuViewModel()->setMenuEnabled(c.enabled);
        storeItems(*services.cpuMenu, model, c.items);
        EXPECT_EQ(controller->statusItem() != nullptr, c.present) << c.label;
        // The bar's own list is checked beside the controller's pointer, so an item that one side
        // dropped and the other kept is noticed.
        EXPECT_EQ(services.bar.items().size(), c.present ? 1u : 0u) << c.label;
        if (c.present) {
            EXPECT_EQ(arrangedViews(*controller), c.views) << c.label;
            // The stack has to be exactly as wide as its content asks, also when a custom item
            // leaves it without views.
            EXPECT_EQ(controller->stackView()->width(), controller->stackView()->sizeHint().width())
                << c.label;
        }
    }
    EXPECT_EQ(controller->stackView()->sizeHint().width() > 0, true);

    // Rebuilding keeps the item and its place; taking it out and back makes a new one.
    const std::shared_ptr<KRStatusItem> kept = controller->statusItem();
    // The same two items in reverse differ from the list the model holds, so the wait covers a
    // real change.
    storeItems(*services.cpuMenu, model, {two.at(1), two.at(0)});
    EXPECT_EQ(controller->statusItem(), kept);
    controller->cpuMenuViewModel()->setMenuEnabled(false);
    EXPECT_EQ(controller->statusItem(), nullptr);
    controller->cpuMenuViewModel()->setMenuEnabled(true);
    ASSERT_NE(controller->statusItem(), nullptr);
    EXPECT_NE(controller->statusItem(), kept);
}

TEST_F(KRMenuBarControllerTest, ProcessorTextsByIdentifier) {
    // The shares add up: 0.2 + 0.174 = 0.374 in use, and 0.626 idle makes 1. Percentages are
    // rounded to the nearest whole number, so 37.4 reads 37% while 62.6 reads 63%.
    KRCPULoadInfo info;
    info.totalUsage = 0.374;
    info.userLoad = 0.2;
    info.systemLoad = 0.174;
    info.idleLoad = 0.626;
    const QList<double> three = {1.25, 2, 0.5};
    const QString uptime = QStringLiteral("3 days, 2 hours");
    struct Case {
        const char* identifier;
        std::optional<KRCPULoadInfo> info;
        QList<double> loads;
        QString uptime;
        QString expected;
    };
    // Absent data has two outcomes. An empty load list or a null uptime gives the placeholder
    // "--", while a list of two asked for its five-minute value gives a null string, as does an
    // identifier with no reading such as cpu_label. A missing processor sample counts as 0%.
    const Case cases[] = {
        {"cpu_total_usage", info, three, uptime, "37%"},
        {"cpu_user_usage", info, three, uptime, "20%"},
        {"cpu_system_usage", info, three, uptime, "17%"},
        {"cpu_idle_usage", info, three, uptime, "63%"},
        {"cpu_total_usage", std::nullopt, {}, uptime, "0%"},
        {"cpu_one_min_avg_load", info, three, uptime, "1.25"},
        {"cpu_five_mins_avg_load", info, three, uptime, "2.00"},
        {"cpu_fifteen_mins_avg_load", info, three, uptime, "0.50"},
        {"cpu_five_mins_avg_load", info, {1.25, 2}, uptime, QString()},
        {"cpu_one_min_avg_load", info, {}, uptime, "--"},
        {"cpu_uptime", info, three, uptime, uptime},
        {"cpu_uptime", info, three, QString(), "--"},
        {"cpu_label", info, three, uptime, QString()},
    };
    for (const Case& c : cases) {
        const QString text = KRCPUMenuBarController::textForIdentifier(
            QString::fromLatin1(c.identifier), c.info, c.loads, c.uptime);
        EXPECT_EQ(text, c.expected) << c.identifier;
        // QString compares null and empty as equal, so the comparison above cannot tell "no text"
        // from "empty text"; nullness is checked on its own.
        EXPECT_EQ(text.isNull(), c.expected.isNull()) << c.identifier;
    }
}

TEST_F(KRMenuBarControllerTest, ProcessorItemShowsPlaceholdersThenSamples) {
    // Values the items were stored with are never shown.
    services.cpuMenu->setActiveItems(
        QList<KRMenuItem>{menuItem("cpu_total_usage", KRMenuItemTypeText, "88%"),
                          menuItem("cpu_one_min_avg_load", KRMenuItemTypeText, "9.99"),
                          menuItem("cpu_uptime", KRMenuItemTypeText, "41 days")});
    // Set before the controller is made, so that the uptime reads as unknown from the first
    // display on.
    services.uptime = QString();
    const auto controller = services.makeCPUController();
    EXPECT_EQ(shownTexts(*controller), QStringList({"0%", "--", "--"}));

    KRCPULoadInfo info;
    info.totalUsage = 0.374;
    controller->cpuMonitorDidReadLoadInfo(info);
    controller->cpuMonitorDidReadLoadAverage({1.25, 2, 0.5});
    // Both callbacks refresh the texts themselves: there is no updateUI or settle in between.
    EXPECT_EQ(shownTexts(*controller), QStringList({"37%", "1.25", "--"}));
    EXPECT_EQ(controller->statusItem()->toolTip(), QStringLiteral("37% 1.25 --"));

    // Fewer than three averages leave the text as it was.
    controller->setLoadValues({3, 4});
    controller->updateUI();
    EXPECT_EQ(shownTexts(*controller), QStringList({"37%", "1.25", "--"}));
}

TEST_F(KRMenuBarControllerTest, SensorTextsFollowTheStoreTheUnitAndTheTicks) {
    KRTestSensorStore& process = services.process;
    const auto cpu = krAddSensorRow(*process.store, 0, QStringLiteral("TC0P"), 40);
    const auto fan = krAddSensorRow(*process.store, 1, QStringLiteral("F0Ac"), 800, 6000);
    process.store->save();
    // The third item names a sensor that has no row in the store; it must show "--" and not its
    // stored 12°C.
    services.sensorMenu->setActiveItems(QList<KRMenuItem>{
        KRMenuItem::itemWithSensor(*cpu), KRMenuItem::itemWithSensor(*fan),
        KRMenuItem(QStringLiteral("gone"), KRMenuItemTypeText, KRMenuItemSourceSensor,
                   QStringLiteral("Gone"), QStringLiteral("12°C"), QString())});
    const auto controller = services.makeSensorController();
    // Formats the sensors at the moment of the call, so the expectation moves along with the unit
    // and the values. The literal 40° and 104° checks pin the result independently of the
    // formatter.
    const auto texts = [&] {
        return QStringList({KRSensorFormatter::tidyStringValueFromSensor(*cpu),
                            KRSensorFormatter::tidyStringValueFromSensor(*fan),
                            QStringLiteral("--")});
    };
    EXPECT_EQ(shownTexts(*controller), texts());
    EXPECT_EQ(shownTexts(*controller).at(0), QStringLiteral("40°"));

    // A unit change shows at once, without a refresh tick.
    process.store->setTempUnitCelsius(false);
    // 40 °C is 40 × 9 / 5 + 32 = 104 °F.
    ASSERT_TRUE(
        krWaitUntil([&] { return shownTexts(*controller).at(0) == QStringLiteral("104°"); }));
    EXPECT_EQ(shownTexts(*controller), texts());

    // A wider value widens the item at the next tick; an unchanged one is not drawn again.
    settle();
    int fanPaints = 0;
    // The layout keeps the order of the stored items, so entry 1 is the fan.
    auto* fanView = qobject_cast<KRMenuItemTextView*>(
        controller->stackView()->stackLayout()->itemAt(1)->widget());
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* count) : count(count) {}
        // Returning false lets the event go on to the view, which still paints as usual while
        // being counted.
        bool eventFilter(QObject*, QEvent* event) override {
            *count += event->type() == QEvent::Paint;
            return false;
        }
    } counter(&fanPaints);
    // Installed after settling, so paints still due from the unit change are not counted.
    fanView->installEventFilter(&counter);
    const int before = controller->statusItem()->screenGeometry().width();
    KRLocalNotificationCenter::defaultCenter().postNotification(
        KRMenuFlowManager::kSensorsUpdateNotification);
    settle();
    EXPECT_EQ(fanPaints, 0);

    // 1200 has one digit more than 800, which makes the text both different and wider.
    fan->setValue(1200);
    KRLocalNotificationCenter::defaultCenter().postNotification(
        KRMenuFlowManager::kSensorsUpdateNotification);
    settle();
    EXPECT_EQ(shownTexts(*controller), texts());
    EXPECT_GT(fanPaints, 0);
    EXPECT_GT(controller->statusItem()->screenGeometry().width(), before);
    EXPECT_GE(fanView->width(), KRMenuItemTextView::textWidth(fanView->menuItem().value()));
}

TEST_F(KRMenuBarControllerTest, ToggleRequestsOpenThenCloseAndCloseRequestsClose) {
    const auto controller = services.makeSensorController();
    KRPopover* popover = controller->popover();
    // Posts through the distributed centre, whose delivery is not immediate, so both toggles are
    // followed by a wait. The click and the local notification further down act within the call
    // and are checked at once.
    const auto toggle = [] {
        KRDistributedNotificationCenter::defaultCenter().postNotification(
            KRHotkeyManager::kSensorMenuShouldOpenPopupNotification, {{"appMode", 1}});
    };
    toggle();
    ASSERT_TRUE(krWaitUntil([&] { return popover->isShown(); }));
    const QRect item = controller->statusItem()->screenGeometry();
    // QRect::bottom() is the last row inside the rectangle, so + 1 is the first row below it: an
    // item at 0 with a height of 22 ends at 21 and the popover starts at 22.
    EXPECT_EQ(popover->geometry().top(), item.bottom() + 1);
    toggle();
    ASSERT_TRUE(krWaitUntil([&] { return !popover->isShown(); }));

    controller->statusItemClicked();
    EXPECT_TRUE(popover->isShown());
    KRLocalNotificationCenter::defaultCenter().postNotification(
        KRDropdownAppView::shouldClosePopupNotification);
    EXPECT_FALSE(popover->isShown());

    // Without an item in the bar, a toggle does nothing.
    controller->sensorMenuViewModel()->setMenuEnabled(false);
    controller->statusItemClicked();
    EXPECT_FALSE(popover->isShown());
}

// A panel of the test's own in the sensor popover: a heading over the panels' app bar.
std::unique_ptr<QWidget> testPanel() {
    // The caller owns the panel; the layout, heading and app bar are its children and go with it.
    auto panel = std::make_unique<QWidget>();
    panel->setFixedWidth(KRDropdownAppCell::cellSize().width());
    auto* column = new QVBoxLayout(panel.get());
    column->setContentsMargins(0, 8, 0, 4);
    auto* heading = new QLabel(QStringLiteral("Sensors"), panel.get());
    heading->setContentsMargins(12, 0, 12, 4);
    column->addWidget(heading);
    auto* apps = KRTwoPhase::makeChild<KRDropdownAppCell>(panel.get());
    apps->setFixedSize(KRDropdownAppCell::cellSize());
    column->addWidget(apps);
    return panel;
}

// The top right of a screen: the strip and, when shown, the popover, over a desktop colour.
QImage topRightOfTheScreen(const KRStatusBarStrip& strip, KRPopover& popover) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::right() is the last column inside, so 420 columns ending there start at right - 419:
    // on a screen 1920 wide, 1500 to 1919.
    const QRect area(screen.right() - 419, 0, 420, 160);
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x4a, 0x5d, 0x6e));
    QPainter painter(&image);
    // The strip is painted first, so the popover lies on top where they overlap. Each window is
    // rendered by its own grab and placed relative to the area, which needs no capture of the real
    // screen.
    for (QWidget* window : {strip.window(), static_cast<QWidget*>(&popover)}) {
        if (window->isVisible()) {
            painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
        }
    }
    return image;
}

TEST_F(KRMenuBarControllerTest, RendersTheStripAndAnOpenPanelLightAndDark) {
    // Has to be in place before the popover opens, since the panel comes from this factory.
    KRNibRegistry::shared().registerStoryboard(KRSensorMenuBarController::kStoryboardName,
                                               KRMenuBarController::kPopupViewControllerIdentifier,
                                               &testPanel);
    KRTestSensorStore& process = services.process;
    const auto cpu = krAddSensorRow(*process.store, 0, QStringLiteral("TC0P"), 48);
    const auto fan = krAddSensorRow(*process.store, 1, QStringLiteral("F0Ac"), 1850, 6000);
    process.store->save();
    services.sensorMenu->setActiveItems(QList<KRMenuItem>{
        KRMenuItem(QStringLiteral("sensor_label_tmp"), KRMenuItemTypeLabel, KRMenuItemSourceSensor,
                   QStringLiteral("TMP"), QStringLiteral("TMP"), QString()),
        KRMenuItem::itemWithSensor(*cpu),
        KRMenuItem(QStringLiteral("sensor_label_fan"), KRMenuItemTypeLabel, KRMenuItemSourceSensor,
                   QStringLiteral("FAN"), QStringLiteral("FAN"), QString()),
        KRMenuItem::itemWithSensor(*fan)});
    services.cpuMenu->setActiveItems(QList<KRMenuItem>{
        KRMenuItem(QStringLiteral("cpu_icon"), KRMenuItemTypeIcon, KRMenuItemSourceCPU,
                   QStringLiteral("Icon"), QString(), QStringLiteral("menu_icon_cpu")),
        menuItem("cpu_total_usage", KRMenuItemTypeText)});
    const auto cpuController = services.makeCPUController();
    const auto sensorController = services.makeSensorController();
    KRCPULoadInfo info;
    info.totalUsage = 0.37;
    cpuController->cpuMonitorDidReadLoadInfo(info);
    // The cast is not checked at run time; the bar's host must be a strip in this setup.
    const auto& strip = static_cast<const KRStatusBarStrip&>(services.bar.host());

    const QString folder = QStringLiteral(KELVARA_BINARY_DIR "/menubar-screens");
    // mkpath also succeeds when the folder exists, so later runs overwrite the pictures.
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage lightPanel;
    for (const bool dark : {false, true}) {
        // The stored style and the palette are set together, and then settled, before anything is
        // grabbed.
        KRUserDefaults::standardUserDefaults().setObject(
            dark ? QStringLiteral("Dark") : QStringLiteral("Light"),
            QString::fromLatin1(KRThemeManager::interfaceStyleKey));
        KRPalette::apply(dark, KRColorExtension::appBlueColor());
        settle();
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Taken while the popover is closed, as the reference the open panel must differ from.
        const QImage bar = topRightOfTheScreen(strip, *sensorController->popover());
        EXPECT_TRUE(bar.save(folder + QStringLiteral("/offscreen-strip-") + appearance +
                             QStringLiteral(".png")));

        sensorController->statusItemClicked();
        settle();
        ASSERT_TRUE(sensorController->popover()->isShown());
        const QImage panel = topRightOfTheScreen(strip, *sensorController->popover());
        EXPECT_NE(panel, bar);
        EXPECT_TRUE(panel.save(folder + QStringLiteral("/offscreen-popover-") + appearance +
                               QStringLiteral(".png")));
        // Leaves the popover closed for the next round, whose first picture shows the bar alone
        // and whose click must open it.
        sensorController->closePopover();
        // In the light round lightPanel is still a null image, so only the dark round has
        // something to compare with.
        if (dark) {
            EXPECT_NE(panel, lightPanel);
        }
        lightPanel = panel;
    }
    // The palette belongs to the whole application and would otherwise stay dark for tests that
    // run later in this process.
    KRPalette::apply(false, KRColorExtension::appBlueColor());
}

} // namespace
