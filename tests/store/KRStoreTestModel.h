#pragma once

#include "platform/store/KRStoreContext.h"
#include "platform/store/KRStoreModel.h"

#include <QtCore/QString>

#include <memory>

// A small model for the store tests: owners with an ordered, cascading list of items and an
// unordered, nullifying list of tags. Version 2 adds a tag colour and an index of items by kind
// and x, and no longer indexes the owners' names.
inline std::shared_ptr<const KRStoreModel> storeTestModel(int version = 1) {
    using Type = KREntityDescription::AttributeType;
    using Rule = KREntityDescription::DeleteRule;
    auto model = std::make_shared<KRStoreModel>(version);
    KREntityDescription owner(QStringLiteral("Owner"));
    owner.addAttribute(QStringLiteral("name"), Type::String, {}, version == 1)
        .addAttribute(QStringLiteral("rank"), Type::Integer16, 0)
        .addAttribute(QStringLiteral("score"), Type::Double)
        .addAttribute(QStringLiteral("enabled"), Type::Boolean, false)
        .addAttribute(QStringLiteral("created"), Type::Date)
        .addAttribute(QStringLiteral("blob"), Type::Binary)
        .addToMany(QStringLiteral("items"), QStringLiteral("Item"), QStringLiteral("owner"), true,
                   Rule::Cascade)
        .addToMany(QStringLiteral("tags"), QStringLiteral("Tag"), QStringLiteral("owner"), false,
                   Rule::Nullify);
    KREntityDescription item(QStringLiteral("Item"));
    item.addAttribute(QStringLiteral("x"), Type::Double)
        .addAttribute(QStringLiteral("kind"), Type::Integer16)
        .addToOne(QStringLiteral("owner"), QStringLiteral("Owner"), QStringLiteral("items"));
    KREntityDescription tag(QStringLiteral("Tag"));
    tag.addAttribute(QStringLiteral("label"), Type::String)
        .addToOne(QStringLiteral("owner"), QStringLiteral("Owner"), QStringLiteral("tags"));
    if (version > 1) {
        tag.addAttribute(QStringLiteral("color"), Type::String, QStringLiteral("red"));
        item.addIndex({QStringLiteral("kind"), QStringLiteral("x")});
    }
    model->addEntity(std::move(owner));
    model->addEntity(std::move(item));
    model->addEntity(std::move(tag));
    model->finish();
    return model;
}

// One process's view of a store file: a coordinator and its root context.
struct StoreTestConnection {
    std::shared_ptr<KRStoreCoordinator> coordinator;
    std::shared_ptr<KRStoreContext> context;

    explicit StoreTestConnection(const QString& path, int version = 1)
        : coordinator(std::make_shared<KRStoreCoordinator>(storeTestModel(version))) {
        coordinator->addStore(path);
        context = KRStoreContext::create(KRStoreContext::ConcurrencyType::MainQueue, coordinator);
    }

    std::shared_ptr<KRStoreObject> owner(const QString& name) {
        KRFetchRequest request(QStringLiteral("Owner"));
        request.predicate = KRPredicate::equal(QStringLiteral("name"), name);
        const auto found = context->fetch(request);
        return found && !found->empty() ? found->front() : nullptr;
    }
};
