/*
 * Keeps one live object per identifier and tracks its unsaved edits until they are saved or rolled
 * back. registered_ refers to the objects weakly, while changed_ owns those with unsaved work.
 * Reads start from store rows, pass through each parent's unsaved changes in viewOf and end in
 * materializeLocked; a fetch with pending changes is then tested, sorted and cut again in memory.
 * save hands the edits one level up, to the parent or, from a root context, to the coordinator.
 * Methods ending in Locked expect this context's lock to be held, and where two contexts are
 * locked, the child comes before the parent.
 */
#include "platform/store/KRStoreContext.h"

#include "platform/foundation/KRMainQueue.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

namespace {

using Kind = KREntityDescription::Column::Kind;
using Clock = std::chrono::steady_clock;

// Two missing values are the same, and a missing one never equals a present one, whatever types
// the two variants carry.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) {
        return a.isNull() == b.isNull();
    }
    return a == b;
}

} // namespace

qint64 KRStoreContext::nextAppendOrder() {
    // Placeholders rise in the order the appends were made, across every context of the
    // process, so a save places appended objects in that order.
    static std::atomic<qint64> next{KRStoreCoordinator::kAppendOrderBase};
    // Each number handed out is kAppendOrderBase or more, which is how saveToStoreLocked tells a
    // placeholder from a real position.
    return next.fetch_add(1);
}

// The mutex is held by shared pointer because each object gets a share of it and may outlive the
// context. It is recursive because methods call one another under the lock, as count does with
// fetch.
KRStoreContext::KRStoreContext(ConcurrencyType type,
                               std::shared_ptr<KRStoreCoordinator> coordinator,
                               std::shared_ptr<KRStoreContext> parent)
    : type_(type), coordinator_(std::move(coordinator)), parent_(std::move(parent)),
      mutex_(std::make_shared<std::recursive_mutex>()) {}

KRStoreContext::~KRStoreContext() = default;

std::shared_ptr<KRStoreContext>
KRStoreContext::create(ConcurrencyType type, std::shared_ptr<KRStoreCoordinator> coordinator) {
    if (!coordinator) {
        return nullptr;
    }
    return std::shared_ptr<KRStoreContext>(
        new KRStoreContext(type, std::move(coordinator), nullptr));
}

// The child owns its parent, so the whole chain above a context stays alive as long as the context
// does.
std::shared_ptr<KRStoreContext>
KRStoreContext::createChild(ConcurrencyType type, std::shared_ptr<KRStoreContext> parent) {
    if (!parent) {
        return nullptr;
    }
    // Copied before the call below, since the parent pointer is moved from there.
    auto coordinator = parent->coordinator_;
    return std::shared_ptr<KRStoreContext>(
        new KRStoreContext(type, std::move(coordinator), std::move(parent)));
}

// Off the main queue type the block runs on the calling thread and has finished when this returns.
void KRStoreContext::perform(std::function<void()> block) {
    if (type_ == ConcurrencyType::MainQueue) {
        KRMainQueue::async(std::move(block));
        return;
    }
    performAndWait(block);
}

void KRStoreContext::performAndWait(const std::function<void()>& block) {
    if (type_ == ConcurrencyType::MainQueue) {
        KRMainQueue::sync(block);
        return;
    }
    // Held for the whole block, so its calls form one step for other threads. The block may still
    // call this context, as the mutex is recursive.
    const auto guard = lock();
    block();
}

// An entry can outlast its object, so null means either never registered or already destroyed.
std::shared_ptr<KRStoreObject> KRStoreContext::registeredLocked(qint64 id) const {
    const auto it = registered_.find(id);
    return it == registered_.end() ? nullptr : it->second.lock();
}

// The one place that creates objects, which keeps it to one live object per identifier. An object
// already registered takes the new values as its committed state but keeps changes_, so unsaved
// edits survive a new fetch.
std::shared_ptr<KRStoreObject> KRStoreContext::materializeLocked(const KREntityDescription& entity,
                                                                 qint64 id, Values values) {
    if (auto existing = registeredLocked(id)) {
        // An insert has no stored row yet, so its starting values are left alone. For any other
        // object a fresh row also proves that it exists, which ends an earlier gone_ state.
        if (!existing->inserted_) {
            existing->committed_ = std::move(values);
            existing->loadedAt_ = Clock::now();
            existing->gone_ = false;
        }
        return existing;
    }
    auto object = KRStoreObject::makeObject(entity.name());
    object->entity_ = &entity;
    object->id_ = id;
    object->context_ = weak_from_this();
    // Object and context share one mutex, so locking either protects both.
    object->mutex_ = mutex_;
    object->committed_ = std::move(values);
    object->loadedAt_ = Clock::now();
    // Entries of destroyed objects are swept out only when the map reaches the mark, which keeps
    // the cost per registration low. With 300 entries left the next sweep comes at 600, with 100
    // left at 256.
    if (registered_.size() >= purgeAt_) {
        std::erase_if(registered_, [](const auto& entry) { return entry.second.expired(); });
        purgeAt_ = std::max<std::size_t>(256, registered_.size() * 2);
    }
    registered_[id] = object;
    return object;
}

// Gives the values of an object as a child of this context should see them: the base from further
// up, with this context's unsaved changes laid over it. Nothing means that the object is deleted
// here or above, or cannot be found. storeRow passes along a row the caller has already read,
// which saves the root context a query.
std::optional<KRStoreContext::Values> KRStoreContext::viewOf(const KREntityDescription& entity,
                                                             qint64 id, const Values* storeRow) {
    const auto guard = lock();
    const auto object = registeredLocked(id);
    std::optional<Values> base;
    if (parent_) {
        base = parent_->viewOf(entity, id, storeRow);
    } else if (storeRow) {
        base = *storeRow;
    } else if (object && !object->gone_) {
        base = object->committed_;
    } else if (!object) {
        const auto rows = coordinator_->rowsWithIDs(entity, {id}, nullptr);
        if (rows && !rows->empty()) {
            base = rows->front().values;
        }
    }
    if (!object) {
        return base;
    }
    if (object->deleted_ || object->gone_) {
        return std::nullopt;
    }
    // Nobody above knows the object. That is normal for one inserted here, whose starting values
    // then serve as the base; any other object has vanished.
    if (!base) {
        if (!object->inserted_) {
            return std::nullopt;
        }
        base = object->committed_;
    }
    // Only the set columns are replaced: a base of ("A", 1) with column 1 changed to 2 gives ("A",
    // 2).
    for (const auto& [column, value] : object->changes_) {
        (*base)[static_cast<std::size_t>(column)] = value;
    }
    return base;
}

// A registered object is returned without asking the store or the parent, and one deleted here
// gives null even if its row still exists. A failed read gives null just like a missing row.
std::shared_ptr<KRStoreObject> KRStoreContext::objectLocked(const KREntityDescription& entity,
                                                            qint64 id) {
    if (auto object = registeredLocked(id)) {
        return object->deleted_ || object->gone_ ? nullptr : object;
    }
    std::optional<Values> values;
    if (parent_) {
        values = parent_->viewOf(entity, id, nullptr);
    } else {
        const auto rows = coordinator_->rowsWithIDs(entity, {id}, nullptr);
        if (rows && !rows->empty()) {
            values = std::move(rows->front().values);
        }
    }
    return values ? materializeLocked(entity, id, std::move(*values)) : nullptr;
}

std::shared_ptr<KRStoreObject> KRStoreContext::existingObject(const QString& entityName,
                                                              qint64 id) {
    const auto guard = lock();
    const KREntityDescription* entity = model().entity(entityName);
    if (!entity) {
        return nullptr;
    }
    auto object = objectLocked(*entity, id);
    // Registered objects are found by identifier alone, so an identifier that belongs to another
    // entity must be turned away here.
    return object && object->entity_ == entity ? object : nullptr;
}

std::shared_ptr<KRStoreObject> KRStoreContext::insertNewObject(const QString& entityName) {
    const auto guard = lock();
    const KREntityDescription* entity = model().entity(entityName);
    if (!entity) {
        return nullptr;
    }
    // The identifier is taken now and not at save, so other objects can refer to the new one
    // before it is stored.
    const auto id = coordinator_->newObjectID();
    if (!id) {
        return nullptr;
    }
    Values values(entity->columns().size());
    for (std::size_t i = 0; i < entity->columns().size(); ++i) {
        // Defaults go into the committed values and not into changes_. They still reach the store,
        // since an insert writes all its present values. Columns that are no attribute start out
        // missing.
        if (const auto* a = entity->attribute(entity->columns()[i].name)) {
            values[i] = a->defaultValue;
        }
    }
    auto object = materializeLocked(*entity, *id, std::move(values));
    // Must be set before tracking: a new object has no changes, so without the flag trackLocked
    // would leave it out of changed_ and save would miss it.
    object->inserted_ = true;
    trackLocked(*object);
    return object;
}

// Looks at this context and all its ancestors. Unsaved deletions count too, since they also make
// the store's answer wrong.
bool KRStoreContext::chainHasChangesOf(const KREntityDescription& entity) const {
    for (const KRStoreContext* c = this; c; c = c->parent_.get()) {
        const auto guard = c->lock();
        for (const auto& [id, object] : c->changed_) {
            if (object->entity_ == &entity) {
                return true;
            }
        }
    }
    return false;
}

// An identifier appears once for every context that changed it, so the caller must drop
// duplicates.
std::vector<qint64> KRStoreContext::changedIDsOf(const KREntityDescription& entity) const {
    std::vector<qint64> ids;
    for (const KRStoreContext* c = this; c; c = c->parent_.get()) {
        const auto guard = c->lock();
        for (const auto& [id, object] : c->changed_) {
            if (object->entity_ == &entity && !object->deleted_) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

// Follows the path object by object: for "owner.name" it reads the owner's identifier, finds that
// object and reads its name. Unknown columns, missing links and deleted objects on the way give an
// empty value, in line with the NULL that the SQL subquery gives.
QVariant KRStoreContext::valueAtLocked(const KRStoreObject& object, const QStringList& keyPath) {
    const KRStoreObject* current = &object;
    // Keeps the object of the current step alive, as registered_ holds only weak references.
    std::shared_ptr<KRStoreObject> hold;
    for (int i = 0; i < keyPath.size(); ++i) {
        const auto column = current->entity_->columnIndex(keyPath[i]);
        if (!column) {
            return {};
        }
        const QVariant& value = current->currentLocked(*column);
        if (i + 1 == keyPath.size()) {
            return value;
        }
        const auto& c = current->entity_->columns()[static_cast<std::size_t>(*column)];
        if (c.kind != Kind::ToOne || value.isNull()) {
            return {};
        }
        const KREntityDescription* destination = model().entity(
            current->entity_->relationships()[static_cast<std::size_t>(c.relationship)]
                .destination);
        hold = destination ? objectLocked(*destination, value.toLongLong()) : nullptr;
        if (!hold) {
            return {};
        }
        current = hold.get();
    }
    return {};
}

bool KRStoreContext::matchesLocked(const std::optional<KRPredicate>& predicate,
                                   const KRStoreObject& object) {
    return !predicate || predicate->evaluate(
                             [&](const QStringList& path) { return valueAtLocked(object, path); });
}

// Without pending changes the store's order and limit are final. Otherwise three more steps
// follow: test the returned rows again, add changed objects that the store did not return, then
// sort and cut in memory.
std::optional<std::vector<std::shared_ptr<KRStoreObject>>>
KRStoreContext::fetch(const KRFetchRequest& request, QString* error) {
    const auto guard = lock();
    const KREntityDescription* entity = model().entity(request.entityName);
    if (!entity) {
        if (error) {
            *error = QStringLiteral("no entity \"%1\"").arg(request.entityName);
        }
        return std::nullopt;
    }
    // With unsaved changes of this entity anywhere up the chain the store's answer is only a
    // start: changed objects are tested again in memory and the limit applied afterwards.
    const bool pending = chainHasChangesOf(*entity);
    // With a limit of 2 and one of the first two rows deleted but unsaved, a limited query would
    // give one object although a third row could fill the place.
    auto rows = coordinator_->fetchRows(*entity, request.predicate, request.sortDescriptors,
                                        pending ? 0 : request.fetchLimit, error);
    if (!rows) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<KRStoreObject>> result;
    std::unordered_set<qint64> seen;
    for (auto& row : *rows) {
        std::optional<Values> values;
        // Lays the unsaved changes of the parents over the row. No values means that the object is
        // deleted further up.
        if (parent_) {
            values = parent_->viewOf(*entity, row.id, &row.values);
        } else {
            values = std::move(row.values);
        }
        if (!values) {
            continue;
        }
        auto object = materializeLocked(*entity, row.id, std::move(*values));
        if (object->deleted_) {
            continue;
        }
        // Noted before the test below, so an object that fails it is not tested again among the
        // changed ones.
        seen.insert(row.id);
        if (pending && !matchesLocked(request.predicate, *object)) {
            continue;
        }
        result.push_back(std::move(object));
    }
    if (!pending) {
        return result;
    }
    // These are the unsaved inserts and the objects that match only through their unsaved changes.
    for (const qint64 id : changedIDsOf(*entity)) {
        if (seen.count(id)) {
            continue;
        }
        seen.insert(id);
        auto object = objectLocked(*entity, id);
        if (object && !object->deleted_ && matchesLocked(request.predicate, *object)) {
            result.push_back(std::move(object));
        }
    }
    // The sort keys are worked out once per object, because a key path may have to read other
    // objects from the store, which would be costly inside the comparison.
    std::vector<std::pair<std::shared_ptr<KRStoreObject>, std::vector<QVariant>>> keyed;
    keyed.reserve(result.size());
    for (auto& object : result) {
        std::vector<QVariant> keys;
        for (const auto& s : request.sortDescriptors) {
            keys.push_back(valueAtLocked(*object, s.keyPath.split(QLatin1Char('.'))));
        }
        keyed.emplace_back(std::move(object), std::move(keys));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        for (std::size_t i = 0; i < request.sortDescriptors.size(); ++i) {
            const QVariant& x = a.second[i];
            const QVariant& y = b.second[i];
            int c = 0;
            // A missing value counts as the smaller one, so it comes first when ascending and last
            // when descending.
            if (x.isNull() != y.isNull()) {
                c = x.isNull() ? -1 : 1;
            } else {
                // Values of kinds that do not compare count as a tie and leave the decision to the
                // next descriptor.
                c = KRPredicate::compareValues(x, y).value_or(0);
            }
            if (c != 0) {
                return request.sortDescriptors[i].ascending ? c < 0 : c > 0;
            }
        }
        // The last tie-break is the rising identifier, even when the descriptors sort downwards.
        return a.first->id_ < b.first->id_;
    });
    result.clear();
    for (auto& [object, keys] : keyed) {
        if (request.fetchLimit > 0 && static_cast<int>(result.size()) >= request.fetchLimit) {
            break;
        }
        result.push_back(std::move(object));
    }
    return result;
}

std::optional<qint64> KRStoreContext::count(const KRFetchRequest& request, QString* error) {
    const auto guard = lock();
    const KREntityDescription* entity = model().entity(request.entityName);
    if (!entity) {
        if (error) {
            *error = QStringLiteral("no entity \"%1\"").arg(request.entityName);
        }
        return std::nullopt;
    }
    if (!chainHasChangesOf(*entity)) {
        auto counted = coordinator_->countRows(*entity, request.predicate, error);
        // The limit applies to the count as well: 10 matches with a limit of 3 count as 3.
        if (counted && request.fetchLimit > 0) {
            counted = std::min<qint64>(*counted, request.fetchLimit);
        }
        return counted;
    }
    // Pending changes can only be judged object by object, so the objects are loaded; fetch has
    // then already applied the limit.
    const auto objects = fetch(request, error);
    return objects ? std::optional<qint64>(static_cast<qint64>(objects->size())) : std::nullopt;
}

// Records a change without touching the committed value, which rollback relies on. Deleted and
// gone objects ignore it. To-one and order columns hold integers, whatever type the caller passes.
void KRStoreContext::setColumnLocked(KRStoreObject& object, int column, const QVariant& raw) {
    if (object.deleted_ || object.gone_) {
        return;
    }
    const auto& c = object.entity_->columns()[static_cast<std::size_t>(column)];
    const QVariant value =
        c.kind == Kind::Attribute
            ? KREntityDescription::coerce(raw, c.type)
            : KREntityDescription::coerce(raw, KREntityDescription::AttributeType::Integer64);
    // A set column is written even when it equals the value this context last read: that
    // snapshot may be older than the store (another process wrote since, or a child context
    // read a fresher row), and what the caller set must reach the store.
    object.changes_[column] = value;
    trackLocked(object);
}

// Keeps the rule that changed_ holds exactly the objects with something to save, so it has to run
// after any change to these flags or to changes_. The owning reference keeps an edited object
// alive even when its user lets go of it.
void KRStoreContext::trackLocked(KRStoreObject& object) {
    if (object.inserted_ || object.deleted_ || !object.changes_.empty()) {
        changed_[object.id_] = object.shared_from_this();
    } else {
        changed_.erase(object.id_);
    }
}

// Cuts the object off from the context, so that later edits through a pointer still held are
// ignored. changed_ may own the last reference, so the caller must hold one of its own during the
// call.
void KRStoreContext::forgetLocked(KRStoreObject& object) {
    object.gone_ = true;
    object.changes_.clear();
    changed_.erase(object.id_);
    registered_.erase(object.id_);
}

// Only a root context reads again by age, and a negative interval turns this off. With an interval
// of 5 seconds, values read 3 seconds ago are kept and values read 6 seconds ago are replaced.
// Unsaved changes stay as they are.
void KRStoreContext::refreshIfStaleLocked(KRStoreObject& object) {
    if (parent_ || staleness_ < 0 || object.inserted_ || object.gone_ ||
        Clock::now() - object.loadedAt_ <= std::chrono::duration<double>(staleness_)) {
        return;
    }
    const auto rows = coordinator_->rowsWithIDs(*object.entity_, {object.id_}, nullptr);
    // A failed read keeps the old values and the old time, so the next call tries again. An empty
    // answer, in contrast, means that the row is gone.
    if (!rows) {
        return;
    }
    if (rows->empty()) {
        object.gone_ = true;
        return;
    }
    object.committed_ = rows->front().values;
    object.loadedAt_ = Clock::now();
}

// A to-many has no column, so its members are the destination objects whose inverse to-one holds
// the owner's identifier. Going through fetch makes unsaved additions and removals count.
std::vector<std::shared_ptr<KRStoreObject>>
KRStoreContext::membersLocked(const KRStoreObject& owner, int relationship) {
    const auto& r = owner.entity_->relationships()[static_cast<std::size_t>(relationship)];
    KRFetchRequest request(r.destination);
    request.predicate = KRPredicate::equal(r.inverse, QVariant::fromValue<qlonglong>(owner.id_));
    const KREntityDescription* destination = model().entity(r.destination);
    if (!destination) {
        return {};
    }
    // Unsaved appends hold numbers from kAppendOrderBase up, so they sort after members whose
    // stored positions are lower.
    if (const auto order = destination->orderColumnFor(destination->relationshipIndex(r.inverse))) {
        request.sortDescriptors.push_back(
            {destination->columns()[static_cast<std::size_t>(*order)].name, true});
    }
    // A failed fetch looks the same as a relationship without members.
    return fetch(request).value_or(std::vector<std::shared_ptr<KRStoreObject>>{});
}

void KRStoreContext::deleteObject(const std::shared_ptr<KRStoreObject>& object) {
    const auto guard = lock();
    // An object of another context is ignored, since it is tracked there and guarded by that
    // context's mutex.
    if (!object || object->context_.lock().get() != this) {
        return;
    }
    deleteLocked(object);
}

// Applies the delete rule of each to-many: Cascade deletes the members in turn, Nullify clears
// their link to this object. To-one links need no work, as they are columns of the deleted row
// itself.
void KRStoreContext::deleteLocked(const std::shared_ptr<KRStoreObject>& object) {
    if (object->deleted_ || object->gone_) {
        return;
    }
    // Marked first, so a cycle of cascades ends here.
    object->deleted_ = true;
    const auto& relationships = object->entity_->relationships();
    for (std::size_t i = 0; i < relationships.size(); ++i) {
        const auto& r = relationships[i];
        if (!r.toMany) {
            continue;
        }
        const KREntityDescription* destination = model().entity(r.destination);
        const int inverse = destination->relationshipIndex(r.inverse);
        for (const auto& member : membersLocked(*object, static_cast<int>(i))) {
            if (r.deleteRule == KREntityDescription::DeleteRule::Cascade) {
                deleteLocked(member);
                continue;
            }
            setColumnLocked(*member, *destination->columnIndex(r.inverse), QVariant());
            // A position means nothing without its owner, so it is cleared together with the link.
            if (const auto order = destination->orderColumnFor(inverse)) {
                setColumnLocked(*member, *order, QVariant());
            }
        }
    }
    // Neither the parent nor the store knows an unsaved insert, so there is no deletion to pass
    // on.
    if (object->inserted_) {
        forgetLocked(*object);
        return;
    }
    // The edits no longer matter, but the object must stay in changed_ so that save writes the
    // deletion.
    object->changes_.clear();
    trackLocked(*object);
}

// Deletes in the store at once, without waiting for save, and this method walks no delete rules
// itself. The predicate is judged on stored values, not on unsaved edits.
std::optional<qint64> KRStoreContext::deleteObjects(const QString& entityName,
                                                    const std::optional<KRPredicate>& predicate,
                                                    QString* error) {
    const auto guard = lock();
    const KREntityDescription* entity = model().entity(entityName);
    if (!entity) {
        if (error) {
            *error = QStringLiteral("no entity \"%1\"").arg(entityName);
        }
        return std::nullopt;
    }
    const auto ids = coordinator_->deleteRows(*entity, predicate, error);
    if (!ids) {
        return std::nullopt;
    }
    // Objects still in use must learn that their rows are gone; their unsaved changes are dropped
    // with them.
    for (const qint64 id : *ids) {
        if (auto object = registeredLocked(id)) {
            forgetLocked(*object);
        }
    }
    return static_cast<qint64>(ids->size());
}

bool KRStoreContext::hasChanges() const {
    const auto guard = lock();
    return !changed_.empty();
}

KRStoreContext::Changes KRStoreContext::changes() const {
    const auto guard = lock();
    Changes changes;
    for (const auto& [id, object] : changed_) {
        // Deletion is tested first, so each object ends up in exactly one list.
        if (object->deleted_) {
            changes.deleted.push_back(object);
        } else if (object->inserted_) {
            changes.inserted.push_back(object);
        } else {
            changes.updated.push_back(object);
        }
    }
    return changes;
}

// Runs on the parent during a child's save, with both locks held. The child's work becomes unsaved
// changes here: deletions run through this context's own objects and rules, inserts keep their
// identifier, and updates carry over only the columns that the child set.
void KRStoreContext::absorbLocked(const std::vector<std::shared_ptr<KRStoreObject>>& changed) {
    for (const auto& child : changed) {
        const KREntityDescription& entity = *child->entity_;
        if (child->deleted_) {
            if (auto object = objectLocked(entity, child->id_)) {
                deleteLocked(object);
            }
            continue;
        }
        std::shared_ptr<KRStoreObject> object;
        if (child->inserted_) {
            // The committed values start out all missing, so the loop below needs entries only for
            // values that are present.
            object = materializeLocked(entity, child->id_, Values(entity.columns().size()));
            object->inserted_ = true;
            for (std::size_t i = 0; i < entity.columns().size(); ++i) {
                const QVariant& value = child->currentLocked(static_cast<int>(i));
                if (!value.isNull()) {
                    object->changes_[static_cast<int>(i)] = value;
                }
            }
            trackLocked(*object);
            continue;
        }
        object = objectLocked(entity, child->id_);
        // The object was deleted here or has vanished, so the child's update has nothing left to
        // apply to.
        if (!object) {
            continue;
        }
        for (const auto& [column, value] : child->changes_) {
            setColumnLocked(*object, column, value);
        }
    }
}

// Turns all changes into one commit and touches the objects only after it has succeeded.
bool KRStoreContext::saveToStoreLocked(Changes* saved, QString* error) {
    std::vector<KRStoreCoordinator::Write> writes;
    std::vector<KRStoreCoordinator::Append> appends;
    for (const auto& [id, object] : changed_) {
        const KREntityDescription& entity = *object->entity_;
        KRStoreCoordinator::Write write;
        write.entity = &entity;
        write.id = id;
        if (object->deleted_) {
            write.kind = KRStoreCoordinator::Write::Kind::Delete;
            writes.push_back(std::move(write));
            continue;
        }
        write.kind = object->inserted_ ? KRStoreCoordinator::Write::Kind::Insert
                                       : KRStoreCoordinator::Write::Kind::Update;
        auto addColumn = [&](int column, const QVariant& value) {
            const auto& c = entity.columns()[static_cast<std::size_t>(column)];
            // A value this high in an order column is a placeholder. When the member has an owner,
            // it is also passed as an append, with the owner's identifier, so that the commit can
            // settle the real position.
            if (c.kind == Kind::Order && !value.isNull() &&
                value.toLongLong() >= KRStoreCoordinator::kAppendOrderBase) {
                const QVariant& owner = object->currentLocked(*entity.columnIndex(
                    entity.relationships()[static_cast<std::size_t>(c.relationship)].name));
                if (!owner.isNull()) {
                    appends.push_back(
                        {&entity, id, column,
                         *entity.columnIndex(
                             entity.relationships()[static_cast<std::size_t>(c.relationship)].name),
                         owner.toLongLong(), value.toLongLong()});
                }
            }
            write.columns.emplace_back(column, value);
        };
        // An insert writes every present value, defaults included. An update writes just the
        // columns that were set, cleared ones too, so it does not overwrite other columns with
        // values that may be older than the store's.
        if (object->inserted_) {
            for (std::size_t i = 0; i < entity.columns().size(); ++i) {
                const QVariant& value = object->currentLocked(static_cast<int>(i));
                if (!value.isNull()) {
                    addColumn(static_cast<int>(i), value);
                }
            }
        } else {
            for (const auto& [column, value] : object->changes_) {
                addColumn(column, value);
            }
        }
        writes.push_back(std::move(write));
    }
    std::vector<qint64> missing;
    // On failure every object keeps its changes, so the save can be tried again.
    if (!coordinator_->commit(writes, appends, &missing, error)) {
        return false;
    }
    // Must come before the loop below: it copies the placeholders into the committed values, and
    // the loop then replaces them with the final positions.
    finishSaveLocked(saved);
    for (const auto& append : appends) {
        if (auto object = registeredLocked(append.id)) {
            object->committed_[static_cast<std::size_t>(append.orderColumn)] =
                QVariant::fromValue<qlonglong>(append.order);
        }
    }
    // The commit reports these identifiers as missing, so their objects are cut off from the
    // context.
    for (const qint64 id : missing) {
        if (auto object = registeredLocked(id)) {
            forgetLocked(*object);
        }
    }
    return true;
}

// Makes the changes of each object its committed state and sorts the objects into the lists for
// the observers. For a child context, committed means handed to the parent.
void KRStoreContext::finishSaveLocked(Changes* saved) {
    const auto now = Clock::now();
    for (auto& [id, object] : changed_) {
        if (object->deleted_) {
            saved->deleted.push_back(object);
            object->gone_ = true;
            // Done by hand and not through forgetLocked, which would erase from changed_ while
            // this loop walks it.
            registered_.erase(id);
            continue;
        }
        (object->inserted_ ? saved->inserted : saved->updated).push_back(object);
        for (const auto& [column, value] : object->changes_) {
            object->committed_[static_cast<std::size_t>(column)] = value;
        }
        object->changes_.clear();
        // Reset only now, because the choice of list above depends on it. From here on, edits are
        // saved as updates.
        object->inserted_ = false;
        object->loadedAt_ = now;
    }
    changed_.clear();
}

// A child's save goes one level up only, and the data reaches the store when the root context is
// saved. Without changes it succeeds and tells no observer.
bool KRStoreContext::save(QString* error) {
    Changes saved;
    {
        const auto guard = lock();
        if (changed_.empty()) {
            return true;
        }
        if (parent_) {
            std::vector<std::shared_ptr<KRStoreObject>> changed;
            for (const auto& [id, object] : changed_) {
                changed.push_back(object);
            }
            {
                // Child first, then parent, the same order as in viewOf; taking them the other way
                // round elsewhere could deadlock.
                const auto parentGuard = parent_->lock();
                parent_->absorbLocked(changed);
            }
            finishSaveLocked(&saved);
        } else if (!saveToStoreLocked(&saved, error)) {
            return false;
        }
    }
    // Called after the lock taken above is released, so an observer can use contexts from other
    // threads without waiting on this method.
    observers_.forEach([&](Observer& observer) { observer.contextDidSave(*this, saved); });
    return true;
}

// Returns edited and deleted objects to their committed values without reading the store. Members
// unlinked by an undone deletion are in changed_ too, so they get their owner and position back.
// The parent is not touched.
void KRStoreContext::rollback() {
    const auto guard = lock();
    // Copied first: forgetting an insert takes it out of the map.
    const auto changed = changed_;
    for (const auto& [id, object] : changed) {
        if (object->inserted_) {
            forgetLocked(*object);
            continue;
        }
        object->deleted_ = false;
        object->changes_.clear();
    }
    changed_.clear();
}

void KRStoreContext::refreshAllObjects() {
    const auto guard = lock();
    // Grouped by entity, so a root context needs one query per entity and not one per object. The
    // owning pointers also keep the objects alive until the end.
    std::map<const KREntityDescription*, std::vector<std::shared_ptr<KRStoreObject>>> byEntity;
    for (const auto& [id, weak] : registered_) {
        auto object = weak.lock();
        // Unsaved inserts have no row to be read from and would otherwise be taken for gone.
        if (object && !object->inserted_) {
            byEntity[object->entity_].push_back(std::move(object));
        }
    }
    const auto now = Clock::now();
    for (auto& [entity, objects] : byEntity) {
        std::unordered_map<qint64, Values> fresh;
        if (parent_) {
            for (const auto& object : objects) {
                if (auto values = parent_->viewOf(*entity, object->id_, nullptr)) {
                    fresh.emplace(object->id_, std::move(*values));
                }
            }
        } else {
            std::vector<qint64> ids;
            for (const auto& object : objects) {
                ids.push_back(object->id_);
            }
            auto rows = coordinator_->rowsWithIDs(*entity, ids, nullptr);
            // After a failed read nothing is known about these objects, so they keep their values
            // and are not marked as gone.
            if (!rows) {
                continue;
            }
            for (auto& row : *rows) {
                fresh.emplace(row.id, std::move(row.values));
            }
        }
        for (const auto& object : objects) {
            auto it = fresh.find(object->id_);
            if (it == fresh.end()) {
                object->gone_ = true;
                continue;
            }
            object->committed_ = std::move(it->second);
            object->loadedAt_ = now;
            // A change that now equals the stored value is no change any more.
            std::erase_if(object->changes_, [&](const auto& change) {
                return sameValue(object->committed_[static_cast<std::size_t>(change.first)],
                                 change.second);
            });
            // Objects whose last change was just dropped leave changed_, while those waiting to be
            // deleted stay.
            trackLocked(*object);
        }
    }
}

// In seconds; a negative value turns rereading by age off. It takes effect at the next check, also
// for objects loaded before, since only their load time is stored.
void KRStoreContext::setStalenessInterval(double seconds) {
    const auto guard = lock();
    staleness_ = seconds;
}

double KRStoreContext::stalenessInterval() const {
    const auto guard = lock();
    return staleness_;
}
