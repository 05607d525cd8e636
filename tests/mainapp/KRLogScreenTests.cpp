/*
 * Checks the log settings screen and its view model, from a click down to the stored settings and
 * the files on disk. The fixture sets up the shared data manager, fills its sensor store and
 * settings, and open() then makes the screen with a folder panel, opener and revealer that only
 * record. Tests click cells and buttons and compare the stored key list, the path and the state of
 * the controls. The last tests drive the view model without the screen: how an old log is renamed,
 * and which changes are sent out as a notification.
 */
#include "app/main/KRLogCategoryEnabledCellView.h"
#include "app/main/KRLogSensorEnabledCellView.h"
#include "app/main/KRLogSettingViewController.h"
#include "app/main/KRLogViewModel.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRNotificationBlockObserver.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/support/KRTestUsageEvents.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// These values are stored with the categories and used by rowOf to find them again, so the tests
// do not depend on the order of the categories on the screen.
constexpr qint16 kTemperature = 0;
constexpr qint16 kVoltage = 2;
constexpr qint16 kPower = 4;

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // A failed ASSERT leaves only this helper, not the test that called it; the test is marked as
    // failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed when the local goes out of scope, so the content is on disk before the
    // caller reads or moves it.
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file. The tests therefore
    // compare against text that is not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three temperatures, of which one is logged, a logged voltage and a power category without
// sensors; the screen's folder panel, opener and file manager are seen here.
class KRLogScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        ASSERT_TRUE(folder.isValid());
        // The shared stores used below are taken from this setup, so it comes first.
        KRDataManager::setupWithAppMode(KRAppModeMain);
        KRSensorDataStore& sensors = *KRDataManager::shared().sensorDataStore();
        // This order is the order of the rows: sensor row 0 is TC0P, row 1 is TG0P and row 2 is
        // TA0P. The tests address the cells by these numbers.
        for (const char* key : {"TC0P", "TG0P", "TA0P"}) {
            krAddSensorRow(sensors, kTemperature, QString::fromLatin1(key));
        }
        krAddSensorRow(sensors, kVoltage, QStringLiteral("VC0C"));
        // Made directly rather than through a sensor row, which is what leaves the category
        // without sensors. Its type is set by hand so that rowOf can find it.
        sensors
            .createOrUpdateCategoryWithName(QStringLiteral("Power"),
                                            sensors.coreDataStack()->viewContext())
            ->setType(kPower);
        sensors.save();
        settings = KRDataManager::shared().settingsDataStore();
        // The voltage key stands first on purpose for the tests: keys added later can be seen to
        // go to the end, and removing the temperatures has to leave it in place.
        settings->setFileLoggingSensorKeys(QStringList{"VC0C", "TC0P"});
        // The path lies in the temporary folder, so a test that moves the log aside touches
        // nothing outside it.
        settings->setFileLoggingPath(folder.filePath(QStringLiteral("Kelvara_Log.csv")));
    }

    // Called by each test after its own settings are stored, because some of them check what the
    // screen shows on creation.
    void open() {
        KRLogSettingViewController::Environment environment;
        environment.chooseFolder = [this](QWidget*, const QString& start) {
            chooserStarts.append(start);
            return chosenFolder;
        };
        environment.openFile = [this](const QString& path) { opened.append(path); };
        environment.revealFile = [this](const QString& path) { revealed.append(path); };
        screen = KRTwoPhase::make<KRLogSettingViewController>(environment);
        screen->resize(760, 640);
        // Set before show(), so the widget is laid out and counts as shown without a window
        // appearing on the display.
        screen->setAttribute(Qt::WA_DontShowOnScreen);
        screen->show();
    }

    int rowOf(qint16 type) const {
        // The loop ends at the first row for which there is no category. A type that is not listed
        // gives -1, so a test that depends on the row checks for 0 or more first.
        for (int row = 0; screen->categoryForRow(row); ++row) {
            if (screen->categoryForRow(row)->type() == type) {
                return row;
            }
        }
        return -1;
    }
    // Looked up again on each call, so a test holds no cell pointer across a click that may change
    // the outline.
    KRLogCategoryEnabledCellView* categoryCell(qint16 type) const {
        return screen->enabledCellFor<KRLogCategoryEnabledCellView>(rowOf(type));
    }
    KRLogSensorEnabledCellView* sensorCell(qint16 type, int row) const {
        return screen->enabledCellFor<KRLogSensorEnabledCellView>(rowOf(type), row);
    }

    // Members are destroyed in reverse order, so the screen goes before the settings, the folder
    // and the bus it was opened with.
    KRPrivateSessionBus bus;
    QTemporaryDir folder;
    std::shared_ptr<KRSettingsDataStore> settings;
    std::unique_ptr<KRLogSettingViewController> screen;
    // Left null, it plays a cancelled folder panel; a test sets it to play a choice.
    QString chosenFolder;
    QStringList chooserStarts;
    QStringList opened;
    QStringList revealed;
};

TEST_F(KRLogScreenTest, TheOutlineShowsTheCategoriesWithTheirSensorsAndWhatIsLogged) {
    settings->setFileLoggingEnabled(true);
    // Made through the registry by name, as a check that the screen is registered there under its
    // own type. The tests below use the one from open() instead.
    auto made = KRNibRegistry::shared().instantiateController(
        KRLogSettingViewController::storyboardName,
        KRLogSettingViewController::storyboardIdentifier);
    ASSERT_TRUE(qobject_cast<KRLogSettingViewController*>(made.get()));
    open();
    EXPECT_EQ(screen->sensorsSectionField()->text(),
              KRLocalized::string("file-logging-screen-sensors-section-field"));
    EXPECT_EQ(screen->resetLogFileSegmentedControl()->label(2),
              KRLocalized::string("file-logging-screen-reset-mode-every-day-title"));
    EXPECT_EQ(screen->resetLogFileSegmentedControl()->toolTipForSegment(1),
              KRLocalized::string("file-logging-screen-reset-mode-on-app-startup-tool-tip"));
    EXPECT_EQ(screen->outlineView()->model()->headerData(0, Qt::Horizontal, Qt::UserRole),
              KRLogSettingViewController::kSensorColumnIdentifier);

    const int temperatures = rowOf(kTemperature);
    ASSERT_GE(temperatures, 0);
    EXPECT_EQ(screen->indexFor(temperatures).data().toString(), "Temperature");
    EXPECT_EQ(screen->indexFor(temperatures, 1).data().toString(), "TG0P name");
    EXPECT_TRUE(screen->outlineView()->isExpanded(screen->indexFor(temperatures)));
    EXPECT_EQ(categoryCell(kTemperature)->objectName(), "categoryEnabledCell");
    // A category is ticked only when all its sensors are logged. Here one of three temperatures
    // is, while the voltage category has its single sensor logged and is ticked.
    EXPECT_FALSE(categoryCell(kTemperature)->checkButton()->isChecked()) << "half logged";
    EXPECT_TRUE(sensorCell(kTemperature, 0)->checkButton()->isChecked());
    EXPECT_FALSE(sensorCell(kTemperature, 1)->checkButton()->isChecked());
    EXPECT_TRUE(categoryCell(kVoltage)->checkButton()->isChecked());

    // A category without sensors is ticked and has nothing to unfold.
    const int power = rowOf(kPower);
    // With no sensor that could be missing from the log, the rule for a full category holds for an
    // empty one as well.
    ASSERT_GE(power, 0);
    EXPECT_TRUE(categoryCell(kPower)->checkButton()->isChecked());
    EXPECT_FALSE(screen->outlineView()->model()->hasChildren(screen->indexFor(power)));
    EXPECT_TRUE(categoryCell(kPower)->checkButton()->isEnabled());
}

TEST_F(KRLogScreenTest, TickingAndUntickingChangesOnlyTheKeysOfTheRow) {
    settings->setFileLoggingEnabled(true);
    open();
    // The missing keys of a half logged category come at the end, in its order.
    categoryCell(kTemperature)->checkButton()->click();
    // The list began as VC0C, TC0P. The click keeps both where they are and appends TG0P and TA0P,
    // the two that were missing, without a second TC0P.
    EXPECT_EQ(settings->fileLoggingSensorKeys(), (QStringList{"VC0C", "TC0P", "TG0P", "TA0P"}));
    EXPECT_TRUE(categoryCell(kTemperature)->checkButton()->isChecked());
    EXPECT_TRUE(sensorCell(kTemperature, 2)->checkButton()->isChecked());

    // One sensor unticked unticks its category.
    sensorCell(kTemperature, 1)->checkButton()->click();
    EXPECT_EQ(settings->fileLoggingSensorKeys(), (QStringList{"VC0C", "TC0P", "TA0P"}));
    EXPECT_FALSE(categoryCell(kTemperature)->checkButton()->isChecked());
    sensorCell(kTemperature, 1)->checkButton()->click();
    // A key ticked again does not return to its old place: TG0P was third before and is now last.
    // The category is full again, so its tick comes back.
    EXPECT_EQ(settings->fileLoggingSensorKeys(), (QStringList{"VC0C", "TC0P", "TA0P", "TG0P"}));
    EXPECT_TRUE(categoryCell(kTemperature)->checkButton()->isChecked());

    // Unticking the category removes its keys and leaves the others.
    categoryCell(kTemperature)->checkButton()->click();
    EXPECT_EQ(settings->fileLoggingSensorKeys(), QStringList{"VC0C"});
    EXPECT_FALSE(sensorCell(kTemperature, 0)->checkButton()->isChecked());

    // A category without sensors changes no key and stays ticked, click after click.
    for (int click = 0; click < 2; ++click) {
        // A checkable button flips its own state on a click, so the screen has to put the tick
        // back although no key changed. The second click shows that this holds from the restored
        // state too.
        categoryCell(kPower)->checkButton()->click();
        EXPECT_EQ(settings->fileLoggingSensorKeys(), QStringList{"VC0C"});
        EXPECT_TRUE(categoryCell(kPower)->checkButton()->isChecked()) << click;
    }
}

TEST_F(KRLogScreenTest, WithLoggingOffTheChoicesWaitForTheSwitch) {
    // Tracking is started before the click, so that the event of the switch is there to be
    // counted.
    KRAnalyticsHelper::shared().initializeTracking(KRAnalyticsHelper::CrashReporter::Skip);
    open();
    EXPECT_FALSE(screen->loggingEnabledSwitch()->isChecked());
    EXPECT_FALSE(categoryCell(kTemperature)->checkButton()->isEnabled());
    EXPECT_FALSE(sensorCell(kTemperature, 0)->checkButton()->isEnabled());
    EXPECT_FALSE(categoryCell(kPower)->checkButton()->isEnabled());
    EXPECT_FALSE(screen->chooseFolderButton()->isEnabled());
    EXPECT_FALSE(screen->resetLogFileSegmentedControl()->isEnabled());
    // Opening and revealing the file change no setting, so they stay available while logging is
    // off.
    EXPECT_TRUE(screen->openFileButton()->isEnabled());
    EXPECT_TRUE(screen->revealButton()->isEnabled());

    screen->loggingEnabledSwitch()->click();
    EXPECT_TRUE(settings->fileLoggingEnabled());
    // One click gives one event, and the controls below become usable on the same screen without
    // opening it again.
    EXPECT_EQ(krUsageEvents(KRLogSettingViewController::kTapEnableEvent), 1);
    EXPECT_TRUE(sensorCell(kTemperature, 0)->checkButton()->isEnabled());
    EXPECT_TRUE(screen->chooseFolderButton()->isEnabled());
    EXPECT_TRUE(screen->resetLogFileSegmentedControl()->isEnabled());
}

TEST_F(KRLogScreenTest, TheFileButtonsLeaveRoomBesideTheirTitles) {
    open();
    // Pending layout events are handled first, so the widths measured below are the final ones.
    QCoreApplication::processEvents();
    for (QPushButton* button :
         {screen->chooseFolderButton(), screen->openFileButton(), screen->revealButton()}) {
        const int title = button->fontMetrics().horizontalAdvance(button->text());
        // At least 10 pixels on each side, with integer division: a title 60 wide passes in a
        // button of 80, while 79 gives 19 / 2 = 9 and fails.
        EXPECT_GE((button->width() - title) / 2, 10) << button->text().toStdString();
    }
}

TEST_F(KRLogScreenTest, FileActionsTakeThePathTheHelperStoredLast) {
    settings->setFileLoggingEnabled(true);
    settings->setFileLoggingResetMode(2);
    open();
    EXPECT_EQ(screen->resetLogFileSegmentedControl()->selectedSegment(), 2);
    // The helper moved on to the day's file after the screen was made.
    const QString daily = folder.filePath(QStringLiteral("Kelvara_Log 2026-12-18.csv"));
    // Written straight to the store, past the screen, as another process would do it. Buttons
    // using a path remembered from open() would hand out the old file.
    settings->setFileLoggingPath(daily);

    screen->openFileButton()->click();
    screen->revealButton()->click();
    EXPECT_EQ(opened, QStringList{daily});
    EXPECT_EQ(revealed, QStringList{daily});
    EXPECT_EQ(screen->pathControl()->url().toLocalFile(), daily);

    // A cancelled panel changes nothing; a chosen folder keeps the day's file name.
    screen->chooseFolderButton()->click();
    EXPECT_EQ(settings->fileLoggingPath(), daily);
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere"));
    // The folder does not exist on disk; the check is about the stored path, made from the chosen
    // folder and the current file name.
    chosenFolder = elsewhere;
    screen->chooseFolderButton()->click();
    // The panel starts in the folder of the current log both times, since the cancelled first
    // round left the path alone.
    EXPECT_EQ(chooserStarts, (QStringList{folder.path(), folder.path()}));
    EXPECT_EQ(settings->fileLoggingPath(),
              elsewhere + QStringLiteral("/Kelvara_Log 2026-12-18.csv"));
    EXPECT_EQ(screen->pathControl()->url().toLocalFile(), settings->fileLoggingPath());

    // Calls the handler directly with segment 0, and the segment number is what gets stored as the
    // mode.
    screen->resetLogFileSegmentedControlValueChanged(0);
    EXPECT_EQ(settings->fileLoggingResetMode(), 0u);
}

TEST_F(KRLogScreenTest, ChangingTheLoggedSensorsMovesTheOldLogAside) {
    settings->setFileLoggingEnabled(true);
    const QString log = folder.filePath(QStringLiteral("Kelvara_Log.csv"));
    writeFile(log, "Date,Time,TC0P full (°C) (TC0P)\n2026-12-18,09:05:00,52");
    open();
    // Row 1 is TG0P, which the header written above has no column for. The old file is moved away
    // so that rows with another set of sensors do not end up under it.
    sensorCell(kTemperature, 1)->checkButton()->click();
    EXPECT_FALSE(QFile::exists(log));
    // The pattern asks for a space after the name, so the plain log file would not be counted
    // among the moved ones.
    const QStringList aside =
        QDir(folder.path()).entryList({QStringLiteral("Kelvara_Log *.csv")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // Only the shape of the name is checked, because this test sets no fixed time. The time is
    // written with dots, as in 09.05.00.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^Kelvara_Log \\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d\\.csv$"))
            .match(aside.first())
            .hasMatch())
        << aside.first().toStdString();
    EXPECT_EQ(readFile(folder.filePath(aside.first())),
              "Date,Time,TC0P full (°C) (TC0P)\n2026-12-18,09:05:00,52");
}

TEST(KRLogViewModel, AMovedLogGetsAFreeTimeStampedNameAndOnlyALogIsMoved) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDateTime time(QDate(2026, 12, 18), QTime(9, 5, 0));
    const QString log = folder.filePath(QStringLiteral("Kelvara_Log 2026-12-18.csv"));
    const QString taken = folder.filePath(QStringLiteral("Kelvara_Log 2026-12-18 09.05.00.csv"));
    writeFile(taken, "earlier");
    writeFile(log, "rows");
    // The day already in the log's name is not repeated; the stamp holds it once, followed by the
    // time. That name is taken, so " 2" is added before the ending, and the earlier file keeps its
    // content.
    EXPECT_EQ(KRLogViewModel::moveLogAside(log, time),
              folder.filePath(QStringLiteral("Kelvara_Log 2026-12-18 09.05.00 2.csv")));
    EXPECT_EQ(readFile(taken), "earlier");
    EXPECT_FALSE(QFile::exists(log));

    // Nothing there, another file's name, a link: nothing moves.
    EXPECT_TRUE(KRLogViewModel::moveLogAside(log, time).isNull());
    const QString other = folder.filePath(QStringLiteral("notes.csv"));
    writeFile(other, "mine");
    EXPECT_TRUE(KRLogViewModel::moveLogAside(other, time).isNull());
    const QString link = folder.filePath(QStringLiteral("Kelvara_Log.csv"));
    ASSERT_TRUE(QFile::link(other, link));
    // The link has a log's name but leads to notes.csv. Both the link and the file behind it have
    // to stay as they are.
    EXPECT_TRUE(KRLogViewModel::moveLogAside(link, time).isNull());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(other), "mine");
}

// A link at the next free name, even one that leads nowhere, is passed over: the log never goes
// through it to somewhere outside its folder.
TEST(KRLogViewModel, AMovedLogNeverGoesThroughALink) {
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
    const QDateTime time(QDate(2026, 12, 18), QTime(9, 5, 0));
    const QString log = folder.filePath(QStringLiteral("Kelvara_Log.csv"));
    writeFile(log, "rows");
    const QString target = elsewhere.filePath(QStringLiteral("elsewhere.csv"));
    const QString link = folder.filePath(QStringLiteral("Kelvara_Log 2026-12-18 09.05.00.csv"));
    // The target does not exist, and QFile::exists follows links, so it answers false for this
    // name. A search for a free name that relied on it alone would take the link's place for free.
    ASSERT_TRUE(QFile::link(target, link));
    const QString moved = folder.filePath(QStringLiteral("Kelvara_Log 2026-12-18 09.05.00 2.csv"));
    EXPECT_EQ(KRLogViewModel::moveLogAside(log, time), moved);
    // A file here would mean that the log had been written through the link into the other folder.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(moved), "rows");
    EXPECT_FALSE(QFileInfo::exists(log));
}

TEST(KRLogViewModel, OnlyTheSensorListIsBroadcast) {
    KRPrivateSessionBus bus;
    ASSERT_TRUE(bus.isValid());
    QTemporaryDir folder;
    KRDataManager::setupWithAppMode(KRAppModeMain);
    const auto settings = KRDataManager::shared().settingsDataStore();
    settings->setFileLoggingSensorKeys(QStringList{"TC0P"});
    // That post goes out before the counting starts.
    KRMainQueue::drainFor(std::chrono::milliseconds(300));
    // The model gets its clock as a function, so the time it sees is fixed.
    KRLogViewModel model(settings, [] { return QDateTime(QDate(2026, 12, 18), QTime(9, 5)); });
    EXPECT_EQ(model.fileLoggingSensorKeys(), QStringList{"TC0P"});
    int posts = 0;
    const auto observer = KRNotificationBlockObserver::observe(
        KRSettingsDataStore::kFileLoggingSensorKeysDidChangeNotification,
        [&posts](const QVariantMap&) { ++posts; });
    // One counter for all four bindings. Binding alone must not raise it, or the count of 3 after
    // three setters would not come out.
    int fired = 0;
    model.fileLoggingEnabledBinding().bind([&fired](bool) { ++fired; });
    model.fileLoggingResetModeBinding().bind([&fired](quint32) { ++fired; });
    model.fileLoggingPathBinding().bind([&fired](const QString&) { ++fired; });
    model.fileLoggingSensorKeysBinding().bind([&fired](const QStringList&) { ++fired; });

    model.setFileLoggingEnabled(true);
    model.setFileLoggingResetMode(2);
    model.setFileLoggingPath(folder.filePath(QStringLiteral("Kelvara_Log.csv")));
    // Notifications arrive through the main queue, so a count of zero means something only after
    // the queue has had time to deliver.
    KRMainQueue::drainFor(std::chrono::milliseconds(300));
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(settings->fileLoggingEnabled());
    EXPECT_EQ(settings->fileLoggingResetMode(), 2u);
    EXPECT_EQ(settings->fileLoggingPath(), model.fileLoggingPath());

    model.setFileLoggingSensorKeys(QStringList{"TC0P", "TG0P"});
    ASSERT_TRUE(krWaitUntil([&] { return posts == 1; }));
    EXPECT_EQ(settings->fileLoggingSensorKeys(), (QStringList{"TC0P", "TG0P"}));
    // The same list again: nothing stored, nothing sent.
    model.setFileLoggingSensorKeys(QStringList{"TC0P", "TG0P"});
    KRMainQueue::drainFor(std::chrono::milliseconds(300));
    EXPECT_EQ(posts, 1);
    // The changed list raised the count from 3 to 4, and setting the same list again added
    // nothing.
    EXPECT_EQ(fired, 4);

    // Another process's path is taken when asked for.
    settings->setFileLoggingPath(folder.filePath(QStringLiteral("Kelvara_Log 2026-12-18.csv")));
    EXPECT_EQ(model.reloadFileLoggingPath(), settings->fileLoggingPath());
    EXPECT_EQ(model.fileLoggingPath(), settings->fileLoggingPath());
    // The new path reaches the binding once, and the reload is what brings the model's own value
    // up to date with the store.
    EXPECT_EQ(fired, 5);
}

} // namespace
