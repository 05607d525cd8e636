/*
 * Checks the order in which views, controllers, cells and collection items run their hooks, and
 * how they react to language and theme changes. Recording subclasses note each hook call,
 * KRTwoPhase::make builds them, and postAndWait() sends a notification and returns once it has
 * been delivered. Tests then compare the recorded list, clearing it first when just the later
 * calls matter. The nib registry and the user defaults are shared by the whole process, so the
 * tests undo what they put there.
 */
#include "app/shell/KRCollectionViewItem.h"
#include "app/shell/KRShadowBox.h"
#include "app/shell/KRTableCellView.h"
#include "app/shell/KRView.h"
#include "app/shell/KRViewController.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/data/KRThemeManager.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRNotificationBlockObserver.h"

#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

// A base constructor cannot reach overrides in a derived class, so hooks can be recorded only if
// they are called after construction, which is what make() provides. The overrides do not call the
// base versions.
class RecordingView : public KRView {
    Q_OBJECT
public:
    explicit RecordingView(KRConstructionKey key) : KRView(key) {}
    void setupUI() override { calls << "setupUI"; }
    void localizeUI() override { calls << "localizeUI"; }
    void layoutUI() override { calls << "layoutUI"; }
    void updateUI() override { calls << "updateUI"; }
    QStringList calls;
};

// Runs its own hooks from viewDidLoad(), after the base class has loaded. As the test expects each
// of them once, the base viewDidLoad() must not call them too.
class RecordingController : public KRViewController {
    Q_OBJECT
public:
    explicit RecordingController(KRConstructionKey key) : KRViewController(key) {}
    void viewDidLoad() override {
        KRViewController::viewDidLoad();
        setupUI();
        localizeUI();
        updateUI();
    }
    void setupUI() override { calls << "setupUI"; }
    void localizeUI() override { calls << "localizeUI"; }
    void updateUI() override { calls << "updateUI"; }
    void viewWillAppear() override { calls << "viewWillAppear"; }
    QStringList calls;
};

class RecordingCell : public KRTableCellView {
    Q_OBJECT
public:
    explicit RecordingCell(KRConstructionKey key) : KRTableCellView(key) {}
    // Keeps the outlet as it is at this moment; a null copy would mean that setupUI() ran before
    // the nib was loaded.
    void setupUI() override { outletAtSetup = outlet; }
    QLabel* outlet = nullptr;
    QLabel* outletAtSetup = nullptr;
};

class RecordingItem : public KRCollectionViewItem {
    Q_OBJECT
public:
    explicit RecordingItem(KRConstructionKey key) : KRCollectionViewItem(key) {}
    void setupUI() override { ++setups; }
    // A static function hides the one in the base class without overriding it, so the answer
    // depends on the class through which it is called.
    static QSize cellSize() { return QSize(280, 30); }
    int setups = 0;
};

namespace {

// Posts the notifications, then a marker, and runs the loop until the marker came back: posts
// are delivered in order.
void postAndWait(const QStringList& names) {
    // Each call gets a marker name of its own, so a marker still under way from an earlier call
    // cannot end this wait too soon.
    static int round = 0;
    const QString marker = QStringLiteral("KRLifecycleTestMarker%1").arg(++round);
    bool arrived = false;
    auto observer = KRNotificationBlockObserver::observe(
        marker, [&arrived](const QVariantMap&) { arrived = true; });
    for (const QString& name : names) {
        KRDistributedNotificationCenter::defaultCenter().postNotification(name);
    }
    KRDistributedNotificationCenter::defaultCenter().postNotification(marker);
    // Waits for up to 500 * 10 ms = 5 s and stops as soon as the marker has arrived.
    for (int i = 0; i < 500 && !arrived; ++i) {
        KRMainQueue::drainFor(10ms);
    }
    // A fatal assertion leaves just this helper: the test is marked as failed, but its remaining
    // lines still run.
    ASSERT_TRUE(arrived);
}

const QString kLanguage = KRSettingsDataStore::kLanguageDidChangeNotification;
const QString kTheme = QString::fromLatin1(KRThemeManager::themeDidChangeNotification);

} // namespace

TEST(KRViewLifecycle, ViewIsSetUpAndLocalisedOnceConstructed) {
    KRNibRegistry::shared().registerNib(QStringLiteral("RecordingView"), [](QWidget&) {
        return new QLabel(QStringLiteral("content"));
    });
    auto view = KRTwoPhase::make<RecordingView>();
    EXPECT_EQ(view->calls, (QStringList{"setupUI", "localizeUI"}));
    ASSERT_NE(view->contentView(), nullptr);
    // The loader creates the label without a parent; the view must adopt it, which also makes the
    // view its owner.
    EXPECT_EQ(view->contentView()->parentWidget(), view.get());
    view->calls.clear();
    view->resize(200, 40);
    view->show();
    // Qt holds back the resize event of a hidden widget until it is shown, so this second resize
    // of the visible view is the one delivered at once.
    view->resize(240, 40);
    EXPECT_TRUE(view->calls.contains("layoutUI"));
    // Without this, views of the same name in later tests would also get the label.
    KRNibRegistry::shared().unregisterNib(QStringLiteral("RecordingView"));
}

TEST(KRViewLifecycle, LanguageAndThemeChangesReachViewsAndControllers) {
    auto view = KRTwoPhase::make<RecordingView>();
    auto controller = KRTwoPhase::make<RecordingController>();
    EXPECT_EQ(controller->calls, (QStringList{"setupUI", "localizeUI", "updateUI"}));
    view->calls.clear();
    controller->calls.clear();

    postAndWait({kLanguage});
    // Comparing the whole list also proves that one post causes one call. A language change makes
    // a controller update after localising, while a view just localises.
    EXPECT_EQ(view->calls, QStringList{"localizeUI"});
    EXPECT_EQ(controller->calls, (QStringList{"localizeUI", "updateUI"}));

    view->calls.clear();
    controller->calls.clear();
    postAndWait({kTheme});
    // Views have no hook for a theme change; controllers update without localising again.
    EXPECT_TRUE(view->calls.isEmpty());
    EXPECT_EQ(controller->calls, QStringList{"updateUI"});
}

TEST(KRViewLifecycle, ControllersHearOfEveryShowing) {
    auto controller = KRTwoPhase::make<RecordingController>();
    controller->calls.clear();
    // Lets show() run its course without putting a window on the screen.
    controller->setAttribute(Qt::WA_DontShowOnScreen);
    controller->show();
    EXPECT_EQ(controller->calls, QStringList{"viewWillAppear"});
    controller->hide();
    controller->show();
    EXPECT_EQ(controller->calls, (QStringList{"viewWillAppear", "viewWillAppear"}));
}

TEST(KRViewLifecycle, ReleasedViewsHearNothing) {
    auto view = KRTwoPhase::make<RecordingView>();
    view.reset();
    // The view is gone before the posts. Nothing is compared: an observer that outlived its view
    // would call into freed memory here.
    postAndWait({kLanguage, kTheme});
}

TEST(KRViewLifecycle, CellsGetTheirNibBeforeSetupAndNameTheirIdentifier) {
    KRNibRegistry::shared().registerNib<RecordingCell>(QStringLiteral("RecordingCell"),
                                                       [](RecordingCell& cell) {
                                                           // The typed loader receives the cell itself, so it
                                                           // can fill the outlet as it builds the content.
                                                           cell.outlet = new QLabel;
                                                           return cell.outlet;
                                                       });
    auto cell = KRTwoPhase::make<RecordingCell>();
    EXPECT_NE(cell->outletAtSetup, nullptr);
    EXPECT_EQ(KRTableCellView::cellId<RecordingCell>(), QStringLiteral("RecordingCell"));

    KRNibRegistry::shared().setUsesMenuVariants(true);
    EXPECT_EQ(KRTableCellView::cellNib<RecordingCell>(), QStringLiteral("RecordingCell"));
    // The menu variant applies to collection items; table cells keep their plain nib name even
    // with the setting on.
    EXPECT_EQ(KRCollectionViewItem::cellNib<RecordingItem>(), QStringLiteral("RecordingItem-Menu"));
    KRNibRegistry::shared().setUsesMenuVariants(false);
    KRNibRegistry::shared().unregisterNib(QStringLiteral("RecordingCell"));

    auto item = KRTwoPhase::make<RecordingItem>();
    EXPECT_EQ(item->setups, 1);
    // The base class answers with an empty size, the subclass with its own.
    EXPECT_EQ(KRCollectionViewItem::cellSize(), QSize(0, 0));
    EXPECT_EQ(RecordingItem::cellSize(), QSize(280, 30));
}

TEST(KRShadowBox, RefillsAndRestylesOnThemeChange) {
    auto& defaults = KRUserDefaults::standardUserDefaults();
    // A stored style makes the starting colour independent of whatever was set before.
    defaults.setObject(QStringLiteral("Light"), KRThemeManager::interfaceStyleKey);
    KRShadowBox box;
    const QColor light = box.fillColor();
    EXPECT_EQ(box.cornerRadius(), 5);
    box.setCustomCornerRadius(8);
    EXPECT_EQ(box.cornerRadius(), 8);

    // Stored before the post, so that the box finds the new style when the notification makes it
    // refill.
    defaults.setObject(QStringLiteral("Dark"), KRThemeManager::interfaceStyleKey);
    postAndWait({kTheme});
    EXPECT_NE(box.fillColor(), light);
    // Removes the stored style so that later tests do not start out dark.
    defaults.removeObject(KRThemeManager::interfaceStyleKey);

    const auto lightShadow = KRShadowBox::shadowForAppearance(false);
    // QColor stores alpha as an integer, so 0.5 comes back slightly off.
    EXPECT_NEAR(lightShadow.color.alphaF(), 0.5, 0.01);
    EXPECT_EQ(lightShadow.offset, QPointF(0, 0.5));
    EXPECT_EQ(lightShadow.radius, 1);
    EXPECT_EQ(KRShadowBox::shadowForAppearance(true).radius, 0);
}

#include "KRViewLifecycleTests.moc"
