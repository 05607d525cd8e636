/*
 * Checks how a store model is read from JSON. One test reads a sound model of two entities that
 * point at each other and looks at what came out; the other hands over models that must each be
 * refused with a message. Both go through KRStoreModel::fromJson, and the loader for a model on
 * disk is tried with a path that does not exist.
 */
#include "platform/store/KRStoreModel.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

TEST(StoreModel, ReadsEntitiesAndRelationshipsFromJson) {
    const auto model = KRStoreModel::fromJson(R"({"version": 3, "entities": [
        {"name": "A", "attributes": [{"name": "n", "type": "int16", "default": 4}],
         "relationships": [{"name": "bs", "destination": "B", "inverse": "a", "toMany": true,
                            "ordered": true, "deleteRule": "cascade"}]},
        {"name": "B", "attributes": [{"name": "x", "type": "double"}],
         "relationships": [{"name": "a", "destination": "A", "inverse": "bs"}],
         "indexes": [["a", "x"]]}]})");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->version(), 3);
    EXPECT_EQ(model->entity("A")->attribute("n")->defaultValue.toLongLong(), 4);
    const auto* b = model->entity("B");
    // The place in an ordered list is kept on the to-one side: bs is ordered, so B needs an order
    // column for a, the inverse that points back to the owner.
    ASSERT_TRUE(b->orderColumnFor(b->relationshipIndex("a")));
    EXPECT_EQ(model->entity("A")->relationship("bs")->deleteRule,
              KREntityDescription::DeleteRule::Cascade);
    EXPECT_EQ(b->indexes(), (std::vector<QStringList>{{"a", "x"}}));
}

TEST(StoreModel, RefusesBrokenModels) {
    // Each entry breaks a different rule. The raw string keeps the backslash, so the fourth
    // entity's name holds a real double quote once the JSON is parsed. Of the two relationship
    // models, the first lacks the destination entity and the second has it but not the inverse.
    const char* broken[] = {
        "not json",
        R"({"version": 0, "entities": []})",
        R"({"version": 1, "entities": [{"name": "A", "attributes": [{"name": "n", "type": "float"}]}]})",
        R"({"version": 1, "entities": [{"name": "A\"; DROP", "attributes": []}]})",
        R"({"version": 1, "entities": [{"name": "A", "attributes": [{"name": "_pk", "type": "int64"}]}]})",
        R"({"version": 1, "entities": [{"name": "A", "relationships": [
            {"name": "bs", "destination": "B", "inverse": "a", "toMany": true}]}]})",
        R"({"version": 1, "entities": [{"name": "A", "relationships": [
            {"name": "bs", "destination": "A", "inverse": "nothing", "toMany": true}]}]})",
        R"({"version": 1, "entities": [{"name": "A", "attributes": [{"name": "n", "type": "int16"}],
            "indexes": [["n", "missing"]]}]})",
        R"({"version": 1, "entities": [{"name": "A", "indexes": [[]]}]})",
    };
    for (const char* json : broken) {
        // A new string for each model: a message left over from the one before would hide a
        // refusal that gives no reason.
        QString error;
        EXPECT_FALSE(KRStoreModel::fromJson(json, &error)) << json;
        EXPECT_FALSE(error.isEmpty()) << json;
    }
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(KRStoreModel::load(dir.filePath("missing.momd"), &error));
    EXPECT_FALSE(error.isEmpty());
}
