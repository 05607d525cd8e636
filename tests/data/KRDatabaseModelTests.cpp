/*
 * Loads the model resource from the source tree and runs it against a real SQLite store in a
 * temporary folder. The fixture builds the chain model, coordinator, store file, context, and the
 * tests insert, link, delete and save objects through that context. One test checks entity names
 * and initial sensor values. The other builds a small object graph, saves it, then deletes a
 * sensor and a fan set to see which linked rows survive.
 */
#include "platform/store/KRStoreContext.h"
#include "platform/store/KRStoreCoordinator.h"
#include "platform/store/KRStoreModel.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The shipped model of the shared store: it loads, and its delete rules keep the store tidy.
class KRDatabaseModelTest : public testing::Test {
protected:
    void SetUp() override {
        QString error;
        model = KRStoreModel::load(QStringLiteral(KELVARA_SOURCE_DIR "/resources/Database.momd"),
                                   &error);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // model and context without checking them again.
        ASSERT_TRUE(model) << error.toStdString();
        ASSERT_TRUE(dir.isValid());
        coordinator = std::make_shared<KRStoreCoordinator>(model);
        ASSERT_TRUE(coordinator->addStore(dir.filePath(QStringLiteral("Database.sqlite"))));
        context = KRStoreContext::create(KRStoreContext::ConcurrencyType::MainQueue, coordinator);
    }

    // A failed count becomes -1, so it cannot pass for the 0 rows expected after a cascade.
    qint64 count(const char* entity) {
        return context->count(KRFetchRequest(QString::fromLatin1(entity))).value_or(-1);
    }

    std::shared_ptr<const KRStoreModel> model;
    // Members are destroyed in reverse order: context and coordinator let go of the store before
    // this folder is deleted.
    QTemporaryDir dir;
    std::shared_ptr<KRStoreCoordinator> coordinator;
    std::shared_ptr<KRStoreContext> context;
};

TEST_F(KRDatabaseModelTest, HoldsTheFiveEntities) {
    for (const char* name : {"Category", "Sensor", "GraphPoint", "FanSet", "FanCondition"}) {
        EXPECT_TRUE(model->entity(QString::fromLatin1(name))) << name;
    }
    // Recorded extremes start unset.
    const auto sensor = context->insertNewObject(QStringLiteral("Sensor"));
    EXPECT_DOUBLE_EQ(sensor->doubleValue(QStringLiteral("recordedMinValue")), -1);
    EXPECT_DOUBLE_EQ(sensor->doubleValue(QStringLiteral("recordedMaxValue")), -1);
}

TEST_F(KRDatabaseModelTest, DeleteRules) {
    const auto category = context->insertNewObject(QStringLiteral("Category"));
    const auto sensor = context->insertNewObject(QStringLiteral("Sensor"));
    sensor->setObject(QStringLiteral("category"), category);
    for (int i = 0; i < 3; ++i) {
        const auto point = context->insertNewObject(QStringLiteral("GraphPoint"));
        point->setObject(QStringLiteral("sensor"), sensor);
    }
    const auto fanSet = context->insertNewObject(QStringLiteral("FanSet"));
    const auto condition = context->insertNewObject(QStringLiteral("FanCondition"));
    condition->setObject(QStringLiteral("fanSet"), fanSet);
    // Saves the linked graph first, so the deletions below act on stored rows instead of pending
    // inserts.
    ASSERT_TRUE(context->save());

    // Graph points go with their sensor; the category stays.
    context->deleteObject(sensor);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(count("GraphPoint"), 0);
    EXPECT_EQ(count("Category"), 1);

    // A deleted fan set leaves its conditions without one at once, before the save.
    context->deleteObject(fanSet);
    EXPECT_FALSE(condition->object(QStringLiteral("fanSet")));
    ASSERT_TRUE(context->save());
    EXPECT_EQ(count("FanCondition"), 1);
}

} // namespace
