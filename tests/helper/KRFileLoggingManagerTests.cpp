/*
 * Drives the sensor CSV logger against real files in a temporary folder and compares the results
 * byte for byte. The fixture joins a store on a private bus, a settings store over it and a logger
 * whose time comes from a fixture member. Tests change the settings first and call start() after,
 * because the logger goes by them on that call; the row is in the file when start() returns, so no
 * test waits. The later tests put foreign files, folders, links and a FIFO where the log would go
 * and check that they survive.
 */
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "helper/KRFileLoggingManager.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/store/KRStoreContext.h"
#include "tests/data/KRTestSensorStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Members go in reverse order of declaration, so the fixture lets go of the logger and the
// settings before the clock that the logger's lambda reads through this, and before the folder is
// removed.
class KRFileLoggingManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        ASSERT_TRUE(folder.isValid());
        settings = std::make_shared<KRSettingsDataStore>(process.prefs, process.store);
        // The lambda returns the member as it is at the time of the call, so moving clock changes
        // the time of the next row without a new logger.
        logger = KRFileLoggingManager::create(
            {settings, process.store, nullptr, [this] { return clock; }});
        settings->setFileLoggingEnabled(true);
        settings->setFileLoggingPath(path(QStringLiteral("Kelvara_Log.csv")));
        settings->setFileLoggingSensorKeys(QStringList{QStringLiteral("TC0P")});
        // 52.3 shows up as 52 in the rows: the log holds whole degrees.
        addTemperature(QStringLiteral("TC0P"), QStringLiteral("CPU Proximity"), 52.3);
    }

    // Adds a sensor to the Temperature category and saves it, so the next start() finds it by key.
    // Name and full name are the same text, which the header shows before the unit and the key.
    void addTemperature(const QString& key, const QString& fullName, double value) {
        auto context = process.store->newContext();
        auto category =
            process.store->createOrUpdateCategoryWithName(QStringLiteral("Temperature"), context);
        category->setType(0);
        auto row = process.store->createSensorWithKey(key, context);
        row->setName(fullName);
        row->setFullName(fullName);
        row->setValue(value);
        row->setCategory(category);
        process.store->saveContext(context);
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // A file that cannot be opened gives a marker text instead of an empty one, so a failed
    // comparison tells a missing log from an empty log.
    static std::string contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    KRTestSensorStore process{KRAppModeHelper};
    QTemporaryDir folder;
    QDateTime clock{QDate(2026, 12, 18), QTime(9, 5, 0)};
    std::shared_ptr<KRSettingsDataStore> settings;
    std::shared_ptr<KRFileLoggingManager> logger;
};

// The line feed goes before a row, not after it: the file ends in 52, and the second start() adds
// a line feed and its row without repeating the header.
TEST_F(KRFileLoggingManagerTest, NewFileHasHeaderAndRowsWithoutTrailingLineFeed) {
    logger->start();
    // The degree sign is spelled as its two UTF-8 bytes, and the literal is split before the C
    // because C is a hexadecimal digit and would be taken into the escape.
    EXPECT_EQ(contents(path(QStringLiteral("Kelvara_Log.csv"))),
              std::string("Date,Time,CPU Proximity (\xc2\xb0"
                          "C) (TC0P)\n2026-12-18,09:05:00,52"));

    clock = clock.addSecs(2);
    logger->start();
    EXPECT_EQ(contents(path(QStringLiteral("Kelvara_Log.csv"))),
              std::string("Date,Time,CPU Proximity (\xc2\xb0"
                          "C) (TC0P)\n2026-12-18,09:05:00,52\n2026-12-18,09:05:02,52"));
}

TEST_F(KRFileLoggingManagerTest, AMissingFolderIsCreatedForTheFirstRow) {
    const QString inMissingFolder = path(QStringLiteral("Documents/Kelvara_Log.csv"));
    settings->setFileLoggingPath(inMissingFolder);
    logger->start();
    EXPECT_EQ(contents(inMissingFolder), std::string("Date,Time,CPU Proximity (\xc2\xb0"
                                                     "C) (TC0P)\n2026-12-18,09:05:00,52"));
}

TEST_F(KRFileLoggingManagerTest, FieldsAreEscapedAndAbnormalRowsCarryTheirStatus) {
    // The comma becomes a semicolon and the carriage return and line feed a space each, hence the
    // two spaces before Top. 95 also gets a status after the number, which 52 does not.
    addTemperature(QStringLiteral("TC0D"), QStringLiteral("CPU, Die\r\nTop"), 95);
    // Columns follow this list, not the order in which the sensors were stored: TC0D was added
    // last and comes first.
    settings->setFileLoggingSensorKeys(
        QStringList{QStringLiteral("TC0D"), QStringLiteral("TZZZ"), QStringLiteral("TC0P")});
    logger->start();
    // A key without a row keeps its column, so later columns stay under their header.
    EXPECT_EQ(contents(path(QStringLiteral("Kelvara_Log.csv"))),
              std::string("Date,Time,CPU; Die  Top (\xc2\xb0"
                          "C) (TC0D),(TZZZ),CPU Proximity (\xc2\xb0"
                          "C) (TC0P)\n2026-12-18,09:05:00,95 (High temperature),,52"));
}

// Keys come from a shared suite anyone may edit: in the header they are escaped as every field
// of the rows is, so the header keeps one field per column.
TEST_F(KRFileLoggingManagerTest, HeaderKeysAreEscapedAsTheRowsFieldsAre) {
    // A double quote turns into a single one in the output only: the sensor is still looked up by
    // its raw key, so its 40 appears. The three keys without a sensor give three empty fields,
    // hence the four commas before 40.
    addTemperature(QStringLiteral("T\"1"), QStringLiteral("Quoted \"A\""), 40);
    settings->setFileLoggingSensorKeys(QStringList{QStringLiteral("T,2"), QStringLiteral("T\r\n3"),
                                                   QStringLiteral("T\"4"), QStringLiteral("T\"1"),
                                                   QStringLiteral("TC0P")});
    logger->start();
    EXPECT_EQ(contents(path(QStringLiteral("Kelvara_Log.csv"))),
              std::string("Date,Time,(T;2),(T  3),(T'4),Quoted 'A' (\xc2\xb0"
                          "C) (T'1),CPU Proximity (\xc2\xb0"
                          "C) (TC0P)\n2026-12-18,09:05:00,,,,40,52"));
}

TEST_F(KRFileLoggingManagerTest, NothingIsWrittenWhileOffOrWithoutKeys) {
    settings->setFileLoggingEnabled(false);
    logger->start();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    settings->setFileLoggingEnabled(true);
    settings->setFileLoggingSensorKeys(QStringList{});
    logger->start();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(KRFileLoggingManagerTest, ForeignFileNameIsReplacedAndLeftAlone) {
    write(path(QStringLiteral("measurements.csv")), "mine");
    settings->setFileLoggingPath(path(QStringLiteral("measurements.csv")));
    logger->start();
    EXPECT_EQ(settings->fileLoggingPath(), path(QStringLiteral("Kelvara_Log.csv")));
    EXPECT_EQ(contents(path(QStringLiteral("measurements.csv"))), std::string("mine"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Kelvara_Log.csv"))));
}

TEST_F(KRFileLoggingManagerTest, ResetOnStartupDeletesTheOldFileOnce) {
    write(path(QStringLiteral("Kelvara_Log.csv")), "Date,Time,Old\n2026-12-17,10:00:00,1");
    settings->setFileLoggingResetMode(KRFileLoggingResetModeOnAppStartup);
    logger->start();
    clock = clock.addSecs(2);
    // The reset belongs to the first start() of a logger; a second deletion here would lose the
    // 09:05:00 row.
    logger->start();
    EXPECT_EQ(contents(path(QStringLiteral("Kelvara_Log.csv"))),
              std::string("Date,Time,CPU Proximity (\xc2\xb0"
                          "C) (TC0P)\n2026-12-18,09:05:00,52\n2026-12-18,09:05:02,52"));
}

// Four seconds separate the two rows, but the date is part of the file name: the first lands in
// the file of the 18th, the second starts a file of the 19th with its own header, and the setting
// moves along to it.
TEST_F(KRFileLoggingManagerTest, DailyFilesChangeAtMidnight) {
    settings->setFileLoggingResetMode(KRFileLoggingResetModeEveryDay);
    clock = QDateTime(QDate(2026, 12, 18), QTime(23, 59, 58));
    logger->start();
    clock = QDateTime(QDate(2026, 12, 19), QTime(0, 0, 2));
    logger->start();
    EXPECT_EQ(settings->fileLoggingPath(), path(QStringLiteral("Kelvara_Log 2026-12-19.csv")));
    EXPECT_EQ(contents(path(QStringLiteral("Kelvara_Log 2026-12-18.csv"))),
              std::string("Date,Time,CPU Proximity (\xc2\xb0"
                          "C) (TC0P)\n2026-12-18,23:59:58,52"));
    EXPECT_EQ(contents(path(QStringLiteral("Kelvara_Log 2026-12-19.csv"))),
              std::string("Date,Time,CPU Proximity (\xc2\xb0"
                          "C) (TC0P)\n2026-12-19,00:00:02,52"));
}

TEST_F(KRFileLoggingManagerTest, KeyChangeDeletesOnlyALogFile) {
    logger->start();
    logger->settingsDataStoreFileLoggingSensorKeysDidChange({});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Kelvara_Log.csv"))));

    // A path set by another process may name anything: other files and folders stay.
    write(path(QStringLiteral("notes.csv")), "mine");
    settings->setFileLoggingPath(path(QStringLiteral("notes.csv")));
    logger->settingsDataStoreFileLoggingSensorKeysDidChange({});
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("notes.csv"))));

    // The name is right this time, but it is a folder. The first step of this test removed the log
    // file, which is why the folder can take its name.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Kelvara_Log.csv/inner")));
    settings->setFileLoggingPath(path(QStringLiteral("Kelvara_Log.csv")));
    logger->settingsDataStoreFileLoggingSensorKeysDidChange({});
    EXPECT_TRUE(QDir(path(QStringLiteral("Kelvara_Log.csv/inner"))).exists());
}

TEST_F(KRFileLoggingManagerTest, KeyChangeStartsANewFileWithTheNewColumns) {
    logger->start();
    addTemperature(QStringLiteral("TC0D"), QStringLiteral("CPU Die"), 61);
    settings->setFileLoggingSensorKeys(QStringList{QStringLiteral("TC0D")});
    // The new keys are stored before the callback, and the callback removes the old file. Without
    // that removal the 61 of TC0D would be appended under the header of TC0P.
    logger->settingsDataStoreFileLoggingSensorKeysDidChange({});
    logger->start();
    EXPECT_EQ(contents(path(QStringLiteral("Kelvara_Log.csv"))),
              std::string("Date,Time,CPU Die (\xc2\xb0"
                          "C) (TC0D)\n2026-12-18,09:05:00,61"));
}

TEST_F(KRFileLoggingManagerTest, ALinkNamedLikeTheLogIsNeverFollowedInAnyResetMode) {
    const QString target = path(QStringLiteral("target.txt"));
    const QString missing = path(QStringLiteral("missing.txt"));
    for (const auto mode : {KRFileLoggingResetModeNever, KRFileLoggingResetModeOnAppStartup,
                            KRFileLoggingResetModeEveryDay}) {
        settings->setFileLoggingResetMode(mode);
        // The daily name must carry the date of clock, otherwise the logger would write to another
        // file and never meet the link.
        const QString log = path(mode == KRFileLoggingResetModeEveryDay
                                     ? QStringLiteral("Kelvara_Log 2026-12-18.csv")
                                     : QStringLiteral("Kelvara_Log.csv"));
        // The second link dangles: an open that followed it would create missing.txt, where the
        // first would change target.txt.
        for (const QString& linkTarget : {target, missing}) {
            // A helper of its own, as after a restart.
            logger = KRFileLoggingManager::create(
                {settings, process.store, nullptr, [this] { return clock; }});
            write(target, "mine");
            QFile::remove(log);
            ASSERT_TRUE(QFile::link(linkTarget, log));
            settings->setFileLoggingPath(log);
            testing::internal::CaptureStderr();
            logger->start();
            logger->start();
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(contents(target), "mine") << mode;
            EXPECT_FALSE(QFile::exists(missing)) << mode;
            // The reason, once for both rows.
            EXPECT_EQ(said, "Kelvara: the sensor log " + log.toStdString() +
                                " is not written: it is a symbolic link\n")
                << mode;
            EXPECT_TRUE(QFileInfo(log).isSymLink()) << mode;
        }
    }
}

TEST_F(KRFileLoggingManagerTest, OnlyARegularFileOfThisUserIsAppendedTo) {
    const QString log = path(QStringLiteral("Kelvara_Log.csv"));
    // Opening a FIFO for writing normally blocks until someone reads from it, so start() has to
    // turn it down without hanging.
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    testing::internal::CaptureStderr();
    logger->start();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("it is not a regular file"),
              std::string::npos);
    EXPECT_TRUE(QFileInfo(log).exists());
    EXPECT_FALSE(QFileInfo(log).isFile());

    // Giving a file to another owner takes root. Root could also write to that file, so the
    // refusal has to come from looking at the owner, not from a failed open.
    if (::geteuid() == 0) {
        QFile::remove(log);
        write(log, "Date,Time,Theirs");
        ASSERT_EQ(::chown(QFile::encodeName(log).constData(), 65534, 65534), 0);
        testing::internal::CaptureStderr();
        logger->start();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("it belongs to another user"),
                  std::string::npos);
        EXPECT_EQ(contents(log), "Date,Time,Theirs");
    }
}

TEST_F(KRFileLoggingManagerTest, TheNameGuardHoldsWhenTheSuiteCannotBeWritten) {
    const QString notes = path(QStringLiteral("notes.txt"));
    write(notes, "mine");
    settings->setFileLoggingPath(notes);
    // The suite's folder read-only; root writes there all the same, so the suite's lock is
    // made unusable too.
    const QString suiteFolder = KRUserDefaults::directory();
    const QString lock = suiteFolder + QStringLiteral("/group.com.quellar.caldrix.lock");
    QFile::remove(lock);
    // A folder under the lock's name cannot be opened for writing as a file, not even by root.
    ASSERT_TRUE(QDir().mkpath(lock));
    ASSERT_TRUE(QFile::setPermissions(suiteFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    testing::internal::CaptureStderr();
    logger->start();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(QFile::setPermissions(
        suiteFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(settings->fileLoggingPath(), notes);
    EXPECT_EQ(contents(notes), "mine");
    // The row goes where the setting would have pointed.
    EXPECT_EQ(contents(path(QStringLiteral("Kelvara_Log.csv"))),
              std::string("Date,Time,CPU Proximity (\xc2\xb0"
                          "C) (TC0P)\n2026-12-18,09:05:00,52"));

    // Whatever names the path, only a log file is written.
    testing::internal::CaptureStderr();
    // start() swaps a wrong name for a log name before it writes; this call goes by the path in
    // the setting, still notes.txt, so the write itself has to refuse.
    logger->startLogging(clock);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("its name is not that of a log file"),
              std::string::npos);
    EXPECT_EQ(contents(notes), "mine");
}

} // namespace
