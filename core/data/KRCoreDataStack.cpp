/*
 * Builds a store stack in layers on first use: the view context asks for the coordinator, which
 * asks for the model and opens the store file. One recursive mutex guards the settings and the
 * three layers; the methods ending in Locked expect it to be held, and the public getters take it
 * before calling them. Fetches and saves get the finished parts through those getters and then
 * work without the lock, so a slow query does not hold up other callers here.
 */
#include "core/data/KRCoreDataStack.h"

#include "core/data/KRManagedObjectContextExtension.h"

#include <QtCore/QDebug>

KRCoreDataStack::KRCoreDataStack(QString modelURL, QString storeURL, bool writeOnly)
    : modelURL_(std::move(modelURL)), storeURL_(std::move(storeURL)), writeOnly_(writeOnly) {}

QString KRCoreDataStack::modelURL() const {
    std::lock_guard lock(mutex_);
    return modelURL_;
}

// Counts only until the model is loaded; the loaded model is kept and a later URL changes nothing.
void KRCoreDataStack::setModelURL(const QString& url) {
    std::lock_guard lock(mutex_);
    modelURL_ = url;
}

QString KRCoreDataStack::storeURL() const {
    std::lock_guard lock(mutex_);
    return storeURL_;
}

// Takes effect only before the coordinator is made, since the store is opened in that one step.
void KRCoreDataStack::setStoreURL(const QString& url) {
    std::lock_guard lock(mutex_);
    storeURL_ = url;
}

bool KRCoreDataStack::writeOnly() const {
    std::lock_guard lock(mutex_);
    return writeOnly_;
}

void KRCoreDataStack::setWriteOnly(bool writeOnly) {
    std::lock_guard lock(mutex_);
    writeOnly_ = writeOnly;
}

double KRCoreDataStack::stalenessInterval() const {
    std::lock_guard lock(mutex_);
    return stalenessInterval_;
}

void KRCoreDataStack::setStalenessInterval(double seconds) {
    std::lock_guard lock(mutex_);
    stalenessInterval_ = seconds;
    // The helper is the only writer of what it reads, so its objects never go stale.
    if (!writeOnly_) {
        // This makes the view context if there is none yet, and with it opens the store.
        if (const auto context = viewContextLocked()) {
            context->setStalenessInterval(seconds);
        }
    }
}

std::shared_ptr<const KRStoreModel> KRCoreDataStack::managedObjectModel() {
    std::lock_guard lock(mutex_);
    return modelLocked();
}

std::shared_ptr<const KRStoreModel> KRCoreDataStack::modelLocked() {
    if (!model_) {
        QString error;
        model_ = KRStoreModel::load(modelURL_, &error);
        // A failed load leaves model_ null, so each later call tries again, for example after a
        // new model URL; the flag keeps those retries from filling the log.
        if (!model_ && !modelFailureLogged_) {
            modelFailureLogged_ = true;
            qWarning("The object-store model cannot be loaded: %s", qPrintable(error));
        }
    }
    return model_;
}

std::shared_ptr<KRStoreCoordinator> KRCoreDataStack::persistentStoreCoordinator() {
    std::lock_guard lock(mutex_);
    return coordinatorLocked();
}

std::shared_ptr<KRStoreCoordinator> KRCoreDataStack::coordinatorLocked() {
    if (!coordinator_) {
        const auto model = modelLocked();
        if (!model) {
            return nullptr;
        }
        coordinator_ = std::make_shared<KRStoreCoordinator>(model);
        QString error;
        // The coordinator is kept even when this fails, so the open is tried once per stack;
        // callers have to ask hasStore() and cannot go by a non-null coordinator.
        if (!coordinator_->addStore(storeURL_, &error)) {
            qWarning("The object store cannot be opened: %s", qPrintable(error));
        }
    }
    return coordinator_;
}

std::shared_ptr<KRStoreContext> KRCoreDataStack::viewContext() {
    std::lock_guard lock(mutex_);
    return viewContextLocked();
}

std::shared_ptr<KRStoreContext> KRCoreDataStack::viewContextLocked() {
    if (!viewContext_) {
        const auto coordinator = coordinatorLocked();
        if (!coordinator) {
            return nullptr;
        }
        viewContext_ =
            KRStoreContext::create(KRStoreContext::ConcurrencyType::MainQueue, coordinator);
    }
    return viewContext_;
}

std::shared_ptr<KRStoreContext> KRCoreDataStack::newContext() {
    return KRStoreContext::createChild(KRStoreContext::ConcurrencyType::PrivateQueue,
                                       viewContext());
}

void KRCoreDataStack::saveViewContext() {
    saveContext(viewContext());
}

void KRCoreDataStack::saveContext(const std::shared_ptr<KRStoreContext>& context) {
    const auto coordinator = persistentStoreCoordinator();
    // The context can be null when it comes from viewContext() without a model, and a coordinator
    // may exist without a store, after a failed open or after closeStore().
    if (!context || !coordinator || !coordinator->hasStore()) {
        return;
    }
    KRManagedObjectContextExtension::saveRecursively(context);
}

void KRCoreDataStack::refreshAllObjectsInViewContext() {
    if (const auto context = viewContext()) {
        // The captured pointer keeps the context alive until the queued block has run.
        context->perform([context] { context->refreshAllObjects(); });
    }
}

KRCoreDataStack::Objects
KRCoreDataStack::objectsOf(const QString& entityName, const std::optional<KRPredicate>& predicate,
                           const std::optional<KRSortDescriptor>& sort,
                           const std::shared_ptr<KRStoreContext>& context) {
    const auto target = context ? context : viewContext();
    if (!target) {
        return {};
    }
    KRFetchRequest request(entityName);
    request.predicate = predicate;
    if (sort) {
        request.sortDescriptors.push_back(*sort);
    }
    // A failed fetch and a fetch without matches both come back empty, so callers cannot tell them
    // apart.
    return target->fetch(request).value_or(Objects{});
}

KRCoreDataStack::Objects
KRCoreDataStack::objectsOf(const QString& entityName,
                           const std::shared_ptr<KRStoreContext>& context) {
    return objectsOf(entityName, std::nullopt, std::nullopt, context);
}

KRCoreDataStack::Objects
KRCoreDataStack::objectsOf(const QString& entityName, const std::optional<KRPredicate>& predicate,
                           const std::shared_ptr<KRStoreContext>& context) {
    return objectsOf(entityName, predicate, std::nullopt, context);
}

std::shared_ptr<KRStoreObject>
KRCoreDataStack::insertNewObjectOf(const QString& entityName,
                                   const std::shared_ptr<KRStoreContext>& context) {
    return context ? context->insertNewObject(entityName) : nullptr;
}

void KRCoreDataStack::deleteAllObjectsOf(const QString& entityName,
                                         const std::shared_ptr<KRStoreContext>& context) {
    if (context) {
        context->deleteObjects(entityName, std::nullopt);
    }
}

void KRCoreDataStack::closeStore() {
    std::lock_guard lock(mutex_);
    // Nothing is opened just to be closed. An existing coordinator stays in place without a store,
    // so later calls get it back and do not reopen the file.
    if (coordinator_) {
        coordinator_->removeStore();
    }
}
