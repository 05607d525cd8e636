/*
 * Runs the storage stack against real SQLite files in a temporary directory. Objects are inserted
 * into a context; saving a child context hands its changes to the view context, which then writes
 * them to the file. The tests count save signals and log messages to check that this happens once,
 * or not at all, and open a second stack to see what really reached the disk. Some work is queued
 * for the main thread and runs only when the test drains that queue. The end checks the archive
 * format for property values.
 */
#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDataExtension.h"
#include "platform/foundation/KRMainQueue.h"

#include <QtCore/QDir>
#include <QtCore/QPoint>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

const QString kModel = QStringLiteral(":/Database.momd");

// Collects the warnings logged while it lives.
class WarningLog {
public:
    // The handler is a plain function pointer and can't capture this object, so the lines live in
    // a static list. Clearing it here keeps messages of an earlier log out of the count.
    WarningLog() {
        std::lock_guard lock(mutex());
        lines().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) {
                // Messages can arrive from any thread, so the list is guarded. The message type is
                // ignored; count() tells messages apart by how they start.
                std::lock_guard lock(mutex());
                lines() << message;
            });
    }
    // Puts back the handler found at construction, so logs that overlap would have to end in
    // reverse order.
    ~WarningLog() { qInstallMessageHandler(previous_); }
    int count(const QString& start) const {
        std::lock_guard lock(mutex());
        int n = 0;
        for (const QString& line : lines()) {
            n += line.startsWith(start) ? 1 : 0;
        }
        return n;
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous_;
};

struct SaveCounter : KRStoreContext::Observer {
    // Atomic, because a save started on a worker thread also ends up here.
    std::atomic<int> saves{0};
    void contextDidSave(KRStoreContext&, const KRStoreContext::Changes&) override { ++saves; }
};

// Changes the file over a connection of its own, past the stack. A failed ASSERT leaves only this
// helper, and these macros need it to return void.
void exec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class CoreDataStackTest : public ::testing::Test {
protected:
    // Must stay declared before stack: the stack's initialiser calls storePath(), which uses dir.
    // Members are destroyed in reverse, so the stack is gone before its directory is deleted.
    QTemporaryDir dir;
    QString storePath() const { return dir.filePath(QStringLiteral("Database.sqlite")); }
    KRCoreDataStack stack{kModel, storePath(), false};

    // Only inserts the sensor and sets its key; nothing reaches the parent context or the file
    // until the caller saves.
    std::shared_ptr<KRStoreObject> addSensor(const QString& key,
                                             const std::shared_ptr<KRStoreContext>& context) {
        auto sensor = stack.insertNewObjectOf(QStringLiteral("Sensor"), context);
        sensor->setValue(QStringLiteral("key"), key);
        return sensor;
    }
};

} // namespace

TEST_F(CoreDataStackTest, TheEmbeddedModelHoldsTheFiveEntities) {
    const auto model = stack.managedObjectModel();
    ASSERT_TRUE(model);
    for (const char* entity : {"Category", "Sensor", "GraphPoint", "FanSet", "FanCondition"}) {
        EXPECT_TRUE(model->entity(QString::fromLatin1(entity))) << entity;
    }
}

TEST_F(CoreDataStackTest, SavingWithoutChangesSavesNothingAndSignalsNothing) {
    auto counter = std::make_shared<SaveCounter>();
    stack.viewContext()->addObserver(counter);
    WarningLog log;
    stack.saveViewContext();
    // A new child context without changes must not trigger a save of its parent either.
    stack.saveContext(stack.newContext());
    EXPECT_EQ(counter->saves, 0);
    EXPECT_EQ(log.count(QStringLiteral("Save error")), 0);
}

TEST_F(CoreDataStackTest, AChildSaveFromAWorkerSavesTheViewContextOnce) {
    auto counter = std::make_shared<SaveCounter>();
    stack.viewContext()->addObserver(counter);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        auto child = stack.newContext();
        child->performAndWait([&] { addSensor(QStringLiteral("TC0P"), child); });
        stack.saveContext(child);
        done = true;
    });
    // The main thread drains its queue while the worker saves. Calling join() right away would
    // leave work queued for the main thread undone for as long as the worker runs.
    while (!done) {
        KRMainQueue::drain();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(counter->saves, 1);
    EXPECT_FALSE(stack.viewContext()->hasChanges());
    // A second stack reads the file itself, which proves the row was written and not just held in
    // the view context.
    KRCoreDataStack other(kModel, storePath(), false);
    EXPECT_EQ(other.objectsOf(QStringLiteral("Sensor")).size(), 1u);
}

TEST_F(CoreDataStackTest, AFailingChildSaveLogsOnceAndLeavesTheViewContextUnsaved) {
    stack.viewContext(); // opens the store and creates the tables
    // A store that refuses every new sensor row, as a read-only one would.
    exec(storePath(), "CREATE TRIGGER refuse BEFORE INSERT ON Sensor "
                      "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");
    auto counter = std::make_shared<SaveCounter>();
    stack.viewContext()->addObserver(counter);
    auto child = stack.newContext();
    addSensor(QStringLiteral("TC0P"), child);
    WarningLog log;
    // The trigger fires only when the row is inserted into the table, so handing the sensor up to
    // the view context still works. The failed write signals no save and leaves the change pending
    // there.
    stack.saveContext(child); // the child's save succeeds; the view context's fails
    EXPECT_EQ(log.count(QStringLiteral("Save error: ")), 1);
    EXPECT_EQ(counter->saves, 0);
    EXPECT_TRUE(stack.viewContext()->hasChanges());
}

TEST_F(CoreDataStackTest, FetchesWithoutAContextUseTheViewContext) {
    addSensor(QStringLiteral("b"), stack.viewContext());
    addSensor(QStringLiteral("a"), stack.viewContext());
    stack.saveViewContext();
    // The sensors were inserted as b, then a, so this order can only come from the sort. The null
    // context at the end selects the view context.
    const auto sorted = stack.objectsOf(QStringLiteral("Sensor"), std::nullopt,
                                        KRSortDescriptor{QStringLiteral("key"), true}, nullptr);
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0]->stringValue(QStringLiteral("key")), "a");
    EXPECT_EQ(sorted[0]->context(), stack.viewContext());
    EXPECT_EQ(stack
                  .objectsOf(QStringLiteral("Sensor"),
                             KRPredicate::equal(QStringLiteral("key"), QStringLiteral("b")),
                             stack.newContext())
                  .size(),
              1u);
}

TEST_F(CoreDataStackTest, AMissingModelOrAnUnreadableStoreGivesEmptyResults) {
    QFile garbage(storePath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // Bytes that don't start with the SQLite header, so the file can't be opened as a database.
    garbage.write(QByteArray(8192, '\x5a'));
    garbage.close();
    struct Case {
        const char* label;
        QString model;
        QString store;
        bool hasCoordinator;
    };
    // Only the missing model leaves the stack without a view context. With a bad or empty store
    // path the context exists but has nothing behind it.
    for (const Case& c : {Case{"missing model", dir.filePath("none.momd"), storePath(), false},
                          Case{"unreadable store", kModel, storePath(), true},
                          Case{"no container", kModel, QString(), true}}) {
        // Declared before the stack, so messages from its construction are counted as well.
        WarningLog log;
        KRCoreDataStack broken(c.model, c.store, false);
        EXPECT_EQ(broken.viewContext() != nullptr, c.hasCoordinator) << c.label;
        EXPECT_TRUE(broken.objectsOf(QStringLiteral("Sensor")).empty()) << c.label;
        EXPECT_EQ(broken.insertNewObjectOf(QStringLiteral("Sensor"), nullptr), nullptr);
        if (auto context = broken.viewContext()) {
            // Leaves something in the context for the save below, which must still log no save
            // error.
            broken.insertNewObjectOf(QStringLiteral("Sensor"), context);
        }
        broken.saveViewContext();
        broken.setStalenessInterval(2);
        broken.viewContext();
        EXPECT_EQ(log.count(QStringLiteral("Save error")), 0) << c.label;
        EXPECT_EQ(log.count(QStringLiteral("The object")), 1) << c.label; // logged once
    }
    // The empty store path must not fall back to a database in the working directory.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("Database.sqlite"))));
    EXPECT_EQ(QFileInfo(storePath()).size(), 8192); // the unreadable file is left alone
}

TEST_F(CoreDataStackTest, TwoStacksOnOneFileKeepEachOthersProperties) {
    auto sensor = addSensor(QStringLiteral("TC0P"), stack.viewContext());
    stack.saveViewContext();
    KRCoreDataStack helper(kModel, storePath(), true);
    auto mine = sensor;
    // Both stacks now hold their own object for the same row, read before either one changes it.
    auto theirs = helper.objectsOf(QStringLiteral("Sensor")).front();
    mine->setValue(QStringLiteral("name"), QStringLiteral("CPU"));
    theirs->setValue(QStringLiteral("value"), 55.0);
    helper.saveViewContext();
    // The later save writes only the name it changed. Writing the whole row would put this stack's
    // old value of 0 over the helper's 55.
    stack.saveViewContext();
    stack.refreshAllObjectsInViewContext();
    EXPECT_DOUBLE_EQ(mine->doubleValue(QStringLiteral("value")), 0.0); // queued, not yet run
    KRMainQueue::drain();
    EXPECT_DOUBLE_EQ(mine->doubleValue(QStringLiteral("value")), 55.0);
    EXPECT_EQ(mine->stringValue(QStringLiteral("name")), "CPU");
}

TEST_F(CoreDataStackTest, OnlyNonHelperStacksApplyTheStalenessInterval) {
    KRCoreDataStack helper(kModel, storePath(), true);
    helper.setStalenessInterval(5);
    stack.setStalenessInterval(5);
    EXPECT_DOUBLE_EQ(helper.stalenessInterval(), 5);
    // The helper remembers the interval but never passes it on, so its context keeps -1.
    EXPECT_DOUBLE_EQ(helper.viewContext()->stalenessInterval(), -1);
    EXPECT_DOUBLE_EQ(stack.viewContext()->stalenessInterval(), 5);
}

TEST(DataExtension, ArchivesRoundTripAndGarbageIsRejected) {
    using C = KRDataExtension::ArchiveClass;
    const QVariantMap speeds{{QStringLiteral("F0Ac"), 2400}, {QStringLiteral("F1Ac"), 3100.5}};
    const QByteArray archive = KRDataExtension::archivedDataWithObject(speeds);
    ASSERT_FALSE(archive.isEmpty());
    const QVariant back = KRDataExtension::toObjectOfClasses(archive, {C::Dictionary, C::Number});
    // The text keys pass although String is not among the allowed classes; the number values do
    // need theirs.
    EXPECT_EQ(back.toMap().value("F0Ac").toLongLong(), 2400);
    EXPECT_DOUBLE_EQ(back.toMap().value("F1Ac").toDouble(), 3100.5);
    // Classes outside the allowed set, at any level, give nothing.
    EXPECT_TRUE(KRDataExtension::toObjectOfClasses(archive, {C::Dictionary}).isNull());
    EXPECT_TRUE(KRDataExtension::toObjectOfClasses(archive, {C::Number}).isNull());
    // Dates, raw bytes and text at different depths; the bool is covered by Number.
    const QVariantList nested{QVariantMap{{"d", QDateTime::fromSecsSinceEpoch(5, Qt::UTC)}},
                              QByteArray("x"), QStringLiteral("s"), true};
    EXPECT_EQ(KRDataExtension::toObjectOfClasses(
                  KRDataExtension::archivedDataWithObject(nested),
                  {C::Array, C::Dictionary, C::Date, C::Data, C::String, C::Number}),
              QVariant(nested));
    const QSet<C> all{C::Array, C::Dictionary, C::Date, C::Data, C::String, C::Number};
    for (const QByteArray& garbage :
         {QByteArray(), QByteArray("\x01", 1), QByteArray("garbage"),
          archive.left(archive.size() - 1), archive + QByteArray("\x00", 1)}) {
        EXPECT_TRUE(KRDataExtension::toObjectOfClasses(garbage, all).isNull())
            << garbage.toHex().data();
    }
    // A QPoint is none of the supported classes, so no archive is made at all.
    EXPECT_TRUE(
        KRDataExtension::archivedDataWithObject(QVariant::fromValue(QPoint(1, 2))).isNull());
}
