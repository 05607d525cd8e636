/*
 * Tests the settings store against real JSON files. Most tests take a suite with a random name, so
 * they share no file with each other or with earlier runs. Some go through the store alone and
 * compare what a second instance reads. Others put a damaged, hand-edited or unreadable file at
 * the suite's path and check three things: the keys still readable, the report on stderr and what
 * the next write leaves on disk. Reports come with the first read, so stderr has to be captured
 * before it.
 */
#include "platform/foundation/KRUserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QUuid>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace {

// Id128 gives 32 hex digits without braces or dashes, so the name is plain enough for a file name.
QString freshSuite() {
    return QStringLiteral("test.") + QUuid::createUuid().toString(QUuid::Id128);
}

// A file that can't be opened gives an empty string, which then fails the caller's comparison.
QString readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The ASSERT returns from this helper only: the test is marked failed but goes on.
void writeAll(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

TEST(KRUserDefaults, KeepsEveryValueTypeAcrossInstancesAndRemovesWithNull) {
    const QString suite = freshSuite();
    const QVariantList list{1, QStringLiteral("two"), QVariantMap{{QStringLiteral("x"), 3.5}}};
    const QVariantMap map{{QStringLiteral("nested"), QVariantList{true, false}},
                          {QStringLiteral("name"), QStringLiteral("Fan \"1\"\nleft")}};
    // The values are picked for what a JSON round trip may lose. 9007199254740993 is 2^53 + 1, the
    // first whole number a double can't hold: by way of a double it would come back as
    // 9007199254740992. 5.0 could return as the integer 5, and the quotes and line feed inside the
    // map need escaping.
    const std::vector<std::pair<QString, QVariant>> values{
        {QStringLiteral("bool"), true},
        {QStringLiteral("int"), QVariant::fromValue<qlonglong>(-42)},
        {QStringLiteral("big"), QVariant::fromValue<qlonglong>(9007199254740993LL)},
        {QStringLiteral("double"), 5.0},
        {QStringLiteral("string"), QStringLiteral("héllo")},
        {QStringLiteral("list"), list},
        {QStringLiteral("map"), map},
    };
    {
        // The writer is gone before the reader is made, so the values have to outlive the instance
        // that stored them.
        KRUserDefaults writer(suite);
        for (const auto& [key, value] : values) {
            ASSERT_TRUE(writer.setObject(value, key)) << qPrintable(key);
        }
    }
    KRUserDefaults reader(suite);
    for (const auto& [key, value] : values) {
        const QVariant read = reader.objectForKey(key);
        EXPECT_EQ(read, value) << qPrintable(key);
    }
    // QVariant compares numbers across types, so 5 would equal 5.0 in the loop above. The type and
    // the exact big integer therefore get checks of their own.
    EXPECT_EQ(reader.objectForKey(QStringLiteral("double")).typeId(), QMetaType::Double);
    EXPECT_EQ(reader.objectForKey(QStringLiteral("big")).toLongLong(), 9007199254740993LL);

    // A null QVariant removes the key and counts as a successful write; a new instance no longer
    // finds it.
    EXPECT_TRUE(reader.setObject(QVariant(), QStringLiteral("bool")));
    EXPECT_FALSE(KRUserDefaults(suite).objectForKey(QStringLiteral("bool")).isValid());

    // A type the suite cannot hold is refused and the stored value stays.
    EXPECT_FALSE(reader.setObject(QDateTime::currentDateTime(), QStringLiteral("int")));
    EXPECT_EQ(reader.integerForKey(QStringLiteral("int")), -42);

    // The file is one JSON object and no temporary file is left behind.
    EXPECT_FALSE(QJsonDocument::fromJson(readAll(reader.path()).toUtf8()).isNull());
    // Temporary files carry the suite's file name plus ".tmp" and more, so the pattern catches
    // those of this suite alone.
    const QStringList leftovers =
        QDir(KRUserDefaults::directory()).entryList({suite + QStringLiteral(".json.tmp*")});
    EXPECT_TRUE(leftovers.isEmpty());
}

TEST(KRUserDefaults, TypedGettersConvertWhereTheValueAllows) {
    KRUserDefaults defaults(freshSuite());
    defaults.setObject(3.7, QStringLiteral("real"));
    defaults.setObject(QStringLiteral("42"), QStringLiteral("numeric"));
    defaults.setObject(QStringLiteral("YES"), QStringLiteral("yes"));
    defaults.setObject(QStringLiteral("fan"), QStringLiteral("text"));
    defaults.setObject(true, QStringLiteral("flag"));
    defaults.setObject(7, QStringLiteral("seven"));

    struct Case {
        const char* key;
        qint64 integer;
        double real;
        bool flag;
        bool isString;
    };
    // One row per stored value, with what each getter makes of it. 3.7 is cut to 3, not rounded to
    // 4. "42" parses as a number and is still a string. "YES" is true as a flag but 0 as a number,
    // and "fan" is neither. Numbers and flags are not turned into strings, and an absent key gives
    // 0, 0.0, false and a null string.
    const Case cases[] = {
        {"real", 3, 3.7, true, false},    {"numeric", 42, 42.0, true, true},
        {"yes", 0, 0.0, true, true},      {"text", 0, 0.0, false, true},
        {"flag", 1, 1.0, true, false},    {"seven", 7, 7.0, true, false},
        {"absent", 0, 0.0, false, false},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(defaults.integerForKey(key), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(defaults.doubleForKey(key), c.real) << c.key;
        EXPECT_EQ(defaults.boolForKey(key), c.flag) << c.key;
        // The test is for null, not empty: null means that there is no string under the key.
        EXPECT_EQ(!defaults.stringForKey(key).isNull(), c.isString) << c.key;
    }
}

TEST(KRUserDefaults, WritersOfDifferentKeysKeepEachOthersValues) {
    const QString suite = freshSuite();
    // Both instances exist before anything is written. When first stores "c", second has already
    // added "b", so the write must merge with what is in the file now; writing back only what
    // first knew would lose "b".
    KRUserDefaults first(suite);
    KRUserDefaults second(suite);
    first.setObject(1, QStringLiteral("a"));
    second.setObject(2, QStringLiteral("b"));
    first.setObject(3, QStringLiteral("c"));
    for (const KRUserDefaults* defaults : {&first, &second}) {
        EXPECT_EQ(defaults->integerForKey(QStringLiteral("a")), 1);
        EXPECT_EQ(defaults->integerForKey(QStringLiteral("b")), 2);
        EXPECT_EQ(defaults->integerForKey(QStringLiteral("c")), 3);
    }
    // The same key: the last writer wins, and the other instance sees it on its next read.
    second.setObject(QStringLiteral("new"), QStringLiteral("a"));
    EXPECT_EQ(first.stringForKey(QStringLiteral("a")), QStringLiteral("new"));
}

TEST(KRUserDefaults, DamagedFileIsReportedAndItsReadableKeysSurvive) {
    const QString suite = freshSuite();
    QString path;
    {
        KRUserDefaults writer(suite);
        writer.setObject(1, QStringLiteral("a"));
        writer.setObject(2, QStringLiteral("b"));
        writer.setObject(3, QStringLiteral("c"));
        path = writer.path();
    }
    QString text = readAll(path);
    text.replace(QStringLiteral("\"b\": 2"), QStringLiteral("\"b\": [2, \x01"));
    text.chop(3); // the closing brace goes, as in a cut-off file
    writeAll(path, text);

    testing::internal::CaptureStderr();
    KRUserDefaults damaged(suite);
    EXPECT_EQ(damaged.integerForKey(QStringLiteral("a")), 1);
    EXPECT_EQ(damaged.integerForKey(QStringLiteral("c")), 3);
    EXPECT_FALSE(damaged.objectForKey(QStringLiteral("b")).isValid());
    // The readable keys are served, yet synchronize() still tells the caller that the file is not
    // whole.
    EXPECT_FALSE(damaged.synchronize());
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find(path.toStdString()), std::string::npos) << error;
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;

    // The next write repairs the file and keeps the damaged one for inspection.
    ASSERT_TRUE(damaged.setObject(4, QStringLiteral("d")));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".damaged")));
    // A second capture, which must stay empty: once repaired, the file is read without a report.
    testing::internal::CaptureStderr();
    KRUserDefaults repaired(suite);
    // "b" couldn't be read, so the repair drops it, while "a" and "c" are carried over beside the
    // new "d". A QVariantMap hands out its keys sorted, which fixes the order of the list.
    EXPECT_EQ(repaired.dictionaryRepresentation().keys(),
              (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_TRUE(repaired.synchronize());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(KRUserDefaults, HandEditedJsonSpreadOverLinesIsRead) {
    const QString suite = freshSuite();
    KRUserDefaults defaults(suite);
    // Nothing has been stored through this instance yet, so the folder may not exist, and QFile
    // doesn't create folders.
    QDir().mkpath(KRUserDefaults::directory());
    // The list runs over four lines, unlike the one key a line of the store's own files. It has to
    // be read as valid JSON and not reported line by line as damage.
    writeAll(defaults.path(),
             QStringLiteral("{\n  \"list\": [\n    1,\n    2\n  ],\n  \"x\": true\n}\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("list")), (QVariantList{1, 2}));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("x")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(KRUserDefaults, UnusableSuiteNameStoresNothing) {
    // The name would lead out of the suites' folder. Capturing starts before the constructor, so
    // the message is caught whether it comes from there or from a later call.
    testing::internal::CaptureStderr();
    KRUserDefaults defaults(QStringLiteral("../escape"));
    EXPECT_FALSE(defaults.setObject(1, QStringLiteral("a")));
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("a")).isValid());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("suite name"), std::string::npos);
}

TEST(KRUserDefaults, TheApplicationsOwnDomainIsASuiteOfItsOwn) {
    KRUserDefaults& own = KRUserDefaults::standardUserDefaults();
    // Repeated calls must return the same object, not an equal copy.
    EXPECT_EQ(&own, &KRUserDefaults::standardUserDefaults());
    EXPECT_EQ(own.suiteName(), QCoreApplication::applicationName());
    // The application's own settings must not land in the file of the shared suite.
    EXPECT_NE(own.path(), KRUserDefaults(QStringLiteral("group.com.quellar.caldrix")).path());
    ASSERT_TRUE(own.setObject(QStringLiteral("⌘⌥T"), QStringLiteral("kPreferenceKeyTest")));
    // An ordinary instance made with the same name reads the same file. The key symbols also show
    // that text beyond Latin-1 survives.
    EXPECT_EQ(KRUserDefaults(own.suiteName()).stringForKey(QStringLiteral("kPreferenceKeyTest")),
              QStringLiteral("⌘⌥T"));
}

TEST(KRUserDefaults, DeeplyNestedValueIsADamagedLine) {
    const QString suite = freshSuite();
    KRUserDefaults defaults(suite);
    QDir().mkpath(KRUserDefaults::directory());
    // 80,000 levels: converting them one call per level would run out of stack.
    const QString deep = QString(80000, QLatin1Char('[')) + QString(80000, QLatin1Char(']'));
    // Each key has its own line, so only the "deep" line is given up and "kept" after it is still
    // read.
    writeAll(defaults.path(), QStringLiteral("{\n\"deep\": %1,\n\"kept\": 1\n}\n").arg(deep));
    testing::internal::CaptureStderr();
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("kept")), 1);
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("deep")).isValid());
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("deep is nested too deeply"), std::string::npos) << error;
    // A shallow nest is an ordinary value.
    const QVariant nested = QVariantList{QVariantList{QVariantList{1}}};
    // Three levels are stored and read back unchanged, so the limit doesn't touch ordinary
    // nesting. This write also replaces the damaged file from above.
    ASSERT_TRUE(defaults.setObject(nested, QStringLiteral("nested")));
    EXPECT_EQ(KRUserDefaults(suite).objectForKey(QStringLiteral("nested")), nested);
}

TEST(KRUserDefaults, AFileThatIsNoRegularOneOrTooLargeIsNotReadAndThenReplaced) {
    struct Case {
        const char* name;
        std::function<void(const QByteArray&)> make;
    };
    // Each case defeats a plain "open and read to the end" in its own way. Opening a FIFO for
    // reading blocks until a writer comes, and /dev/zero never ends. The large file begins with a
    // readable "a" and is filled up with zero bytes by resize(); since "a" must not be found, the
    // file is refused as a whole and not read in part.
    const Case cases[] = {
        {"FIFO", [](const QByteArray& path) { ASSERT_EQ(::mkfifo(path.constData(), 0600), 0); }},
        {"link to /dev/zero",
         [](const QByteArray& path) { ASSERT_EQ(::symlink("/dev/zero", path.constData()), 0); }},
        {"8 MiB file",
         [](const QByteArray& path) {
             QFile file(QFile::decodeName(path));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.write("{\n\"a\": 1,\n") > 0);
             ASSERT_TRUE(file.resize(8 * 1024 * 1024));
         }},
    };
    QDir().mkpath(KRUserDefaults::directory());
    for (const Case& c : cases) {
        const QString suite = freshSuite();
        KRUserDefaults defaults(suite);
        c.make(QFile::encodeName(defaults.path()));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(defaults.objectForKey(QStringLiteral("a")).isValid()) << c.name;
        EXPECT_FALSE(defaults.synchronize()) << c.name;
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_NE(error.find("cannot be read"), std::string::npos) << c.name << ": " << error;

        // The next write puts a suite of its own in its place and keeps what was there aside.
        ASSERT_TRUE(defaults.setObject(2, QStringLiteral("b"))) << c.name;
        EXPECT_EQ(KRUserDefaults(suite).integerForKey(QStringLiteral("b")), 2) << c.name;
        // isFile() follows links and would accept a link to a regular file, so the next check
        // rules out a link.
        EXPECT_TRUE(QFileInfo(defaults.path()).isFile()) << c.name;
        EXPECT_FALSE(QFileInfo(defaults.path()).isSymLink()) << c.name;
        // exists() follows links too and is false for one whose target is gone; isSymLink() covers
        // that case.
        EXPECT_TRUE(QFileInfo(defaults.path() + QStringLiteral(".damaged")).exists() ||
                    QFileInfo(defaults.path() + QStringLiteral(".damaged")).isSymLink())
            << c.name;
    }
}

TEST(KRUserDefaults, ManyDamagedLinesAreReportedBrieflyWithACount) {
    const QString suite = freshSuite();
    KRUserDefaults defaults(suite);
    QDir().mkpath(KRUserDefaults::directory());
    QString text = QStringLiteral("{\n\"a\": 1,\n");
    for (int i = 0; i < 20000; ++i) {
        text += QStringLiteral("garbage %1 \x01\x02 garbage garbage garbage\n").arg(i);
    }
    writeAll(defaults.path(), text + QStringLiteral("}\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("a")), 1);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("lines 3, 4, 5, 6, 7 and 19995 more are damaged"), std::string::npos)
        << error.substr(0, 500);
    // Keeps the report short however many lines are damaged; the text of 20,000 lines must not end
    // up in it.
    EXPECT_LT(error.size(), 500u);
}

TEST(KRUserDefaults, AWriterRemovesTheTemporaryFilesOfDeadWriters) {
    const QString suite = freshSuite();
    KRUserDefaults defaults(suite);
    QDir().mkpath(KRUserDefaults::directory());
    // A writer killed between writing its temporary file and renaming it.
    const pid_t dead = ::fork();
    // _Exit skips the exit handlers and the flushing of buffers that the child has copied from the
    // test process.
    if (dead == 0) {
        std::_Exit(0);
    }
    ASSERT_GT(dead, 0);
    // Until it is waited for, an ended child stays in the process table and its id still looks
    // alive.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    // The name ends in the writer's process id and a number. With id 1234 it is the suite's path
    // plus ".tmp-1234-0".
    const QString stale = defaults.path() + QStringLiteral(".tmp-%1-0").arg(dead);
    // Process 1 is always running, so this file counts as one still in use and must stay.
    const QString live = defaults.path() + QStringLiteral(".tmp-1-0");
    // Begins with this suite's whole path but has an "x" before ".tmp-", so it isn't this suite's
    // file, although its writer is just as dead.
    const QString otherSuite = defaults.path() + QStringLiteral("x.tmp-%1-0").arg(dead);
    for (const QString& path : {stale, live, otherSuite}) {
        writeAll(path, QStringLiteral("{\n\"half\": "));
    }
    // Storing a value is what triggers the cleanup.
    ASSERT_TRUE(defaults.setObject(1, QStringLiteral("a")));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(otherSuite));
}
