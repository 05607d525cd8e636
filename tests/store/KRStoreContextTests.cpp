/*
 * Exercises the store context, its objects and the coordinator against real SQLite files in a
 * temporary directory that each test gets for itself. A typical test inserts objects through a
 * StoreTestConnection, saves, and opens another connection on the same path; that one plays a
 * second process and shows what reached the file rather than what one context holds in memory.
 * Changes stay in a context until save(), so the order of saves and fetches across connections is
 * much of what is checked. The last tests turn to migration, refused files and threads that write
 * at once.
 */
#include "platform/store/KRStoreContext.h"
#include "tests/store/KRStoreTestModel.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using Request = KRFetchRequest;

// Reads one property of each object as text, in the given order, so a whole result can be compared
// with one list. Numbers go through stringValue too: an x of 3.0 is expected as "3".
QStringList names(const std::vector<std::shared_ptr<KRStoreObject>>& objects,
                  const char* key = "name") {
    QStringList result;
    for (const auto& o : objects) {
        result << o->stringValue(QString::fromLatin1(key));
    }
    return result;
}

class StoreContextTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Database.sqlite")); }
};

} // namespace

TEST_F(StoreContextTest, TypedValuesSurviveASaveAndAReopen) {
    // The odd 123 ms show whether dates keep their milliseconds, which a store in whole seconds
    // would drop.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    // The quotes, semicolon and comment marker would change a statement if the text were pasted
    // into SQL. It is used both as a stored value and, after the reopen, as the lookup key.
    const QString tricky = QStringLiteral("it's \"quoted\"; DROP TABLE Owner; --");
    {
        StoreTestConnection store(path());
        auto owner = store.context->insertNewObject("Owner");
        ASSERT_TRUE(owner);
        EXPECT_TRUE(owner->isInserted());
        EXPECT_EQ(owner->integerValue("rank"), 0); // the model's default
        owner->setValue("name", tricky);
        owner->setValue("rank", 7);
        owner->setValue("score", 2.5);
        owner->setValue("enabled", true);
        owner->setValue("created", when);
        // The explicit length matters: the array starts with a zero byte, and without a length it
        // would be read as an empty C string.
        owner->setValue("blob", QByteArray("\0\1\2", 3));
        ASSERT_TRUE(store.context->save());
        EXPECT_FALSE(owner->hasChanges());
    }
    StoreTestConnection store(path());
    auto owner = store.owner(tricky);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->integerValue("rank"), 7);
    EXPECT_DOUBLE_EQ(owner->doubleValue("score"), 2.5);
    EXPECT_TRUE(owner->boolValue("enabled"));
    EXPECT_EQ(owner->dateValue("created"), when);
    EXPECT_EQ(owner->dataValue("blob"), QByteArray("\0\1\2", 3));
    // One object per row in a context.
    EXPECT_EQ(store.owner(tricky).get(), owner.get());
    EXPECT_EQ(store.context->count(Request("Owner")), 1);
}

TEST_F(StoreContextTest, SavingWithoutChangesWritesNothingAndTellsNoObserver) {
    struct Counter : KRStoreContext::Observer {
        int saves = 0;
        void contextDidSave(KRStoreContext&, const KRStoreContext::Changes&) override { ++saves; }
    };
    StoreTestConnection store(path());
    auto counter = std::make_shared<Counter>();
    store.context->addObserver(counter);
    EXPECT_TRUE(store.context->save());
    auto owner = store.context->insertNewObject("Owner");
    owner->setValue("name", "a");
    ASSERT_TRUE(store.context->save());
    EXPECT_FALSE(store.context->hasChanges());
    EXPECT_TRUE(store.context->save());
    EXPECT_EQ(counter->saves, 1);
    // A value set again is written: the store may hold another one by now.
    owner->setValue("name", "a");
    EXPECT_TRUE(store.context->hasChanges());
    EXPECT_TRUE(store.context->save());
    EXPECT_EQ(counter->saves, 2);
}

// Every predicate is checked twice: by the store on saved rows, and in memory while the same rows
// are unsaved inserts. Both must agree.
TEST_F(StoreContextTest, PredicatesMeanTheSameInTheStoreAndInMemory) {
    using P = KRPredicate;
    struct Case {
        const char* label;
        P predicate;
        QStringList expected;
    };
    // Only d has no score. So score < 3.0 gives a (1.0) and b (2.0), and its negation gives c and
    // d: a missing value fails the comparison but passes the negation, where plain SQL would drop
    // the NULL row both ways. For the 16-bit cases, 65536 cut to 16 bits is 0, which would turn
    // rank < 65536 into rank < 0 and match no row.
    const std::vector<Case> cases = {
        {"equal", P::equal("name", "b"), {"b"}},
        {"not equal includes missing", P::notEqual("score", 1.0), {"b", "c", "d"}},
        {"missing equals missing", P::equal("score", QVariant()), {"d"}},
        {"less skips missing", P::compare("score", P::Operator::Less, 3.0), {"a", "b"}},
        {"not of a comparison with missing",
         !P::compare("score", P::Operator::Less, 3.0),
         {"c", "d"}},
        {"bool", P::equal("enabled", true), {"a", "c"}},
        {"and/or",
         (P::equal("rank", 1) && P::equal("enabled", true)) || P::equal("name", "d"),
         {"a", "c", "d"}},
        {"date",
         P::compare("created", P::Operator::GreaterOrEqual,
                    QDateTime::fromSecsSinceEpoch(2000, Qt::UTC)),
         {"b", "c"}},
        // A value outside what the column holds is compared as given, never cut to its type.
        {"outside a 16-bit column equals nothing", P::equal("rank", 65536), {}},
        {"outside a 16-bit column differs from all",
         P::notEqual("rank", 65536),
         {"a", "b", "c", "d"}},
        {"outside a 16-bit column orders after all",
         P::compare("rank", P::Operator::Less, 65536),
         {"a", "b", "c", "d"}},
        {"a fraction equals no integer", P::equal("rank", 1.5), {}},
        {"a fraction orders between integers",
         P::compare("rank", P::Operator::Greater, 1.5),
         {"b", "d"}},
        {"a boolean column holds no 2", P::equal("enabled", 2), {}},
        {"a text equals no number", P::equal("rank", "1"), {}},
        {"a text differs from every number", P::notEqual("rank", "1"), {"a", "b", "c", "d"}},
        {"a number equals no text", P::equal("name", 1), {}},
        {"not a number equals nothing", P::equal("score", std::nan("")), {}},
    };
    auto fill = [](KRStoreContext& context) {
        // The row d supplies the missing values: its score is set to a null variant, and created 0
        // means that the date is not set at all. The other three have every property.
        const struct {
            const char* name;
            int rank;
            QVariant score;
            bool enabled;
            qint64 created;
        } rows[] = {{"a", 1, 1.0, true, 1000},
                    {"b", 2, 2.0, false, 2000},
                    {"c", 1, 3.0, true, 3000},
                    {"d", 2, QVariant(), false, 0}};
        for (const auto& r : rows) {
            auto o = context.insertNewObject("Owner");
            o->setValue("name", r.name);
            o->setValue("rank", r.rank);
            o->setValue("score", r.score);
            o->setValue("enabled", r.enabled);
            if (r.created) {
                o->setValue("created", QDateTime::fromSecsSinceEpoch(r.created, Qt::UTC));
            }
        }
    };
    StoreTestConnection saved(path());
    fill(*saved.context);
    ASSERT_TRUE(saved.context->save());
    // A second file whose context is never saved: fetches there can find only pending inserts, so
    // the predicate has to be evaluated in memory.
    StoreTestConnection pending(dir.filePath("other.sqlite"));
    fill(*pending.context);
    for (const auto& c : cases) {
        Request request("Owner");
        request.predicate = c.predicate;
        request.sortDescriptors = {{"name", true}};
        EXPECT_EQ(names(*saved.context->fetch(request)), c.expected) << c.label << " (store)";
        EXPECT_EQ(names(*pending.context->fetch(request)), c.expected) << c.label << " (memory)";
    }
    Request request("Item");
    request.predicate = P::equal("owner.name", "b");
    auto item = saved.context->insertNewObject("Item");
    item->setObject("owner", saved.owner("b"));
    ASSERT_TRUE(saved.context->save());
    EXPECT_EQ(saved.context->fetch(request)->size(), 1u);
    // An unknown property makes the fetch fail as a whole, with a message. That differs from a
    // valid request that matches nothing, which returns an empty list.
    QString error;
    request.predicate = P::equal("nothing", 1);
    EXPECT_FALSE(saved.context->fetch(request, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(StoreContextTest, SortLimitAndCountIncludeUnsavedChanges) {
    StoreTestConnection store(path());
    for (const char* name : {"m", "c", "x"}) {
        store.context->insertNewObject("Owner")->setValue("name", name);
    }
    ASSERT_TRUE(store.context->save());
    // Saved are m, c and x. Pending are the insert of a, the delete of x and the rename of m to b,
    // so the context should see a, b and c; descending with a limit of 2, that gives c and b. A
    // limit applied to the stored rows alone would pick x and m.
    store.context->insertNewObject("Owner")->setValue("name", "a");
    store.context->deleteObject(store.owner("x"));
    store.owner("m")->setValue("name", "b");
    Request request("Owner");
    request.sortDescriptors = {{"name", false}};
    request.fetchLimit = 2;
    EXPECT_EQ(names(*store.context->fetch(request)), (QStringList{"c", "b"}));
    request.fetchLimit = 0;
    EXPECT_EQ(store.context->count(request), 3);
    request.predicate = KRPredicate::equal("name", "m");
    EXPECT_EQ(store.context->count(request), 0);
}

TEST_F(StoreContextTest, OrderedRelationshipsKeepTheirOrderAndDeleteRulesApply) {
    StoreTestConnection store(path());
    auto owner = store.context->insertNewObject("Owner");
    owner->setValue("name", "o");
    for (double x : {3.0, 1.0, 2.0}) {
        auto item = store.context->insertNewObject("Item");
        item->setValue("x", x);
        item->setObject("owner", owner);
    }
    auto tag = store.context->insertNewObject("Tag");
    tag->setValue("label", "t");
    owner->addObject("tags", tag);
    EXPECT_EQ(names(owner->objects("items"), "x"), (QStringList{"3", "1", "2"}));
    ASSERT_TRUE(store.context->save());
    // Appends after a save go after the stored members, also from another connection.
    {
        StoreTestConnection other(path());
        auto item = other.context->insertNewObject("Item");
        item->setValue("x", 4.0);
        item->setObject("owner", other.owner("o"));
        ASSERT_TRUE(other.context->save());
    }
    EXPECT_EQ(names(owner->objects("items"), "x"), (QStringList{"3", "1", "2", "4"}));
    auto items = owner->objects("items");
    // Indexes 3 and 1 are the items with x 4 and x 1, so this drops two members and also reverses
    // the order of those left.
    owner->setObjects("items", {items[3], items[1]});
    ASSERT_TRUE(store.context->save());
    StoreTestConnection reopened(path());
    auto stored = reopened.owner("o");
    EXPECT_EQ(names(stored->objects("items"), "x"), (QStringList{"4", "1"}));
    EXPECT_EQ(reopened.context->count(Request("Item")), 4); // removed members stay, ownerless
    // The cascade follows the current list: it takes the items with x 4 and 1 and leaves the
    // ownerless ones with 3 and 2, hence two of the four rows.
    reopened.context->deleteObject(stored);
    ASSERT_TRUE(reopened.context->save());
    EXPECT_EQ(reopened.context->count(Request("Item")), 2); // cascade
    auto tags = reopened.context->fetch(Request("Tag"));
    ASSERT_EQ(tags->size(), 1u); // nullify
    EXPECT_EQ(tags->front()->object("owner"), nullptr);
}

TEST_F(StoreContextTest, ChildSavesReachTheParentAndSeeItsUnsavedChanges) {
    StoreTestConnection store(path());
    auto owner = store.context->insertNewObject("Owner");
    owner->setValue("name", "parent-only");
    // The owner exists only in the parent so far. The child must find it all the same, so its
    // fetch has to take in the parent's unsaved objects and not just the file.
    auto child =
        KRStoreContext::createChild(KRStoreContext::ConcurrencyType::PrivateQueue, store.context);
    Request request("Owner");
    request.predicate = KRPredicate::equal("name", "parent-only");
    auto seen = child->fetch(request);
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_NE(seen->front().get(), owner.get()); // each context has its own object
    auto item = child->insertNewObject("Item");
    item->setObject("owner", seen->front());
    seen->front()->setValue("rank", 5);
    // A child's save stops one level up: the parent takes over the new rank and the item as
    // unsaved changes of its own, and the file gets them only with the parent's save.
    ASSERT_TRUE(child->save());
    EXPECT_FALSE(child->hasChanges());
    EXPECT_EQ(owner->integerValue("rank"), 5);
    EXPECT_EQ(owner->objects("items").size(), 1u);
    StoreTestConnection other(path());
    EXPECT_EQ(other.context->count(Request("Item")), 0); // not in the store yet
    ASSERT_TRUE(store.context->save());
    EXPECT_EQ(other.context->count(Request("Item")), 1);
}

TEST_F(StoreContextTest, TwoProcessesChangingOneRowKeepBothChanges) {
    StoreTestConnection first(path());
    first.context->insertNewObject("Owner")->setValue("name", "row");
    ASSERT_TRUE(first.context->save());
    StoreTestConnection second(path());
    // Both objects are fetched before either side saves, so neither knows of the other's change.
    // The second save may write only score; writing its whole row would put rank back to 0.
    auto a = first.owner("row");
    auto b = second.owner("row");
    a->setValue("rank", 3);
    b->setValue("score", 9.5);
    ASSERT_TRUE(first.context->save());
    ASSERT_TRUE(second.context->save());
    StoreTestConnection check(path());
    EXPECT_EQ(check.owner("row")->integerValue("rank"), 3);
    EXPECT_DOUBLE_EQ(check.owner("row")->doubleValue("score"), 9.5);
}

// A context's snapshot of a row can be older than the store; a value set over it must still be
// written, whether it goes straight to the store or through a child context.
TEST_F(StoreContextTest, AValueSetOverAStaleSnapshotReachesTheStore) {
    StoreTestConnection first(path());
    first.context->insertNewObject("Owner")->setValue("name", "row");
    ASSERT_TRUE(first.context->save());
    auto row = first.owner("row");
    ASSERT_EQ(row->integerValue("rank"), 0);
    StoreTestConnection second(path());
    // Opens a new connection for each check, because a context already open could answer from its
    // own snapshot.
    auto rankInStore = [&] {
        StoreTestConnection check(path());
        return check.owner("row")->integerValue("rank");
    };
    auto otherProcessWrites = [&](int rank) {
        second.owner("row")->setValue("rank", rank);
        ASSERT_TRUE(second.context->save());
        ASSERT_EQ(rankInStore(), rank);
    };

    // Root context: its snapshot says 0, the store holds 2.
    otherProcessWrites(2);
    // The snapshot already says 0, so a save that skipped values equal to the snapshot would leave
    // the 2 in the store.
    row->setValue("rank", 0);
    EXPECT_TRUE(first.context->hasChanges());
    ASSERT_TRUE(first.context->save());
    EXPECT_EQ(rankInStore(), 0);

    // Child context: it reads 3 from the store while its parent still holds 0.
    otherProcessWrites(3);
    auto child =
        KRStoreContext::createChild(KRStoreContext::ConcurrencyType::PrivateQueue, first.context);
    Request request("Owner");
    request.predicate = KRPredicate::equal("name", "row");
    auto seen = child->fetch(request);
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_EQ(seen->front()->integerValue("rank"), 3);
    // Measured against the child's 3 this is a change, but against the parent's 0 it looks like
    // none. The parent must still count it as unsaved and write it.
    seen->front()->setValue("rank", 0);
    ASSERT_TRUE(child->save());
    EXPECT_TRUE(first.context->hasChanges());
    ASSERT_TRUE(first.context->save());
    EXPECT_EQ(rankInStore(), 0);

    // The same owner set again keeps the object's place in the ordered list.
    auto owner = first.owner("row");
    auto a = first.context->insertNewObject("Item");
    auto b = first.context->insertNewObject("Item");
    a->setValue("x", 1.0);
    b->setValue("x", 2.0);
    a->setObject("owner", owner);
    b->setObject("owner", owner);
    ASSERT_TRUE(first.context->save());
    // Setting the same owner counts as a write but must not count as a new append: that would move
    // a behind b, and the list would read 2, 1.
    a->setObject("owner", owner);
    ASSERT_TRUE(first.context->save());
    EXPECT_EQ(names(owner->objects("items"), "x"), (QStringList{"1", "2"}));
}

TEST_F(StoreContextTest, PreparedStatementsStayBoundedWhateverTheQueries) {
    StoreTestConnection store(path());
    std::vector<qint64> ids;
    for (int i = 0; i < 300; ++i) {
        auto item = store.context->insertNewObject("Item");
        item->setValue("x", static_cast<double>(i));
        // The id is taken before the save and used for the lookup after it, so an object must keep
        // its id when it is saved.
        ids.push_back(item->objectID());
    }
    ASSERT_TRUE(store.context->save());
    const KREntityDescription& item = *store.coordinator->model().entity("Item");
    // Id lists of every length from 1 to 300 could each need a statement of their own, since the
    // number of placeholders differs. Together with the shapes below that is far more than the 64
    // statements allowed at the end.
    for (std::size_t n = 1; n <= ids.size(); ++n) {
        const auto rows = store.coordinator->rowsWithIDs(
            item, std::vector<qint64>(ids.begin(), ids.begin() + static_cast<long>(n)), nullptr);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), n);
    }
    // Predicates of 256 shapes, too: eight comparisons joined by && or || as the bits say.
    for (int shape = 0; shape < 256; ++shape) {
        // Shape 5 is binary 101, so terms 0 and 2 are joined by && and the other six by ||. The
        // limits run from 300 down to 293, so the item with x 0 meets every term and no shape may
        // count zero rows.
        KRPredicate predicate =
            KRPredicate::compare("x", KRPredicate::Operator::GreaterOrEqual, 0.0);
        for (int bit = 0; bit < 8; ++bit) {
            const auto term = KRPredicate::compare("x", KRPredicate::Operator::Less, 300.0 - bit);
            predicate = (shape >> bit) & 1 ? predicate && term : predicate || term;
        }
        Request request("Item");
        request.predicate = predicate;
        ASSERT_TRUE(store.context->count(request)) << shape;
    }
    EXPECT_LE(store.coordinator->preparedStatementCount(), 64U);
}

TEST_F(StoreContextTest, AnOwnerReachedThroughAToOneStaysWithItsObject) {
    StoreTestConnection store(path());
    auto owner = store.context->insertNewObject("Owner");
    owner->setValue("name", "o");
    auto item = store.context->insertNewObject("Item");
    item->setObject("owner", owner);
    ASSERT_TRUE(store.context->save());
    // A weak pointer watches the object without keeping it alive. Once owner is reset, the test
    // itself no longer holds it, and the check below shows whether something else does.
    const std::weak_ptr<KRStoreObject> reached = item->object("owner");
    owner.reset();
    // Held by the item, so reading it again needs no trip to the store.
    ASSERT_FALSE(reached.expired());
    EXPECT_EQ(item->object("owner"), reached.lock());
    // A deleted owner is not handed out.
    store.context->deleteObject(reached.lock());
    EXPECT_EQ(item->object("owner"), nullptr);
}

TEST_F(StoreContextTest, RefreshReadsOthersChangesAndKeepsUnsavedOnes) {
    StoreTestConnection mine(path());
    for (const char* name : {"kept", "changed", "doomed"}) {
        mine.context->insertNewObject("Owner")->setValue("name", name);
    }
    ASSERT_TRUE(mine.context->save());
    auto kept = mine.owner("kept");
    auto changed = mine.owner("changed");
    auto doomed = mine.owner("doomed");
    {
        StoreTestConnection other(path());
        // This side changes both rank and score of kept, while the first connection later sets
        // only rank. The refresh therefore has to merge property by property: rank 10 from memory,
        // score 1.0 from the file.
        other.owner("kept")->setValue("rank", 1);
        other.owner("kept")->setValue("score", 1.0);
        other.owner("changed")->setValue("rank", 2);
        other.context->deleteObject(other.owner("doomed"));
        ASSERT_TRUE(other.context->save());
    }
    kept->setValue("rank", 10);
    auto added = mine.context->insertNewObject("Owner");
    added->setValue("name", "new");
    // A pending change on a row that the other connection has deleted. The refresh has to give up
    // this value with the object, since a save that still wrote it could bring the row back.
    doomed->setValue("rank", 4);
    mine.context->refreshAllObjects();
    EXPECT_EQ(kept->integerValue("rank"), 10);         // unsaved change stays
    EXPECT_DOUBLE_EQ(kept->doubleValue("score"), 1.0); // other property is fresh
    EXPECT_EQ(changed->integerValue("rank"), 2);
    EXPECT_TRUE(added->isInserted());
    EXPECT_TRUE(doomed->isGone());
    EXPECT_EQ(doomed->stringValue("name"), "doomed"); // last values, no crash
    EXPECT_EQ(mine.owner("doomed"), nullptr);
    ASSERT_TRUE(mine.context->save());
    StoreTestConnection check(path());
    EXPECT_EQ(check.owner("kept")->integerValue("rank"), 10);
    EXPECT_EQ(check.owner("doomed"), nullptr); // not brought back
    EXPECT_TRUE(check.owner("new"));
}

TEST_F(StoreContextTest, StaleValuesAreReadAgainOnAccess) {
    StoreTestConnection mine(path());
    mine.context->insertNewObject("Owner")->setValue("name", "row");
    ASSERT_TRUE(mine.context->save());
    auto row = mine.owner("row");
    StoreTestConnection other(path());
    other.owner("row")->setValue("rank", 8);
    ASSERT_TRUE(other.context->save());
    EXPECT_EQ(row->integerValue("rank"), 0); // never stale by default
    // With an interval of 0 a value already read counts as stale at once, so the next access goes
    // to the file and finds 8.
    mine.context->setStalenessInterval(0);
    EXPECT_EQ(row->integerValue("rank"), 8);
}

TEST_F(StoreContextTest, BatchDeleteRemovesMatchingRowsAndForgetsThem) {
    StoreTestConnection store(path());
    std::vector<std::shared_ptr<KRStoreObject>> items;
    // The kinds are 0, 1, 0 and 2, so the predicate kind = 0 hits the first and third items and
    // leaves two.
    for (int kind : {0, 1, 0, 2}) {
        auto item = store.context->insertNewObject("Item");
        item->setValue("kind", kind);
        items.push_back(item);
    }
    ASSERT_TRUE(store.context->save());
    EXPECT_EQ(store.context->deleteObjects("Item", KRPredicate::equal("kind", 0)), 2);
    EXPECT_TRUE(items[0]->isGone());
    EXPECT_FALSE(items[1]->isGone());
    EXPECT_EQ(store.context->count(Request("Item")), 2);
}

TEST_F(StoreContextTest, MigrationAddsColumnsAndKeepsRows) {
    {
        // The second argument picks the version of the test model. The block ends the old
        // connection before the newer model opens the same file.
        StoreTestConnection v1(path(), 1);
        v1.context->insertNewObject("Tag")->setValue("label", "old");
        ASSERT_TRUE(v1.context->save());
    }
    StoreTestConnection v2(path(), 2);
    ASSERT_TRUE(v2.coordinator->hasStore());
    auto tags = v2.context->fetch(Request("Tag"));
    ASSERT_EQ(tags->size(), 1u);
    EXPECT_EQ(tags->front()->stringValue("label"), "old");
    // A row from before the migration has no value in the added column, while an object inserted
    // under the new model starts with the default, red.
    EXPECT_TRUE(tags->front()->value("color").isNull());
    tags->front()->setValue("color", "blue");
    ASSERT_TRUE(v2.context->save());
    EXPECT_EQ(v2.context->insertNewObject("Tag")->stringValue("color"), "red");
    // An older model still opens the newer store.
    StoreTestConnection v1again(path(), 1);
    EXPECT_TRUE(v1again.coordinator->hasStore());
    // Plain SQLite calls read the version number and the indexes from the file itself, past the
    // store classes under test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // Still 2 although the older model has opened the store in between, so that opening must not
    // set the number back.
    EXPECT_EQ(sqlite3_column_int(statement, 0), 2);
    sqlite3_finalize(statement);
    // The index the new model declares is there; the one it dropped is gone.
    QStringList indexes;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name", -1,
                       &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        indexes << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    EXPECT_TRUE(indexes.contains("Item_kind_x"));
    EXPECT_FALSE(indexes.contains("Owner_name"));
    EXPECT_TRUE(indexes.contains("Item_owner"));
    sqlite3_close(db);
}

TEST_F(StoreContextTest, StoresThatCannotBeOpenedAreRefused) {
    QFile garbage(path());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    QString error;
    // Four locations to refuse: the file of garbage bytes written above, an empty path, a relative
    // path, and SQLite's name for a database in memory.
    for (const QString& location :
         {path(), QString(), QStringLiteral("Database.sqlite"), QStringLiteral(":memory:")}) {
        KRStoreCoordinator coordinator(storeTestModel());
        EXPECT_FALSE(coordinator.addStore(location, &error)) << location.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("Database.sqlite")));
    // Without a store a context works and finds nothing.
    auto coordinator = std::make_shared<KRStoreCoordinator>(storeTestModel());
    auto context = KRStoreContext::create(KRStoreContext::ConcurrencyType::MainQueue, coordinator);
    EXPECT_TRUE(context->fetch(Request("Owner"))->empty());
    EXPECT_TRUE(context->insertNewObject("Owner"));
    // With no store to write to, the save must fail but keep the insert pending, so a failed
    // attempt does not throw the change away.
    EXPECT_FALSE(context->save(&error));
    EXPECT_TRUE(context->hasChanges());
}

TEST_F(StoreContextTest, ConcurrentWritersNeverLoseAWrite) {
    constexpr int kWriters = 4;
    constexpr int kSaves = 40;
    {
        StoreTestConnection setup(path());
        setup.context->insertNewObject("Owner")->setValue("name", "shared");
        ASSERT_TRUE(setup.context->save());
    }
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w) {
        // w is captured by value because the loop goes on changing it. Each thread builds its own
        // coordinator and context, so the writers share no store object, only the file and the
        // failure counter.
        writers.emplace_back([&, w] {
            auto coordinator = std::make_shared<KRStoreCoordinator>(storeTestModel());
            if (!coordinator->addStore(path())) {
                ++failures;
                return;
            }
            auto context =
                KRStoreContext::create(KRStoreContext::ConcurrencyType::PrivateQueue, coordinator);
            for (int n = 0; n < kSaves; ++n) {
                auto item = context->insertNewObject("Item");
                item->setValue("kind", w);
                item->setValue("x", n);
                Request request("Owner");
                request.predicate = KRPredicate::equal("name", "shared");
                item->setObject("owner", context->fetch(request)->front());
                QString error;
                if (!context->save(&error)) {
                    ++failures;
                    ADD_FAILURE() << error.toStdString();
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failures, 0);
    StoreTestConnection check(path());
    // 4 writers with 40 saves each make 160 items. A lost write shows here as a smaller count even
    // if no save reported a failure.
    EXPECT_EQ(check.context->count(Request("Item")), kWriters * kSaves);
    // Every append found its own place in the shared list.
    const auto items = check.owner("shared")->objects("items");
    ASSERT_EQ(items.size(), static_cast<std::size_t>(kWriters * kSaves));
    // Items of different writers may interleave in the list, but those of one writer must keep the
    // order in which they were saved. kind tells the writer and x runs from 0 to 39, so each x
    // must be above that writer's last one; starting from -1 lets the first x, 0, pass.
    std::vector<double> lastX(kWriters, -1);
    for (const auto& item : items) {
        const auto w = static_cast<std::size_t>(item->integerValue("kind"));
        EXPECT_GT(item->doubleValue("x"), lastX[w]);
        lastX[w] = item->doubleValue("x");
    }
}
