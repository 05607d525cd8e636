/*
 * Saves an owner with two tags, then piles an insert, a value change and a delete on top without
 * saving and rolls the context back. The expectations look at the same object pointers, at fetches
 * through the context and, after one more save, at a second connection to the file, so both the
 * state in memory and the stored rows are covered.
 */
#include "platform/store/KRStoreContext.h"
#include "tests/store/KRStoreTestModel.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList labels(const std::vector<std::shared_ptr<KRStoreObject>>& objects) {
    QStringList result;
    for (const auto& o : objects) {
        result << o->stringValue(QStringLiteral("label"));
    }
    return result;
}

} // namespace

TEST(StoreContextRollback, DiscardsInsertsDeletesAndChangesSinceTheLastSave) {
    QTemporaryDir dir;
    StoreTestConnection store(dir.filePath(QStringLiteral("Database.sqlite")));
    auto owner = store.context->insertNewObject("Owner");
    owner->setValue("name", "kept");
    owner->setValue("rank", 1);
    for (const char* label : {"a", "b"}) {
        auto tag = store.context->insertNewObject("Tag");
        tag->setValue("label", label);
        tag->setObject("owner", owner);
    }
    ASSERT_TRUE(store.context->save());

    auto other = store.context->insertNewObject("Owner");
    other->setValue("name", "added");
    owner->setValue("rank", 5);
    // Deleting the owner nullifies its tags; the rollback gives them back.
    store.context->deleteObject(owner);
    store.context->rollback();

    EXPECT_FALSE(store.context->hasChanges());
    EXPECT_FALSE(owner->isDeleted());
    EXPECT_EQ(owner->integerValue("rank"), 1);
    EXPECT_EQ(labels(owner->objects("tags")), (QStringList{"a", "b"}));
    // This insert never had a saved row to go back to, so its object ends up gone, while the saved
    // owner is usable again through the same pointer.
    EXPECT_TRUE(other->isGone());
    EXPECT_FALSE(store.owner("added"));
    EXPECT_EQ(store.context->count(KRFetchRequest("Owner")), 1);

    // A save afterwards writes nothing of what was rolled back.
    ASSERT_TRUE(store.context->save());
    StoreTestConnection reopened(dir.filePath(QStringLiteral("Database.sqlite")));
    ASSERT_TRUE(reopened.owner("kept"));
    EXPECT_EQ(reopened.owner("kept")->integerValue("rank"), 1);
    EXPECT_EQ(reopened.context->count(KRFetchRequest("Owner")), 1);
}
