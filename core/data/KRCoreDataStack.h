#pragma once

#include "platform/store/KRFetchRequest.h"
#include "platform/store/KRStoreContext.h"
#include "platform/store/KRStoreCoordinator.h"
#include "platform/store/KRStoreModel.h"
#include "platform/store/KRStoreObject.h"

#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The object store the three processes share: the model, one SQLite store file, a view context
// on the main queue and private child contexts for background work, with small fetch, insert and
// save helpers. Model, coordinator and view context are made on first use and then live as long
// as the stack. A stack whose model is missing has no coordinator and no view context: fetches
// give nothing and saves do nothing. A store that cannot be opened leaves the coordinator
// without a store: fetches give nothing, saves do nothing, and that is logged once.
class KRCoreDataStack {
public:
    using Objects = std::vector<std::shared_ptr<KRStoreObject>>;

    // Stores the values; nothing is opened yet. The staleness interval starts at -1.
    KRCoreDataStack(QString modelURL, QString storeURL, bool writeOnly);

    QString modelURL() const;
    void setModelURL(const QString& url);
    QString storeURL() const;
    void setStoreURL(const QString& url);
    bool writeOnly() const;
    void setWriteOnly(bool writeOnly);
    double stalenessInterval() const;
    // Stores the value and, unless write-only, applies it to the view context.
    void setStalenessInterval(double seconds);

    std::shared_ptr<KRStoreContext> viewContext();
    std::shared_ptr<const KRStoreModel> managedObjectModel();
    std::shared_ptr<KRStoreCoordinator> persistentStoreCoordinator();

    // A new private context whose parent is the view context; it belongs to the caller.
    std::shared_ptr<KRStoreContext> newContext();
    void saveViewContext();
    // Saves the context and its parents when the coordinator holds a store; otherwise nothing.
    void saveContext(const std::shared_ptr<KRStoreContext>& context);
    // Queues, on the main queue, a refresh of every object of the view context.
    void refreshAllObjectsInViewContext();

    // The objects of the entity matching the predicate (all without one), sorted by the one
    // descriptor when given, fetched in the context or, without one, in the view context, on the
    // calling thread. Nothing on any error.
    Objects objectsOf(const QString& entityName, const std::optional<KRPredicate>& predicate = {},
                      const std::optional<KRSortDescriptor>& sortDescriptor = {},
                      const std::shared_ptr<KRStoreContext>& context = nullptr);
    Objects objectsOf(const QString& entityName, const std::shared_ptr<KRStoreContext>& context);
    Objects objectsOf(const QString& entityName, const std::optional<KRPredicate>& predicate,
                      const std::shared_ptr<KRStoreContext>& context);

    // A new object inserted into the context, not saved; null without a context.
    std::shared_ptr<KRStoreObject>
    insertNewObjectOf(const QString& entityName, const std::shared_ptr<KRStoreContext>& context);
    // Deletes every object of the entity in the store at once; the result is ignored.
    void deleteAllObjectsOf(const QString& entityName,
                            const std::shared_ptr<KRStoreContext>& context);

    // Closes this process's connection to the store file, so the files can be removed; the stack
    // then has no store.
    void closeStore();

private:
    std::shared_ptr<const KRStoreModel> modelLocked();
    std::shared_ptr<KRStoreCoordinator> coordinatorLocked();
    std::shared_ptr<KRStoreContext> viewContextLocked();

    mutable std::recursive_mutex mutex_;
    QString modelURL_;
    QString storeURL_;
    bool writeOnly_;
    double stalenessInterval_ = -1;
    std::shared_ptr<const KRStoreModel> model_;
    std::shared_ptr<KRStoreCoordinator> coordinator_;
    std::shared_ptr<KRStoreContext> viewContext_;
    bool modelFailureLogged_ = false;
};
