/*
 * Starts the built helper as a process of its own and checks that what a user changes on two
 * screens of the main application reaches it. The fixture prepares the data set first; each test
 * then opens a screen, acts on its real buttons and fields, and waits for what the helper does in
 * answer. The first test listens for the overheat notification, the second reads the CSV log from
 * disk. The two processes share no memory, so an edit counts only once the helper has picked it up
 * and sampled again, which is why the tests poll with time limits.
 */
#include "app/main/KRLogSensorEnabledCellView.h"
#include "app/main/KRLogSettingViewController.h"
#include "app/main/KRNotiThresholdCellView.h"
#include "app/main/KRNotificationsViewController.h"
#include "app/screens/KRSensorViewModel.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/ui/KRNotificationBlockObserver.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

// The helper sits in a bundle nested inside the main application's bundle. The parts are joined as
// adjacent literals at compile time, so KELVARA_BINARY_DIR has to be a string literal, and the
// bundle must have been built before the tests run.
const QString kHelper =
    QStringLiteral(KELVARA_BINARY_DIR
                   "/Kelvara.app/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/Kelvara Helper");
const QString kFireOverheatNotification =
    QStringLiteral("KRNotificationsManagerFireOverheatNotification");
// Bounds the waits for something the helper has to measure or write first; the waits for the
// screen's own reactions use the default of krWaitUntil.
constexpr auto kSamplingLimit = std::chrono::seconds(60);

// The main application's store of the simulated Mac, built on a bus of this test alone, and the
// helper sampling it.
class KRAlertsEndToEndTest : public testing::Test {
protected:
    // The mode is chosen before the shared manager is first asked for here, and the settings store
    // is taken only after the data set reports ready. A failed ASSERT in SetUp keeps the test body
    // from running, so no test works with an empty settings pointer.
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        KRDataManager::setupWithAppMode(KRAppModeMain);
        KRDataManager& manager = KRDataManager::shared();
        manager.buildDatabase();
        ASSERT_TRUE(krWaitUntil([&] { return manager.dataSetReady(); }));
        settings = manager.settingsDataStore();
    }
    // Runs after a failed assertion too, so a test that stops half way leaves no helper sampling
    // behind. A test that has already ended the helper itself skips the wait of up to ten seconds.
    void TearDown() override {
        if (helper.state() != QProcess::NotRunning) {
            helper.terminate();
            helper.waitForFinished(10000);
        }
    }

    // The path has spaces in it; start() with a separate argument list, even an empty one, takes
    // it as one program name. The helper's error output goes to the test's own, so its messages
    // show up beside a failure.
    void startHelper() {
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(kHelper, {});
        ASSERT_TRUE(helper.waitForStarted(10000));
    }

    template <typename Screen, typename... Args> std::unique_ptr<Screen> show(Args&&... args) {
        auto screen = KRTwoPhase::make<Screen>(std::forward<Args>(args)...);
        screen->resize(960, 660);
        // Has to be set before show(): Qt then treats the screen as visible and lays it out, but
        // no window appears on the desktop.
        screen->setAttribute(Qt::WA_DontShowOnScreen);
        screen->show();
        return screen;
    }

    // Declared first and so destroyed last: the bus is still there while the helper process and
    // the settings go.
    KRPrivateSessionBus bus;
    std::shared_ptr<KRSettingsDataStore> settings;
    QProcess helper;
};

TEST_F(KRAlertsEndToEndTest, ARuleAddedBelowTheTemperatureIsAnnouncedByTheHelper) {
    settings->setOpenAtLogin(true);
    const auto screen = show<KRNotificationsViewController>();
    QStringList announced;
    // The sensorKey sent along is the identifier of the rule that fired, so the test can tell its
    // own rule from others that may be announced in the same run.
    const auto observer = KRNotificationBlockObserver::observe(
        kFireOverheatNotification, [&announced](const QVariantMap& userInfo) {
            announced.append(userInfo.value(QStringLiteral("sensorKey")).toString());
        });
    int samples = 0;
    // Bound before the helper starts, so that its first values are counted. The rule is added only
    // after them, since its threshold is made from the current value.
    screen->sensorViewModel()->sensorsBinding().bind([&samples](const auto&) { ++samples; });
    startHelper();
    ASSERT_TRUE(krWaitUntil([&] { return samples >= 1; }, kSamplingLimit));

    // The count before the click is also the index of the new row: with 3 rows the test waits for
    // 4 and later edits row 3.
    const int rows = screen->numberOfRows();
    screen->addButton()->click();
    ASSERT_TRUE(krWaitUntil([&] { return screen->numberOfRows() == rows + 1; }));
    const auto added = KRDataManager::shared().notificationDataStore()->notifications().last();
    const QString key = added->identifier();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_FALSE(announced.contains(key)) << "made above the current value";

    // The user types a threshold below the current temperature.
    QApplication::setActiveWindow(screen.get());
    KRTextField* field = screen
                             ->cellForRow<KRNotiThresholdCellView>(
                                 rows, KRNotificationsViewController::ColumnThreshold)
                             ->thresholdTextField();
    // Keyboard focus goes only to a widget of the active window, and this window never comes up on
    // screen; without the activation above the field would not begin editing.
    field->setFocus();
    ASSERT_TRUE(krWaitUntil([&] { return screen->isEditing(); }));
    field->setText(QStringLiteral("1"));
    // Moving the focus away ends the edit, as a click elsewhere would. The button only receives
    // the focus here; it is not clicked, so no second rule is made.
    screen->addButton()->setFocus();
    ASSERT_TRUE(krWaitUntil([&] { return !screen->isEditing(); }));

    // The helper has to take over the new threshold and then sample once more, hence the long
    // limit.
    ASSERT_TRUE(krWaitUntil([&] { return announced.contains(key); }, kSamplingLimit));
}

TEST_F(KRAlertsEndToEndTest, ATickedSensorBecomesAColumnOfTheHelpersLog) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    KRLogSettingViewController::Environment environment;
    // Stands in for the folder panel, which would wait for a user; the parent widget and the start
    // folder are ignored.
    environment.chooseFolder = [&folder](QWidget*, const QString&) { return folder.path(); };
    const auto screen = show<KRLogSettingViewController>(environment);
    // The switch comes first because the folder button is disabled while logging is off, and
    // click() on a disabled button does nothing.
    screen->loggingEnabledSwitch()->click();
    screen->chooseFolderButton()->click();
    const QString log = folder.filePath(QStringLiteral("Kelvara_Log.csv"));
    ASSERT_EQ(settings->fileLoggingPath(), log);

    // The first temperature is not logged at first.
    int temperatures = 0;
    // Walks down to the first category of type 0; if two others stand above it, temperatures ends
    // as 2. The loop stops at the end of the outline as well, and the assertion after it then
    // catches the missing category.
    while (screen->categoryForRow(temperatures) &&
           screen->categoryForRow(temperatures)->type() != 0) {
        ++temperatures;
    }
    ASSERT_TRUE(screen->sensorForRow(temperatures, 0));
    const QString key = screen->sensorForRow(temperatures, 0)->key();
    auto* box = screen->enabledCellFor<KRLogSensorEnabledCellView>(temperatures, 0)->checkButton();
    ASSERT_TRUE(box->isChecked()) << "every shown sensor is logged by default";
    box->click();
    ASSERT_FALSE(settings->fileLoggingSensorKeys().contains(key));

    const auto header = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()) : QString();
    };
    // The log's last row has no line break after it, so the rows are the line breaks plus one: a
    // header and one row hold one break and give 2. A missing file gives 0.
    const auto lines = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') + 1 : 0;
    };
    // A column title ends with the sensor's key in parentheses. Searching with them keeps a key
    // from matching inside another word of the header.
    const QString column = QStringLiteral("(%1)").arg(key);
    startHelper();
    ASSERT_TRUE(krWaitUntil([&] { return lines(log) >= 2; }, kSamplingLimit));
    EXPECT_FALSE(header(log).contains(column));

    box->click();
    // Both conditions are needed: the old log can reach three lines without the column, and a new
    // log has the column before it has rows. Three lines mean a header and two samples.
    ASSERT_TRUE(krWaitUntil([&] { return header(log).contains(column) && lines(log) >= 3; },
                            kSamplingLimit));
    // Stopped before the files are compared, so that no row is being added while Python reads.
    helper.terminate();
    ASSERT_TRUE(helper.waitForFinished(10000));
    // The space before the star leaves out Kelvara_Log.csv itself, the log still in use; only the
    // copies with a time in their name match.
    const QStringList aside =
        QDir(folder.path()).entryList({QStringLiteral("Kelvara_Log *.csv")}, QDir::Files);
    ASSERT_FALSE(aside.isEmpty()) << "the log before the change is kept";

    // The new column comes last in every row, as a CSV reader sees them; the old log still
    // reads as it was written.
    QProcess python;
    // Python's csv module reads the files independently of the code that wrote them. The arguments
    // are the current log, the one moved aside and the column. A failed assert ends the script
    // with a nonzero exit code and prints the header or a short word, which the last check shows.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import csv,sys\n"
                      "def rows(p):\n"
                      "    return list(csv.reader(open(p,encoding='utf-8',newline='')))\n"
                      "new=rows(sys.argv[1]); old=rows(sys.argv[2]); column=sys.argv[3]\n"
                      "assert new[0][:2]==['Date','Time'] and new[0][-1].endswith(column), new[0]\n"
                      "assert all(len(r)==len(new[0]) for r in new[1:]), 'ragged'\n"
                      "assert all(r[-1] for r in new[1:]), 'no value'\n"
                      "assert not any(h.endswith(column) for h in old[0]), old[0]\n"
                      "assert len(old)>=2 and all(len(r)==len(old[0]) for r in old[1:])\n"),
                  log, folder.filePath(aside.first()), column});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

} // namespace
