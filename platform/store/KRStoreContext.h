#pragma once

#include "platform/foundation/KRWeakList.h"
#include "platform/store/KRFetchRequest.h"
#include "platform/store/KRStoreCoordinator.h"
#include "platform/store/KRStoreObject.h"

#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// A scratch pad over the store: the objects it handed out (one per row), their unsaved changes
// (inserted, changed properties, deleted) and the saves that write them. A root context saves
// into the store, writing only the changed columns, so changes another process made to other
// properties of the same row survive (in-memory changes win property by property). A child
// context saves into its parent, which then holds the changes unsaved.
//
// A main-queue context belongs to the main thread; `perform` and `performAndWait` go through the
// main queue. A private context has no thread of its own: it is used on a worker thread, and
// its work runs on the calling thread, one caller at a time.
class KRStoreContext : public std::enable_shared_from_this<KRStoreContext> {
public:
    enum class ConcurrencyType { MainQueue, PrivateQueue };

    struct Changes {
        std::vector<std::shared_ptr<KRStoreObject>> inserted;
        std::vector<std::shared_ptr<KRStoreObject>> updated;
        std::vector<std::shared_ptr<KRStoreObject>> deleted;
        bool empty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
    };

    // Told after every save that wrote something, on the saving thread.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void contextDidSave(KRStoreContext& context, const Changes& changes) = 0;
    };

    static std::shared_ptr<KRStoreContext> create(ConcurrencyType type,
                                                  std::shared_ptr<KRStoreCoordinator> coordinator);
    static std::shared_ptr<KRStoreContext> createChild(ConcurrencyType type,
                                                       std::shared_ptr<KRStoreContext> parent);
    ~KRStoreContext();

    ConcurrencyType concurrencyType() const { return type_; }
    std::shared_ptr<KRStoreContext> parent() const { return parent_; }
    const std::shared_ptr<KRStoreCoordinator>& coordinator() const { return coordinator_; }

    void perform(std::function<void()> block);
    void performAndWait(const std::function<void()>& block);

    // A new object of the entity, inserted and not saved; null for an unknown entity or when
    // the store cannot give out an identifier.
    std::shared_ptr<KRStoreObject> insertNewObject(const QString& entityName);
    template <typename T> std::shared_ptr<T> insertNewObjectAs(const QString& entityName) {
        return std::dynamic_pointer_cast<T>(insertNewObject(entityName));
    }

    // Nothing on an error (unknown entity or key path, unreadable store); a store that was
    // never added gives no objects.
    std::optional<std::vector<std::shared_ptr<KRStoreObject>>> fetch(const KRFetchRequest& request,
                                                                     QString* error = nullptr);
    template <typename T> std::vector<std::shared_ptr<T>> fetchAs(const KRFetchRequest& request) {
        std::vector<std::shared_ptr<T>> typed;
        if (const auto objects = fetch(request)) {
            for (const auto& o : *objects) {
                if (auto t = std::dynamic_pointer_cast<T>(o)) {
                    typed.push_back(std::move(t));
                }
            }
        }
        return typed;
    }
    std::optional<qint64> count(const KRFetchRequest& request, QString* error = nullptr);
    // The object with the identifier as this context sees it; null when it does not exist.
    std::shared_ptr<KRStoreObject> existingObject(const QString& entityName, qint64 id);

    // Marks the object deleted (an unsaved insert is simply dropped) and applies the delete
    // rules of its to-many relationships: cascade deletes the members, nullify clears their
    // owner.
    void deleteObject(const std::shared_ptr<KRStoreObject>& object);

    // Deletes every matching row in the store at once, without delete rules and without going
    // through the parents; this context forgets the deleted objects. Returns how many went.
    std::optional<qint64> deleteObjects(const QString& entityName,
                                        const std::optional<KRPredicate>& predicate,
                                        QString* error = nullptr);

    bool hasChanges() const;
    Changes changes() const;

    // Writes the changes into the parent context or the store. Without changes nothing is
    // written and no observer is told. On failure the changes stay and the error is given.
    bool save(QString* error = nullptr);

    // Discards every unsaved change of this context: inserted objects are gone, deleted ones are
    // back, changed properties read their saved values again. Observers are not told.
    void rollback();

    // Reads every object's stored values again; unsaved inserts, deletes and changed properties
    // stay. Objects whose row is gone keep their values.
    void refreshAllObjects();

    // Values older than this many seconds are read again on access; negative: never.
    void setStalenessInterval(double seconds);
    double stalenessInterval() const;

    void addObserver(const std::shared_ptr<Observer>& observer) { observers_.add(observer); }

private:
    friend class KRStoreObject;
    using Values = std::vector<QVariant>;
    using Lock = std::unique_lock<std::recursive_mutex>;

    KRStoreContext(ConcurrencyType type, std::shared_ptr<KRStoreCoordinator> coordinator,
                   std::shared_ptr<KRStoreContext> parent);

    Lock lock() const { return Lock(*mutex_); }
    const KRStoreModel& model() const { return coordinator_->model(); }

    std::shared_ptr<KRStoreObject> registeredLocked(qint64 id) const;
    std::shared_ptr<KRStoreObject> materializeLocked(const KREntityDescription& entity, qint64 id,
                                                     Values values);
    std::optional<Values> viewOf(const KREntityDescription& entity, qint64 id,
                                 const Values* storeRow);
    std::shared_ptr<KRStoreObject> objectLocked(const KREntityDescription& entity, qint64 id);
    bool chainHasChangesOf(const KREntityDescription& entity) const;
    std::vector<qint64> changedIDsOf(const KREntityDescription& entity) const;
    bool matchesLocked(const std::optional<KRPredicate>& predicate, const KRStoreObject& object);
    QVariant valueAtLocked(const KRStoreObject& object, const QStringList& keyPath);
    void setColumnLocked(KRStoreObject& object, int column, const QVariant& value);
    void trackLocked(KRStoreObject& object);
    void forgetLocked(KRStoreObject& object);
    void refreshIfStaleLocked(KRStoreObject& object);
    std::vector<std::shared_ptr<KRStoreObject>> membersLocked(const KRStoreObject& owner,
                                                              int relationship);
    void deleteLocked(const std::shared_ptr<KRStoreObject>& object);
    void absorbLocked(const std::vector<std::shared_ptr<KRStoreObject>>& changed);
    bool saveToStoreLocked(Changes* saved, QString* error);
    void finishSaveLocked(Changes* saved);

    static qint64 nextAppendOrder();

    ConcurrencyType type_;
    std::shared_ptr<KRStoreCoordinator> coordinator_;
    std::shared_ptr<KRStoreContext> parent_;
    std::shared_ptr<std::recursive_mutex> mutex_;
    std::unordered_map<qint64, std::weak_ptr<KRStoreObject>> registered_;
    std::size_t purgeAt_ = 256;
    std::map<qint64, std::shared_ptr<KRStoreObject>> changed_;
    double staleness_ = -1;
    KRWeakList<Observer> observers_;
};
