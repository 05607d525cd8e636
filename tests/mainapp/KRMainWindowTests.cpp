/*
 * Tests how the main window's menu, screens and links work together, and how the application
 * delegate turns URLs into link paths. Fake screens go into the nib registry before the window is
 * made, so the window builds them as it would the real ones, and the tests read back what they
 * recorded. The fixture swaps the permission request, the critical alert and the global
 * notification for recorders, which lets a test grant, refuse or hold a request. SetUp sets the
 * data manager up first; a test then chooses whether the simulated Mac is built before or after
 * makeWindow, which decides whether the fan row is there from the start or arrives later. The last
 * test needs no window and drives a delegate directly.
 */
#include "app/main/AppDelegate.h"
#include "app/main/KRMainViewController.h"
#include "app/main/KRMasterViewController.h"
#include "app/main/KRMenuHeaderCellView.h"
#include "app/main/KRStoryboardExtension.h"
#include "app/screens/KRFanControlSettingViewController.h"
#include "app/screens/KRFanDetailViewController.h"
#include "app/shell/KRTableRowView.h"
#include "core/data/KRDataManager.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/foundation/KRAppleEventManager.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRSheet.h"
#include "tools/screens-gallery/KRScreensFixture.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <gtest/gtest.h>

namespace {

// Stand-ins for the screens, registered as the screens register themselves.
class FakeScreen : public QWidget {
    Q_OBJECT
public:
    // Invokable, so it can be called by name through the meta-object without the caller knowing
    // this class. Paths are kept in order of arrival, repeats included.
    Q_INVOKABLE void handleDeepLink(const QString& path) { deepLinks << path; }
    QStringList deepLinks;
    int appearances = 0;

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Spontaneous show events come from the window system, such as a restored window; just
        // those caused by the program's own showing count as an appearance.
        if (!event->spontaneous()) {
            ++appearances;
        }
    }
};

class FakeSettingsScreen : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int preferredTabIndex MEMBER preferredTabIndex)
public:
    // Starts at -1, which no test expects, so a preset of 0 proves that the window wrote it.
    int preferredTabIndex = -1;
};

// The fan screen's own stays when asked for.
void registerFakeScreens(bool fakeFanScreen = true) {
    const std::pair<QString, QString> screens[] = {
        {KRStoryboardExtension::kDashboard, "overviewViewController"},
        {KRStoryboardExtension::kSensors, "detailViewController"},
        {KRStoryboardExtension::kFan, "fanDetailViewController"},
        {KRStoryboardExtension::kCPU, "cpuViewController"},
        {KRStoryboardExtension::kNotification, "notificationsViewController"},
        {KRStoryboardExtension::kLog, "fileLoggingViewController"}};
    for (const auto& [storyboard, identifier] : screens) {
        // Skipping the fan storyboard leaves the registration the real fan screen made for itself
        // in place.
        if (!fakeFanScreen && storyboard == KRStoryboardExtension::kFan) {
            continue;
        }
        KRNibRegistry::shared().registerStoryboard(storyboard, identifier,
                                                   [] { return std::make_unique<FakeScreen>(); });
    }
    KRNibRegistry::shared().registerStoryboard(
        KRStoryboardExtension::kSettings, "settingsViewController",
        [] { return std::make_unique<FakeSettingsScreen>(); });
}

// The types in row order, so one comparison checks which rows exist and how they are sorted. A row
// number and a type differ once a row is missing: without fans, row 2 has type 3.
std::vector<unsigned> typesOf(const KRMasterViewController& master) {
    std::vector<unsigned> types;
    for (const KRMasterMenuItem& item : master.menuItems()) {
        types.push_back(item.type());
    }
    return types;
}

// The main window's content with fake screens, a recorded permission request, alert and
// broadcast; over the data manager's store, empty until a test builds the simulated Mac's.
class KRMainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        KRDataManager::setupWithAppMode(KRAppModeMain);
        registerFakeScreens(fakeFanScreen);
    }

    bool fakeFanScreen = true;

    // Kept out of SetUp so that a test can fill the store, or set the flags below, before the
    // window exists.
    void makeWindow() {
        KRMainViewController::Environment environment;
        environment.requestPermission = [this](KRPermissionHelper::Completion completion) {
            ++permissionRequests;
            // A held request returns with its completion unanswered, so the window sees it as
            // still open until the test calls the completion.
            if (holdsPermissionRequests) {
                heldPermissionRequest = std::move(completion);
                return;
            }
            // Answers before the request call returns, with the flag as it is at that moment.
            // Tests can therefore check the outcome right after the link, and change the answer
            // between two links.
            completion(permissionGranted, std::nullopt);
        };
        environment.showCriticalAlert = [this](QWidget*, const QString& message,
                                               const QString& information) {
            alerts << message + " / " + information;
            // Runs inside the alert call, after the alert is recorded. Whatever the hook does
            // happens while the window still waits for the alert to close.
            if (whileAlertIsOpen) {
                whileAlertIsOpen();
            }
        };
        environment.postGlobalNotification = [this](const QString& name) { posted << name; };
        main = KRTwoPhase::make<KRMainViewController>(environment);
        // The window must be shown and have a size: rows need a place on screen to be clicked, and
        // the screens get show events only inside a visible window.
        main->resize(1100, 700);
        main->show();
        master = main->masterViewController();
    }

    void buildSimulatedMac() {
        QString error;
        ASSERT_TRUE(KRScreensFixture::shared(2, &error)) << error.toStdString();
        // Runs what the build queued on the main queue, so a window that already exists has caught
        // up before the test looks at it.
        KRMainQueue::drain();
    }

    // A click on the row, as the user makes it.
    void click(int row) {
        // The row's rectangle is in viewport coordinates, and the viewport is what receives a
        // table's mouse events, so both the point and the events go there.
        QTableView* table = master->tableView();
        const QPoint point = table->visualRect(table->model()->index(row, 0)).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, point, table->viewport()->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &event);
        }
    }

    int preset() const {
        // Read by property name, as the fake settings screen shares no class with the real one. A
        // property that is missing would also read as 0, which is why the cases below expect 2, 1
        // and 3 as well.
        return main->settingsViewController()
            ->property(KRMainViewController::kPreferredTabIndexProperty)
            .toInt();
    }

    std::unique_ptr<KRMainViewController> main;
    // Points into the window that main owns; it is null until makeWindow and valid only as long as
    // main lives.
    KRMasterViewController* master = nullptr;
    int permissionRequests = 0;
    bool permissionGranted = false;
    // A request that stays open until the test completes it.
    bool holdsPermissionRequests = false;
    KRPermissionHelper::Completion heldPermissionRequest;
    std::function<void()> whileAlertIsOpen;
    QStringList alerts;
    QStringList posted;
};

} // namespace

TEST_F(KRMainWindowTest, ShowsTheSensorsFirstAndAddsTheFanRowOnceTheStoreHoldsFans) {
    makeWindow();
    EXPECT_EQ(typesOf(*master), (std::vector<unsigned>{0, 1, 3, 4, 5, 6}));
    EXPECT_EQ(master->selectedIndex(), 1);
    EXPECT_EQ(main->shownViewController(), main->detailViewController());
    EXPECT_EQ(master->menuItems().at(1).title(), "Sensors");
    EXPECT_EQ(master->menuItems().at(1).typeString(), "sensors");
    EXPECT_FALSE(master->menuItems().at(1).iconImage().isNull());

    // Without the fan row, row 2 is the processor (type 3).
    click(2);
    EXPECT_EQ(main->shownViewController(), main->cpuViewController());
    // The build announces fans: the row comes in before the processor, which stays chosen.
    buildSimulatedMac();
    EXPECT_EQ(typesOf(*master), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6}));
    // The fan row went in at index 2, so the chosen processor moved from row 2 to row 3. The
    // selection has to follow the item, not the row number.
    EXPECT_EQ(master->selectedIndex(), 3);
    EXPECT_TRUE(master->tableView()->selectionModel()->isRowSelected(3));
    EXPECT_TRUE(master->rowViewForRow(3)->isSelected());
    EXPECT_EQ(main->shownViewController(), main->cpuViewController());

    // The rows as drawn: the header's mode, height and host name, the items' own.
    QHeaderView* rows = master->tableView()->verticalHeader();
    EXPECT_EQ(rows->sectionSize(0), KRMasterViewController::kHeaderRowHeight);
    EXPECT_EQ(rows->sectionSize(4), KRMasterViewController::kItemRowHeight);
    EXPECT_EQ(master->rowViewForRow(0)->mode(), 2u);
    EXPECT_EQ(master->rowViewForRow(0)->objectName(), "headerTableRow");
    EXPECT_EQ(master->rowViewForRow(1)->mode(), 0u);
    EXPECT_EQ(master->rowViewForRow(1)->objectName(), "tableRow");
    auto* header = qobject_cast<KRMenuHeaderCellView*>(master->cellForRow(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->objectName(), "menuHeaderCellIdentifier");
    EXPECT_EQ(header->nameTextField()->toolTip(), KRSystemDevice::device().hostName());
    EXPECT_EQ(master->cellForRow(2)->objectName(), "menuCellIdentifier");
}

TEST_F(KRMainWindowTest, EachItemShowsItsScreenAndPresetsTheSettingsPane) {
    buildSimulatedMac();
    makeWindow();
    ASSERT_EQ(typesOf(*master), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6}));
    struct Case {
        int row;
        QWidget* (KRMainViewController::*screen)() const;
        int preset;
    };
    // The order matters, because the settings row keeps the preset of the item chosen before it: 2
    // after the fans, 3 after the processor. The processor is chosen again before notifications,
    // log and dashboard, so that their 0 is a real change from 3 and not a leftover.
    const Case cases[] = {
        {2, &KRMainViewController::fanDetailViewController, 2},
        {6, &KRMainViewController::settingsViewController, 2},
        {1, &KRMainViewController::detailViewController, 1},
        {3, &KRMainViewController::cpuViewController, 3},
        {6, &KRMainViewController::settingsViewController, 3},
        {4, &KRMainViewController::notificationsViewController, 0},
        {3, &KRMainViewController::cpuViewController, 3},
        {5, &KRMainViewController::logViewController, 0},
        {3, &KRMainViewController::cpuViewController, 3},
        {0, &KRMainViewController::overviewViewController, 0},
    };
    for (const Case& c : cases) {
        click(c.row);
        EXPECT_EQ(main->shownViewController(), (main.get()->*c.screen)()) << c.row;
        EXPECT_EQ(preset(), c.preset) << c.row;
        EXPECT_EQ(master->selectedIndex(), c.row);
    }
    // Every screen was made once and kept.
    QWidget* dashboard = main->overviewViewController();
    click(1);
    click(0);
    EXPECT_EQ(main->shownViewController(), dashboard);

    // Choosing the item of the screen shown shows it anew.
    auto* processor = qobject_cast<FakeScreen*>(main->cpuViewController());
    ASSERT_TRUE(processor);
    click(3);
    // Counted after the first click, so the second click alone must add the one appearance.
    // Showing a widget that is already visible sends no show event, so the count rises only if the
    // screen was hidden or taken out in between.
    const int appearances = processor->appearances;
    click(3);
    EXPECT_EQ(processor->appearances, appearances + 1);
    EXPECT_EQ(main->shownViewController(), processor);
    EXPECT_TRUE(processor->isVisible());
}

TEST_F(KRMainWindowTest, RoutesFanRuleLinksWithAModeToTheFanScreen) {
    buildSimulatedMac();
    makeWindow();
    auto* fan = qobject_cast<FakeScreen*>(main->fanDetailViewController());
    ASSERT_TRUE(fan);
    for (const QString& path : {QStringLiteral("/fan_rule/3"), QStringLiteral("/fan_rule/x"),
                                QStringLiteral("/fan_rule"), QStringLiteral("/fan_rule/1/more"),
                                QStringLiteral("/fan_rules/1"), QStringLiteral("/other")}) {
        // None of these is a fan rule link with a valid mode: 3 is out of range, x is no number,
        // then the mode is missing, a part follows it, or the name differs. Modes 0 and 2 are
        // accepted in the tests below.
        main->handleDeepLink(path);
    }
    EXPECT_TRUE(fan->deepLinks.isEmpty());
    EXPECT_EQ(main->shownViewController(), main->detailViewController());

    // Through the application's notification, as the get-URL handler posts it.
    KRLocalNotificationCenter::defaultCenter().postNotification(
        AppDelegate::kApplicationDidReceiveDeepLinkNotification,
        {{AppDelegate::kDeepLinkObjectKey, QStringLiteral("/fan_rule/2")}});
    // The list holds this one path, so the link arrived once and nothing from the refused ones
    // came late.
    EXPECT_EQ(fan->deepLinks, QStringList{"/fan_rule/2"});
    EXPECT_EQ(main->shownViewController(), fan);
    EXPECT_EQ(master->menuItems().at(master->selectedIndex()).type(), 2u);
    EXPECT_EQ(permissionRequests, 0);
}

class KRMainWindowFanScreenTest : public KRMainWindowTest {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp, which reads it when it registers the screens.
        fakeFanScreen = false;
        KRMainWindowTest::SetUp();
    }
};

TEST_F(KRMainWindowFanScreenTest, AFanRuleLinkOpensTheFanScreensRulesEditorInItsMode) {
    buildSimulatedMac();
    makeWindow();
    auto* fan = qobject_cast<KRFanDetailViewController*>(main->fanDetailViewController());
    ASSERT_TRUE(fan);
    // Grants at once, so the real fan screen asks nobody for permission during the test.
    fan->fanDetailView()->setPermissionRequest(
        [](KRPermissionHelper::Completion completion) { completion(true, std::nullopt); });
    KRLocalNotificationCenter::defaultCenter().postNotification(
        AppDelegate::kApplicationDidReceiveDeepLinkNotification,
        {{AppDelegate::kDeepLinkObjectKey, QStringLiteral("/fan_rule/2")}});
    // Lets queued work finish before the sheet is looked up.
    KRMainQueue::drain();
    EXPECT_EQ(main->shownViewController(), fan);
    auto* editor = qobject_cast<KRFanControlSettingViewController*>(KRSheet::presentedSheet(*fan));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->preferredMode(), 2u);
}

TEST_F(KRMainWindowTest, AFanLinkWithoutFansReachesTheFanScreenAndSelectsNothing) {
    makeWindow();
    // With no fans in the store there is no fan row to select, so the path is handed over while
    // the selection and the shown screen stay on the sensors.
    main->handleDeepLink("/fan_rule/0");
    EXPECT_EQ(qobject_cast<FakeScreen*>(main->fanDetailViewController())->deepLinks,
              QStringList{"/fan_rule/0"});
    EXPECT_EQ(master->selectedIndex(), 1);
    EXPECT_EQ(main->shownViewController(), main->detailViewController());
}

TEST_F(KRMainWindowTest, APermissionLinkReopensTheMenuPanelWhenGrantedAndAlertsWhenRefused) {
    makeWindow();
    permissionGranted = true;
    main->handleDeepLink("/request_privilege_permission");
    EXPECT_EQ(permissionRequests, 1);
    EXPECT_EQ(posted, QStringList{"KRSensorMenuBarControllerShouldOpenPopupNotification"});
    EXPECT_TRUE(alerts.isEmpty());

    permissionGranted = false;
    main->handleDeepLink("/request_privilege_permission");
    EXPECT_EQ(permissionRequests, 2);
    // Still the one post from the granted link: a refusal alerts and does not reopen the panel.
    EXPECT_EQ(posted.size(), 1);
    EXPECT_EQ(alerts, QStringList{"Authorization Failed / Fan control needs administrator "
                                  "permission. The fan mode was not changed."});
}

// Any process on the bus can send the link: links that come while a request or its alert is
// open join it.
TEST_F(KRMainWindowTest, PermissionLinksJoinTheOpenRequestAndItsAlert) {
    makeWindow();
    holdsPermissionRequests = true;
    for (int link = 0; link < 3; ++link) {
        main->handleDeepLink("/request_privilege_permission");
    }
    EXPECT_EQ(permissionRequests, 1);
    ASSERT_TRUE(heldPermissionRequest);

    // Sends a link from within the alert, after the request itself has been answered. Neither a
    // second request nor a second alert may come of it.
    whileAlertIsOpen = [this] { main->handleDeepLink("/request_privilege_permission"); };
    heldPermissionRequest(false, std::nullopt);
    EXPECT_EQ(permissionRequests, 1);
    EXPECT_EQ(alerts.size(), 1);

    // Once the alert is closed, a link asks again.
    whileAlertIsOpen = nullptr;
    // This request is held again and stays unanswered; just the count matters here.
    main->handleDeepLink("/request_privilege_permission");
    EXPECT_EQ(permissionRequests, 2);
}

TEST(AppDelegate, TurnsCaldrixURLsIntoPathsAndHoldsThemUntilTheDataSetIsReady) {
    struct Case {
        QString url;
        QString path;
    };
    // Each occurrence of the scheme prefix becomes a slash, not only the leading one: in the last
    // case the two prefixes give "/" + "a/" + "/" + "b", which is "/a//b". A text without the
    // prefix passes unchanged.
    const Case cases[] = {
        {"caldrix://fan_rule/2", "/fan_rule/2"},
        {"caldrix://request_privilege_permission", "/request_privilege_permission"},
        {"/fan_rule/1", "/fan_rule/1"},
        {"caldrix://a/caldrix://b", "/a//b"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AppDelegate::deepLinkPathFromURL(c.url), c.path);
    }

    KRDataManager::setupWithAppMode(KRAppModeMain);
    AppDelegate delegate;
    QStringList received;
    const auto token = KRLocalNotificationCenter::defaultCenter().addObserver(
        AppDelegate::kApplicationDidReceiveDeepLinkNotification,
        [&](const QString&, const QVariantMap& info) {
            received << info.value(AppDelegate::kDeepLinkObjectKey).toString();
        });
    const QString internet = KRAppleEventManager::kInternetEventClass;
    const QString getURL = KRAppleEventManager::kGetURLEventID;
    delegate.handleAppleEvent({internet, getURL, QStringLiteral("caldrix://fan_rule/1")});
    // A number and an empty variant carry no link. Neither may appear in the list below, although
    // 42 could be converted to a text.
    delegate.handleAppleEvent({internet, getURL, QVariant(42)});
    delegate.handleAppleEvent({internet, getURL, QVariant()});
    delegate.handleAppleEvent({internet, getURL, QStringLiteral("caldrix://fan_rule/2")});
    EXPECT_TRUE(received.isEmpty());
    // Releases the held links in the order they came; from here on a link is posted at once.
    delegate.dataManagerDataSetReady();
    EXPECT_EQ(received, QStringList({"/fan_rule/1", "/fan_rule/2"}));
    delegate.handleAppleEvent({internet, getURL, QStringLiteral("caldrix://fan_rule/0")});
    EXPECT_EQ(received.last(), "/fan_rule/0");
}

#include "KRMainWindowTests.moc"
