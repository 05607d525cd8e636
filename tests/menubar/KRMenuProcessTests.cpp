#include "core/data/KRAppLauncher.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRMenuItem.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/data/KRSensorMenuDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/data/KRThemeManager.h"
#include "platform/foundation/KRApplicationIdentity.h"
#include "platform/foundation/KRUserDefaults.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/helper/KRTestDisplay.h"
#include "tests/menubar/KRTestPrograms.h"
#include "tests/menubar/KRTestXScreen.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusInterface>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace KRTestPrograms;
const QString kMenuClass = QStringLiteral("Kelvara Menu");
const QString kMenuDomain = QStringLiteral("com.quellar.caldrix.menu");

// Where the pictures of the running application go.
QString screensFolder() {
    const QString folder = QStringLiteral(KELVARA_BINARY_DIR "/menubar-screens");
    QDir().mkpath(folder);
    return folder;
}

// Whether something is drawn on the background of a bar: more than a frame's worth of pixels
// differ from the colour inside its top left corner.
bool drawsContent(const QImage& image) {
    if (image.width() < 3 || image.height() < 3) {
        return false;
    }
    const QRgb background = image.pixel(1, 1);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            inked += image.pixel(x, y) != background;
        }
    }
    return inked > image.width() + image.height();
}

// The built menu-bar application and helper on an X server of this test, over a store built as
// the main application builds it, on a session bus of this test alone.
class KRMenuProcessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        if (!display.isValid()) {
            GTEST_SKIP() << "no Xvfb or xdotool";
        }
        ASSERT_TRUE(screen.isValid());
        QProcess build;
        build.start(kBuildDatabase, {});
        ASSERT_TRUE(build.waitForFinished(60000));
        ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
        KRDataManager::setAppMode(KRAppModeMain);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    void TearDown() override {
        for (QProcess* process : {&menu, &helper, &tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void start(QProcess& process, const QString& program, const QStringList& arguments = {}) {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    }

    // A panel with an XEmbed tray along the top right of the screen, in an opaque colour.
    void startTray(const QString& tint) {
        start(tray, QStringLiteral("trayer"),
              {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
               QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
               QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--transparent"),
               QStringLiteral("true"), QStringLiteral("--alpha"), QStringLiteral("0"),
               QStringLiteral("--tint"), tint, QStringLiteral("--SetDockType"),
               QStringLiteral("true")});
        ASSERT_TRUE(krWaitUntil([&] { return screen.hasSystemTray(); }));
    }

    // The sensor item shows a temperature and a fan speed of the simulated Mac.
    void chooseSensorItems() {
        auto store = KRDataManager::shared().sensorDataStore();
        const auto temperatures = store->getCategoryWithType(0)->filterSensors();
        const auto fans = store->fanSensors();
        ASSERT_FALSE(temperatures.isEmpty());
        ASSERT_FALSE(fans.isEmpty());
        shownSensors = {temperatures.first(), fans.first()};
        // Each value after the label the pictures show it with.
        const auto label = [](const QString& identifier, const QString& text) {
            return KRMenuItem(identifier, KRMenuItemTypeLabel, KRMenuItemSourceSensor, text, text,
                              QString());
        };
        const QList<KRMenuItem> items = {
            label(QStringLiteral("sensor_label_tmp"), QStringLiteral("TMP")),
            KRMenuItem::itemWithSensor(*temperatures.first()),
            label(QStringLiteral("sensor_label_fan"), QStringLiteral("FAN")),
            KRMenuItem::itemWithSensor(*fans.first())};
        prefs.setObject(*KRMenuItem::itemsToDictionaries(items),
                        KRSensorMenuDataStore::kActiveItemsKey);
    }

    // The sensor item's texts for what the helper stored last.
    QStringList storedTexts() const {
        KRDataManager::shared().sensorDataStore()->refreshAllObjects();
        KRMainQueue::drain();
        QStringList texts;
        for (const auto& sensor : shownSensors) {
            texts.append(KRSensorFormatter::tidyStringValueFromSensor(*sensor));
        }
        return texts;
    }

    // Once the helper stores samples that read differently, the picture changes too. A machine
    // whose readings stay put (a simulated Mac at full load) shows nothing to follow.
    void expectFollowsTheSamples(const std::function<QImage()>& picture) const {
        const QStringList texts = storedTexts();
        const QImage before = picture();
        if (!krWaitUntil([&] { return storedTexts() != texts; }, std::chrono::seconds(60))) {
            std::printf("note: the samples read the same for a minute\n");
            return;
        }
        EXPECT_TRUE(krWaitUntil([&] { return picture() != before; }, std::chrono::seconds(10)))
            << "still showing " << texts.join(' ').toStdString() << " for "
            << storedTexts().join(' ').toStdString();
    }

    void setAppearance(bool dark) {
        KRUserDefaults(kMenuDomain)
            .setObject(dark ? QStringLiteral("Dark") : QStringLiteral("Light"),
                       QString::fromLatin1(KRThemeManager::interfaceStyleKey));
    }

    // Clicks at the middle of the rectangle.
    bool click(const QRect& rect) const {
        QProcess tool;
        QProcessEnvironment toolEnvironment = environment;
        tool.setProcessEnvironment(toolEnvironment);
        tool.start(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(rect.center().x()),
                    QString::number(rect.center().y()), QStringLiteral("click"),
                    QStringLiteral("1")});
        return tool.waitForFinished(10000) && tool.exitCode() == 0;
    }

    // The menu-bar application's icons in the tray's panel, from left to right.
    QList<KRTestXScreen::Window> trayIcons() const {
        QList<KRTestXScreen::Window> icons = screen.viewableWindows(kMenuClass);
        // Embedded: inside the tray's panel, not on the root.
        icons.removeIf([this](const auto& w) { return w.parent == screen.root(); });
        std::sort(icons.begin(), icons.end(), [](const auto& a, const auto& b) {
            return a.geometry.left() < b.geometry.left();
        });
        return icons;
    }

    // The strips of the menu-bar application, 22 points high.
    QList<KRTestXScreen::Window> strips() const {
        QList<KRTestXScreen::Window> found = screen.viewableWindows(kMenuClass);
        found.removeIf([](const auto& w) { return w.geometry.height() != 22; });
        return found;
    }

    // The strip with its items drawn, once a refresh has passed without changing its size: it
    // widens as the first samples arrive, and a click aimed by an older frame can land on the
    // other item.
    QRect settledStrip() const {
        QRect last;
        for (int round = 0; round < 20; ++round) {
            const auto found = strips();
            const QRect now = found.size() == 1 ? found.first().geometry : QRect();
            if (now.isValid() && now == last && drawsContent(screen.grab(now))) {
                return now;
            }
            last = now;
            KRMainQueue::drainFor(std::chrono::milliseconds(2500));
        }
        return QRect();
    }

    // The menu-bar application's pop-up windows: override-redirect and directly on the root.
    QList<KRTestXScreen::Window> popovers() const {
        QList<KRTestXScreen::Window> found;
        for (const auto& window : screen.viewableWindows(kMenuClass)) {
            if (window.overrideRedirect && window.geometry.width() >= 200) {
                found.append(window);
            }
        }
        return found;
    }

    void save(const QImage& image, const QString& name) const {
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(screensFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // The top right of the screen, where the bar and the open panel are.
    QImage corner() const {
        const QRect root = screen.rootGeometry();
        return screen.grab(QRect(root.right() - 479, 0, 480, 300));
    }

    KRPrivateSessionBus bus;
    KRTestDisplay display;
    KRTestXScreen screen{display.name()};
    KRPrefData prefs;
    QProcessEnvironment environment;
    QProcess tray;
    QProcess helper;
    QProcess menu;
    QList<std::shared_ptr<KRSensorEntity>> shownSensors;
};

TEST_F(KRMenuProcessTest, BothItemsShowLiveInTheTrayAndOpenTheirPanel) {
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
        GTEST_SKIP() << "no trayer";
    }
    chooseSensorItems();
    setAppearance(false);
    startTray(QStringLiteral("0xe8e8e8"));
    start(helper, kHelper);
    start(menu, kMenu);

    // Two icons embedded in the tray, each as wide as its content rather than the tray's square
    // slot; the sensor item, made last, to the left.
    const auto embedded = [this] {
        const QList<KRTestXScreen::Window> icons = trayIcons();
        return icons.size() == 2 && std::all_of(icons.begin(), icons.end(), [](const auto& icon) {
                   return icon.geometry.width() > icon.geometry.height();
               });
    };
    ASSERT_TRUE(krWaitUntil(embedded));

    // Both show their content; the sensor values follow the helper's samples. The icons move
    // whenever one of them changes its width, so their places are read afresh each time.
    EXPECT_TRUE(krWaitUntil([&] {
        const QList<KRTestXScreen::Window> icons = trayIcons();
        return icons.size() == 2 && std::all_of(icons.begin(), icons.end(), [&](const auto& icon) {
                   return drawsContent(screen.grab(icon.geometry));
               });
    }));
    const auto sensorIcon = [this] {
        const QList<KRTestXScreen::Window> icons = trayIcons();
        return icons.isEmpty() ? QRect() : icons.first().geometry;
    };
    expectFollowsTheSamples([&] { return screen.grab(sensorIcon()); });
    save(corner(), QStringLiteral("tray-light"));

    // A click opens the panel under the icon; a second click on the icon closes it.
    const QRect clicked = sensorIcon();
    ASSERT_TRUE(click(clicked));
    ASSERT_TRUE(krWaitUntil([&] { return popovers().size() == 1; }));
    const QRect panel = popovers().first().geometry;
    EXPECT_EQ(panel.top(), clicked.bottom() + 1);
    EXPECT_LE(panel.left(), clicked.center().x());
    EXPECT_GE(panel.right(), clicked.center().x());
    KRMainQueue::drainFor(std::chrono::milliseconds(300));
    save(corner(), QStringLiteral("tray-popover-light"));
    ASSERT_TRUE(click(sensorIcon()));
    EXPECT_TRUE(krWaitUntil([&] { return popovers().isEmpty(); }));
    KRMainQueue::drainFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(popovers().isEmpty()) << "the closing click opened the panel again";

    // The dark appearance, on a dark panel that took the icons over.
    tray.terminate();
    ASSERT_TRUE(tray.waitForFinished(5000));
    setAppearance(true);
    KRNotificationUtils::postGlobalNotification(
        QString::fromLatin1(KRThemeManager::themeDidChangeNotification));
    startTray(QStringLiteral("0x303030"));
    ASSERT_TRUE(krWaitUntil(embedded));
    KRMainQueue::drainFor(std::chrono::milliseconds(2500));
    save(corner(), QStringLiteral("tray-dark"));
    ASSERT_TRUE(click(sensorIcon()));
    ASSERT_TRUE(krWaitUntil([&] { return popovers().size() == 1; }));
    KRMainQueue::drainFor(std::chrono::milliseconds(300));
    save(corner(), QStringLiteral("tray-popover-dark"));
}

TEST_F(KRMenuProcessTest, WithoutATrayAStripAtTheTopShowsTheItems) {
    chooseSensorItems();
    for (const bool dark : {false, true}) {
        setAppearance(dark);
        start(helper, kHelper);
        start(menu, kMenu);
        ASSERT_TRUE(krWaitUntil([&] { return strips().size() == 1; }));
        const QRect strip = strips().first().geometry;
        EXPECT_EQ(strip.top(), 0);
        EXPECT_EQ(strip.right(), screen.rootGeometry().right());
        // The items' content is drawn in it and follows the samples.
        EXPECT_TRUE(krWaitUntil([&] { return drawsContent(screen.grab(strip)); }));
        expectFollowsTheSamples([&] { return corner(); });
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        save(corner(), QStringLiteral("strip-") + appearance);

        // The strip's items open their panel under them. The strip has grown with the values
        // since.
        const QRect grown = settledStrip();
        ASSERT_TRUE(grown.isValid());
        ASSERT_TRUE(click(QRect(grown.left() + 8, 0, 20, 22)));
        ASSERT_TRUE(krWaitUntil([&] { return popovers().size() == 1; }));
        EXPECT_EQ(popovers().first().geometry.top(), strips().first().geometry.bottom() + 1);
        KRMainQueue::drainFor(std::chrono::milliseconds(300));
        save(corner(), QStringLiteral("strip-popover-") + appearance);

        // A second menu-bar application finds the first and leaves.
        QProcess second;
        start(second, kMenu);
        ASSERT_TRUE(second.waitForFinished(20000));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(menu.state(), QProcess::Running);

        // Asked to quit on the bus (as the panels' quit button and the main application's
        // uninstall do), it ends cleanly; the helper keeps running until it is told to quit.
        QDBusInterface application(KRAppLauncher::menuAppBundleIdentifier,
                                   KRApplicationIdentity::objectPath,
                                   KRApplicationIdentity::interfaceName);
        application.call(QStringLiteral("Quit"));
        ASSERT_TRUE(menu.waitForFinished(20000));
        EXPECT_EQ(menu.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(menu.exitCode(), 0);
        EXPECT_EQ(helper.state(), QProcess::Running);
        helper.terminate();
        ASSERT_TRUE(helper.waitForFinished(10000));
    }
}

TEST_F(KRMenuProcessTest, PanelsOpenWithTheirSectionsAndTheDetailOfTheSensorUnderThePointer) {
    chooseSensorItems();
    for (const bool dark : {false, true}) {
        setAppearance(dark);
        start(helper, kHelper);
        start(menu, kMenu);
        const QRect strip = settledStrip();
        ASSERT_TRUE(strip.isValid());
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");

        // The sensor item, at the strip's left, opens the sensor panel.
        ASSERT_TRUE(click(QRect(strip.left() + 8, 0, 20, 22)));
        ASSERT_TRUE(krWaitUntil([&] { return popovers().size() == 1; }));
        KRMainQueue::drainFor(std::chrono::milliseconds(500));
        const QRect panel = popovers().first().geometry;
        EXPECT_GE(panel.height(), 400);
        save(screen.grab(panel), QStringLiteral("sensor-panel-") + appearance);

        // Down the panel, the pointer comes to a sensor row: its detail opens beside the panel.
        QList<KRTestXScreen::Window> open;
        for (int y = panel.top() + 220; y < panel.bottom() && open.size() < 2; y += 19) {
            QProcess tool;
            tool.setProcessEnvironment(environment);
            tool.start(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(panel.center().x()),
                        QString::number(y)});
            tool.waitForFinished(10000);
            krWaitUntil([&] { return (open = popovers()).size() == 2; }, std::chrono::seconds(2));
        }
        ASSERT_EQ(open.size(), 2);
        KRMainQueue::drainFor(std::chrono::milliseconds(500));
        const QRect both = open.at(0).geometry.united(open.at(1).geometry);
        EXPECT_EQ(both.width(), open.at(0).geometry.width() + open.at(1).geometry.width());
        save(screen.grab(both), QStringLiteral("sensor-panel-detail-") + appearance);

        // A click elsewhere closes both; the processor item, at the strip's right, opens its own.
        ASSERT_TRUE(click(QRect(20, 900, 10, 10)));
        ASSERT_TRUE(krWaitUntil([&] { return popovers().isEmpty(); }));
        ASSERT_TRUE(click(QRect(strip.right() - 20, 0, 16, 22)));
        ASSERT_TRUE(krWaitUntil([&] { return popovers().size() == 1; }));
        KRMainQueue::drainFor(std::chrono::milliseconds(1500));
        // Every section, the one per core only on a machine with two kinds of core.
        const QRect cpu = popovers().first().geometry;
        EXPECT_TRUE(cpu.height() == 820 + 2 || cpu.height() == 820 + 2 - 175 - 10) << cpu.height();
        save(screen.grab(cpu), QStringLiteral("cpu-panel-") + appearance);

        menu.kill();
        menu.waitForFinished(5000);
        helper.kill();
        helper.waitForFinished(5000);
    }
}

} // namespace
