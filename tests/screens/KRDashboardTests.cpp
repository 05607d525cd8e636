/*
 * Checks the overview screen at three levels: the rows KROverviewManager builds from a device, its
 * text helpers for core counts and sizes, and the controller and cells that show the result. Each
 * device reads a host source that joins the Linux fixture directory with a machine identity made
 * in the test, so expected values come from both. Titles are compared through their localization
 * keys and values as literal text. The fixture class sets up the data manager before each test
 * body. The controller gathers its facts after show() has returned, so its test looks at the
 * loading state first and then waits.
 */
#include "app/screens/KRDashboardHeaderCellView.h"
#include "app/screens/KRDashboardViewController.h"
#include "app/screens/KRItemCellView.h"
#include "app/screens/KROverviewManager.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The host facts of the Linux fixture (its os-release, kernel and memory) under a Mac's identity.
const QString kLinuxHost = QStringLiteral(KELVARA_SOURCE_DIR "/tests/sensing/fixtures/linux-host");

// Returned by value, so a test can blank or replace single facts and leave the other tests'
// identity alone.
KRMachineIdentity appleSilicon() {
    KRMachineIdentity id;
    id.modelId = QStringLiteral("MacBookPro18,1");
    id.machineName = QStringLiteral("MacBook Pro");
    id.modelNumber = QStringLiteral("Z14V0016E");
    id.serialNumber = QStringLiteral("FVFSIM18101");
    id.cpuBrand = QStringLiteral("Apple M1 Pro");
    // Cores 0 and 1 are marked E and cores 2 to 9 P, which is where the expected "10 (8
    // performance, 2 efficiency)" comes from.
    for (std::uint32_t core = 0; core < 10; ++core) {
        id.cores.push_back({core, QStringLiteral("cpu%1").arg(core),
                            core < 2 ? QStringLiteral("E") : QStringLiteral("P")});
    }
    id.graphics = {{QStringLiteral("Apple M1 Pro"), QStringLiteral("Apple"), 16, QString()}};
    // The expected health of 90% is 4500 of 5000. The neighbouring 4400 would give 88%, so picking
    // the wrong field shows up in the text.
    id.battery = KRMachineIdentity::Battery{321, 4400, 4500, 5000};
    id.disk = KRMachineIdentity::Disk{QStringLiteral("disk0"), QStringLiteral("APPLE SSD AP0512R"),
                                      500000000000LL, false};
    return id;
}

// The identity is taken by value and moved into shared constant data. Changing the caller's object
// afterwards does not reach a device already built, so a changed identity needs a new source and
// device.
KRHostSource source(KRMachineIdentity identity) {
    return KRHostSource(kLinuxHost, std::make_shared<const KRMachineIdentity>(std::move(identity)));
}

QString text(const char* key) {
    return KRLocalized::string(QLatin1String(key));
}

// Keeps order and duplicates, so an index found in this list is also valid in the items.
QStringList titles(const std::vector<KROverviewItem>& items) {
    QStringList result;
    for (const auto& item : items) {
        result << item.title;
    }
    return result;
}

// Gives the value of the first row with that title. The marker for a missing row differs from an
// empty value and from "Unknown", so a dropped row cannot pass for one without a fact.
QString valueOf(const std::vector<KROverviewItem>& items, const char* key) {
    for (const auto& item : items) {
        if (item.title == text(key)) {
            return item.value;
        }
    }
    return QStringLiteral("<no row>");
}

// The data manager (whose language the sizes follow) on a bus of this test alone.
class KRDashboardTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and keeps the test body from running, so the data
        // manager is not set up on an invalid bus.
        ASSERT_TRUE(bus.isValid());
        KRDataManager::setupWithAppMode(KRAppModeMain);
    }
    KRPrivateSessionBus bus;
};

TEST_F(KRDashboardTest, FactsOfAnAppleSiliconMacInTheirOrder) {
    KRSystemDevice device(source(appleSilicon()));
    const auto items = KROverviewManager::shared().buildOverviewItems(device);
    // The fifth title is the fixture system's own name instead of a localized text. The whole list
    // is compared, so an extra, missing or moved row fails.
    EXPECT_EQ(
        titles(items),
        (QStringList{text("overview-model-id-item"), text("overview-model-number-item"),
                     text("overview-model-year-item"), text("overview-serial-number-item"),
                     QStringLiteral("Kelvara Test Linux"), text("overview-processor-item"),
                     text("overview-number-of-cores-item"), text("overview-number-of-threads-item"),
                     text("overview-graphics-item"), text("overview-memory-item"),
                     text("overview-disk-item"), text("overview-battery-health-item"),
                     text("overview-battery-cycle-count-item")}));
    const QStringList values = [&] {
        QStringList result;
        for (const auto& item : items) {
            result << item.value;
        }
        return result;
    }();
    // The identity holds no year, system version or memory size: "2021" has to be found by other
    // means, and the system and the 16 GB come from the fixture host.
    EXPECT_EQ(
        values,
        (QStringList{"MacBookPro18,1", "Z14V0016E", "2021", "FVFSIM18101",
                     // The running system's own name and its kernel, not a macOS version.
                     "Kelvara Test Linux 3 (\"fixture\") (6.1.0-18-amd64)", "Apple M1 Pro",
                     "10 (8 performance, 2 efficiency)", "10", "Apple M1 Pro (16 cores)", "16 GB",
                     // Decimal units: not the 466 GB of binary ones.
                     "APPLE SSD AP0512R (500 GB)", "90%", "321"}));
    for (const auto& item : items) {
        EXPECT_EQ(item.type, 0u);
    }
}

// Absent facts are handled in two ways: an empty model number drops its row, while an absent disk
// keeps the row and shows "Unknown".
TEST_F(KRDashboardTest, MissingFactsLeaveOutTheirRowOrShowUnknown) {
    KRMachineIdentity intel = appleSilicon();
    intel.modelId = QStringLiteral("MacBookPro16,1");
    intel.cpuBrand = QStringLiteral("Intel(R) Core(TM) i9-9880H CPU @ 2.30GHz");
    intel.cores.clear();
    intel.modelNumber.clear();
    // A core count of 0 means no "(n cores)" suffix, in contrast to the 16 of the Apple identity.
    intel.graphics = {{QStringLiteral("Intel UHD Graphics 630"), QString(), 0, QString()},
                      {QStringLiteral("AMD Radeon Pro 5500M"), QString(), 0, QString()}};
    intel.disk.reset();
    KRSystemDevice device(source(intel));
    const auto items = KROverviewManager::shared().buildOverviewItems(device);
    EXPECT_FALSE(titles(items).contains(text("overview-model-number-item")));
    EXPECT_EQ(valueOf(items, "overview-disk-item"), "Unknown");
    // The fixture host's own processors, and no kinds of cores on Intel.
    EXPECT_EQ(valueOf(items, "overview-number-of-cores-item"), "2");
    EXPECT_EQ(valueOf(items, "overview-number-of-threads-item"), "4");
    // Two graphics processors in the description's order, without core counts.
    const qsizetype integrated = titles(items).indexOf(text("overview-graphics-item"));
    // indexOf gives -1 for a missing title, and the at() calls below would then throw instead of
    // reporting a plain failure.
    ASSERT_GE(integrated, 0);
    EXPECT_EQ(items.at(integrated).value, "Intel UHD Graphics 630");
    EXPECT_EQ(items.at(integrated + 1).title, text("overview-dedicated-graphics-item"));
    EXPECT_EQ(items.at(integrated + 1).value, "AMD Radeon Pro 5500M");

    // A disk whose size is not known shows its name alone.
    intel.disk = KRMachineIdentity::Disk{QStringLiteral("disk0"), QString(), 0, false};
    KRSystemDevice unsized(source(intel));
    EXPECT_EQ(
        valueOf(KROverviewManager::shared().buildOverviewItems(unsized), "overview-disk-item"),
        "disk0");
}

// An unusable total, 0 or all ones, gives a null string whatever the other counts are. An unusable
// count of one kind drops only that kind: 8 cores with all ones and 4 become "8 (4 efficiency)".
TEST_F(KRDashboardTest, CoreCountsAFailedQueryLeftAreUnknown) {
    // Widened to 64 bits, the 32-bit maximum is 4294967295 and not equal to the 64-bit one, so
    // both have to be recognized separately.
    constexpr std::uint64_t all32 = std::numeric_limits<std::uint32_t>::max();
    constexpr std::uint64_t all64 = std::numeric_limits<std::uint64_t>::max();
    const std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, const char*> cases[] = {
        {10, 8, 2, "10 (8 performance, 2 efficiency)"},
        {8, 0, 0, "8"},
        {8, 8, 0, "8 (8 performance)"},
        {8, all32, all32, "8"},
        {8, all64, 4, "8 (4 efficiency)"},
        {0, 4, 4, nullptr},
        {all32, 4, 4, nullptr},
        {all64, 0, 0, nullptr},
    };
    for (const auto& [cores, performance, efficiency, expected] : cases) {
        SCOPED_TRACE(testing::Message() << cores << " " << performance << " " << efficiency);
        const QString value = KROverviewManager::coresValue(cores, performance, efficiency);
        if (expected) {
            EXPECT_EQ(value, QString::fromLatin1(expected));
        } else {
            // QString treats null and empty as equal in comparisons, so only isNull() can demand a
            // null result.
            EXPECT_TRUE(value.isNull()) << qPrintable(value);
        }
    }
}

TEST_F(KRDashboardTest, SizesInDecimalUnits) {
    // Values are rounded to at most two decimals without trailing zeros: 500107862016 bytes are
    // 500.107... GB and give "500.11 GB", while 1500000 gives "1.5 MB". Below 1000 the plain byte
    // count stays.
    const std::pair<std::int64_t, const char*> cases[] = {
        {500000000000LL, "500 GB"}, {500107862016LL, "500.11 GB"}, {1500000LL, "1.5 MB"},
        {2000000000000LL, "2 TB"},  {999LL, "999 bytes"},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(KROverviewManager::decimalByteCount(bytes), QString::fromLatin1(expected));
    }
}

TEST_F(KRDashboardTest, TheScreenFillsItsRowsOnceTheFactsAreIn) {
    // Declared before the controller, which gets only a pointer to it, so the device is destroyed
    // after the controller.
    KRSystemDevice device(source(appleSilicon()));
    auto controller = KRTwoPhase::make<KRDashboardViewController>(&device);
    controller->resize(960, 660);
    // Has to be set before show(): the widget then goes through showing without a window appearing
    // on the screen.
    controller->setAttribute(Qt::WA_DontShowOnScreen);
    // Showing it starts the gathering, which the main thread does not wait for.
    controller->show();
    EXPECT_TRUE(controller->isLoading());
    // While loading, the table has the header row alone, with the host name already in it and
    // dashes for the model.
    EXPECT_EQ(controller->tableView()->numberOfRows(), 1);
    auto* header = controller->tableView()->cellForRow<KRDashboardHeaderCellView>(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->nameTextField()->text(), device.hostName());
    EXPECT_EQ(header->infoTextField()->text(), "--");

    ASSERT_TRUE(krWaitUntil([&] { return !controller->isLoading(); }));
    // Built from the same device, this list checks that the rows reach the views. The first test
    // pins their actual content.
    const auto expected = KROverviewManager::shared().buildOverviewItems(device);
    EXPECT_EQ(controller->overviewItems(), expected);
    KRCellTableView* table = controller->tableView();
    // One header row comes before the items, so table row n shows item n - 1. The loop below
    // relies on this count to stay within the list.
    ASSERT_EQ(table->numberOfRows(), static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(table->rowHeight(0), 160);
    EXPECT_EQ(table->rowHeight(1), 30);
    EXPECT_EQ(table->rowViewForRow(1)->objectName(), "tableRow");
    EXPECT_EQ(table->rowViewForRow(1)->mode(), 1u);
    // Fetched again after the loading, so the checks do not depend on the cell from before still
    // being the one in use.
    header = table->cellForRow<KRDashboardHeaderCellView>(0);
    EXPECT_EQ(header->infoTextField()->text(), "MacBook Pro 16-inch (M1 Pro)");
    EXPECT_FALSE(header->iconImageView()->pixmap().isNull()) << "ico_macbookpro_5thgen";
    for (int row = 1; row < table->numberOfRows(); ++row) {
        const KRItemCellView* cell = table->cellForRow<KRItemCellView>(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->objectName(), "itemCellView");
        EXPECT_EQ(cell->cellMode(), 1u);
        EXPECT_EQ(cell->titleField()->text(), expected.at(row - 1).title);
        EXPECT_EQ(cell->valueField()->text(), expected.at(row - 1).value);
        EXPECT_TRUE(cell->iconImageView()->isHidden());
    }

    // Shown again, it gathers again; the rows stay until the new facts are in.
    controller->hide();
    controller->show();
    EXPECT_TRUE(controller->isLoading());
    EXPECT_EQ(table->numberOfRows(), static_cast<int>(expected.size()) + 1);
    // Lets the second gathering finish before the controller and the device go out of scope.
    ASSERT_TRUE(krWaitUntil([&] { return !controller->isLoading(); }));
}

// Texts, icon and mode are set first and then applied with updateUI(). Mode 1 gives the title
// normal weight; mode 0 gives it light weight and the value another colour.
TEST_F(KRDashboardTest, ItemCellsShowDashesForMissingTextsAndFollowTheirMode) {
    KRItemCellView cell;
    cell.setCellMode(1);
    cell.updateUI();
    EXPECT_EQ(cell.titleField()->text(), "--");
    EXPECT_EQ(cell.valueField()->text(), "--");
    EXPECT_EQ(cell.titleField()->font().weight(), QFont::Normal);
    // Kept to compare with mode 0 later, so the test requires a difference without fixing either
    // colour.
    const QColor secondary = cell.valueField()->palette().color(QPalette::WindowText);
    cell.setCellMode(0);
    cell.setTitle("Title");
    cell.setValue("Value");
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    cell.setIcon(icon);
    cell.updateUI();
    EXPECT_EQ(cell.titleField()->text(), "Title");
    EXPECT_EQ(cell.titleField()->font().weight(), QFont::Light);
    EXPECT_NE(cell.valueField()->palette().color(QPalette::WindowText), secondary);
    // The cell is never shown, so isVisible() would be false in any case. isHidden() tells whether
    // the icon view itself was hidden.
    EXPECT_FALSE(cell.iconImageView()->isHidden());
}

// Both names are plain strings looked up at run time, so a mismatch appears only when run. The
// cast gives null for no controller as well as for one of another class.
TEST_F(KRDashboardTest, TheMainWindowFindsTheScreenByItsStoryboardName) {
    auto controller =
        KRNibRegistry::shared().instantiateController("Dashboard", "overviewViewController");
    EXPECT_TRUE(qobject_cast<KRDashboardViewController*>(controller.get()));
}

} // namespace
