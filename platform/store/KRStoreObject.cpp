/*
 * Gives access to one row: its attribute values, its pending edits and its links to other rows.
 * Reads look in the pending changes first and then in the committed values, while writes go
 * through the context's setColumnLocked(). A to-many list is not stored in its owner: it follows
 * from the to-one columns of its members, so changing a list means rewriting those members.
 * Helpers ending in Locked expect the mutex to be held. The entity, mutex and context start out
 * null and must be set before the object is used.
 */
#include "platform/store/KRStoreObject.h"

#include "platform/store/KRStoreContext.h"

#include <QtCore/QHash>

#include <algorithm>

namespace {

// A function-local static is built on first use, so classes can register from static initialisers
// in other source files, whatever order those run in.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

QHash<QString, KRStoreObject::Factory>& registry() {
    static QHash<QString, KRStoreObject::Factory> factories;
    return factories;
}

// Lets currentLocked() return a reference even when a column has no value.
const QVariant& nullValue() {
    static const QVariant null;
    return null;
}

} // namespace

bool KRStoreObject::registerClass(const QString& entityName, Factory factory) {
    std::lock_guard lock(registryMutex());
    // A second registration under the same name replaces the first. The constant true lets the
    // call initialise a static bool.
    registry().insert(entityName, std::move(factory));
    return true;
}

std::shared_ptr<KRStoreObject> KRStoreObject::makeObject(const QString& entityName) {
    // The factory is copied and the lock released before the call, because this mutex is not
    // recursive: a factory that itself registers or makes an object would otherwise deadlock. A
    // name without a factory gives a plain KRStoreObject.
    Factory factory;
    {
        std::lock_guard lock(registryMutex());
        factory = registry().value(entityName);
    }
    return factory ? factory() : std::make_shared<KRStoreObject>();
}

KRStoreObject::Lock KRStoreObject::lock() const {
    return Lock(*mutex_);
}

// A pending null is a change like any other: with 5 committed and null pending, the result is
// null. A column beyond the committed values also reads as null. The reference points into the
// object's own storage, so copy the value before changing the column.
const QVariant& KRStoreObject::currentLocked(int column) const {
    const auto change = changes_.find(column);
    if (change != changes_.end()) {
        return change->second;
    }
    const auto index = static_cast<std::size_t>(column);
    return index < committed_.size() ? committed_[index] : nullValue();
}

bool KRStoreObject::isInserted() const {
    const auto guard = lock();
    return inserted_;
}

bool KRStoreObject::isUpdated() const {
    const auto guard = lock();
    // The states exclude each other: a new object with edits counts as inserted, not updated, and
    // a deleted one is never updated.
    return !inserted_ && !deleted_ && !changes_.empty();
}

bool KRStoreObject::isDeleted() const {
    const auto guard = lock();
    return deleted_;
}

bool KRStoreObject::hasChanges() const {
    const auto guard = lock();
    return inserted_ || deleted_ || !changes_.empty();
}

bool KRStoreObject::isGone() const {
    const auto guard = lock();
    return gone_;
}

QStringList KRStoreObject::changedKeys() const {
    const auto guard = lock();
    QStringList keys;
    // Names come in column order, not in the order of the edits, because the map is sorted by
    // column. Order columns are skipped, so moving an object to another owner reports the
    // relationship's name alone.
    for (const auto& [column, value] : changes_) {
        const auto& c = entity_->columns()[static_cast<std::size_t>(column)];
        if (c.kind != KREntityDescription::Column::Kind::Order) {
            keys << c.name;
        }
    }
    return keys;
}

QVariant KRStoreObject::value(const QString& name) const {
    const auto guard = lock();
    const auto column = entity_->columnIndex(name);
    // A to-one also has a column under its name, but its raw id is not given out here; object()
    // resolves it.
    if (!column || entity_->columns()[static_cast<std::size_t>(*column)].kind !=
                       KREntityDescription::Column::Kind::Attribute) {
        return {};
    }
    // Has to come before the read, since it may replace the values that currentLocked() returns.
    // If the context is gone, the step is skipped and the last known values stay readable.
    if (const auto context = context_.lock()) {
        context->refreshIfStaleLocked(const_cast<KRStoreObject&>(*this));
    }
    return currentLocked(*column);
}

void KRStoreObject::setValue(const QString& name, const QVariant& value) {
    const auto guard = lock();
    const auto column = entity_->columnIndex(name);
    const auto context = context_.lock();
    // Unlike a read, a write needs a living context; without one the call changes nothing.
    if (!column || !context ||
        entity_->columns()[static_cast<std::size_t>(*column)].kind !=
            KREntityDescription::Column::Kind::Attribute) {
        return;
    }
    context->setColumnLocked(*this, *column, value);
}

std::shared_ptr<KRStoreObject> KRStoreObject::object(const QString& relationship) const {
    const auto guard = lock();
    const int index = entity_->relationshipIndex(relationship);
    const auto context = context_.lock();
    if (index < 0 || !context) {
        return nullptr;
    }
    const auto& r = entity_->relationships()[static_cast<std::size_t>(index)];
    if (r.toMany) {
        return nullptr;
    }
    const int column = *entity_->columnIndex(r.name);
    const QVariant& target = currentLocked(column);
    if (target.isNull()) {
        return nullptr;
    }
    const qint64 id = target.toLongLong();
    // A held owner is used only while the column still names it. If column 4 held owner 7 and now
    // says 9, the ids differ, the lookup below runs, and the entry may be replaced. A deleted or
    // gone owner is looked up again too.
    const auto held = std::find_if(owners_.begin(), owners_.end(),
                                   [column](const auto& owner) { return owner.first == column; });
    if (held != owners_.end() && held->second->id_ == id && !held->second->deleted_ &&
        !held->second->gone_) {
        return held->second;
    }
    const KREntityDescription* destination = context->model().entity(r.destination);
    if (!destination) {
        return nullptr;
    }
    auto found = context->objectLocked(*destination, id);
    // An owner with no to-one of its own (a category, a fan set) stays alive with the objects
    // that point to it, so reading it again costs no trip to the store; holding only such
    // owners can never form a cycle.
    const auto& back = destination->relationships();
    // A destination with no relationships at all passes this test too.
    if (found && std::all_of(back.begin(), back.end(), [](const auto& b) { return b.toMany; })) {
        if (held != owners_.end()) {
            held->second = found;
        } else {
            owners_.emplace_back(column, found);
        }
    }
    return found;
}

void KRStoreObject::setObject(const QString& relationship,
                              const std::shared_ptr<KRStoreObject>& target) {
    const auto guard = lock();
    const int index = entity_->relationshipIndex(relationship);
    const auto context = context_.lock();
    if (index < 0 || !context) {
        return;
    }
    const auto& r = entity_->relationships()[static_cast<std::size_t>(index)];
    // A null target clears the relationship. A target from another context or of another entity is
    // ignored, since its id would mean nothing in this column.
    if (r.toMany || (target && (target->context_.lock() != context ||
                                target->entity_->name() != r.destination))) {
        return;
    }
    const int column = *entity_->columnIndex(r.name);
    const QVariant id = target ? QVariant::fromValue<qlonglong>(target->id_) : QVariant();
    const QVariant& current = currentLocked(column);
    // Nulls are compared first because a null converts to 0. Going from owner 7 to null is a
    // change and clears the place as well; 7 to 7 is not, and an object in place 3 stays there.
    // This and the place are worked out before the writes, which can invalidate the reference to
    // the current value.
    const bool same =
        current.isNull() == id.isNull() && (id.isNull() || current.toLongLong() == target->id_);
    const auto order = entity_->orderColumnFor(index);
    // The same owner again keeps the object's place in its list, and is still written, like
    // any value set.
    const QVariant place =
        same ? (order ? currentLocked(*order) : QVariant())
             : (target ? QVariant::fromValue(KRStoreContext::nextAppendOrder()) : QVariant());
    context->setColumnLocked(*this, column, id);
    if (order) {
        context->setColumnLocked(*this, *order, place);
    }
}

std::vector<std::shared_ptr<KRStoreObject>>
KRStoreObject::objects(const QString& relationship) const {
    const auto guard = lock();
    const int index = entity_->relationshipIndex(relationship);
    const auto context = context_.lock();
    if (index < 0 || !context ||
        !entity_->relationships()[static_cast<std::size_t>(index)].toMany) {
        return {};
    }
    return context->membersLocked(*this, index);
}

// Detaches the members that are not in the new list, then claims and numbers the rest. With [A, B]
// now and [B, C, B, null] given, A loses its owner and place, B gets place 1 and C place 2; the
// repeated B and the null are skipped and use up no number.
void KRStoreObject::setObjects(const QString& relationship,
                               const std::vector<std::shared_ptr<KRStoreObject>>& members) {
    const auto guard = lock();
    const int index = entity_->relationshipIndex(relationship);
    const auto context = context_.lock();
    if (index < 0 || !context) {
        return;
    }
    const auto& r = entity_->relationships()[static_cast<std::size_t>(index)];
    const KREntityDescription* destination = context->model().entity(r.destination);
    if (!r.toMany || !destination) {
        return;
    }
    const int inverse = destination->relationshipIndex(r.inverse);
    // finish() refuses a to-many without a to-one inverse, so this column exists in a finished
    // model.
    const int ownerColumn = *destination->columnIndex(r.inverse);
    const auto orderColumn = destination->orderColumnFor(inverse);
    const QVariant self = QVariant::fromValue<qlonglong>(id_);
    for (const auto& member : context->membersLocked(*this, index)) {
        if (std::find(members.begin(), members.end(), member) == members.end()) {
            context->setColumnLocked(*member, ownerColumn, QVariant());
            if (orderColumn) {
                context->setColumnLocked(*member, *orderColumn, QVariant());
            }
        }
    }
    qlonglong place = 0;
    std::vector<const KRStoreObject*> placed;
    for (const auto& member : members) {
        if (!member || member->context_.lock() != context || member->entity_ != destination ||
            std::find(placed.begin(), placed.end(), member.get()) != placed.end()) {
            continue;
        }
        placed.push_back(member.get());
        // Members that were already in the list are written again too, so that places run from 1
        // without gaps in the given order.
        context->setColumnLocked(*member, ownerColumn, self);
        if (orderColumn) {
            context->setColumnLocked(*member, *orderColumn, QVariant::fromValue(++place));
        }
    }
}

// Works from the member's side, so a new member goes to the end of an ordered list and one already
// in it keeps its place. shared_from_this() needs this object to be owned by a shared pointer.
void KRStoreObject::addObject(const QString& relationship,
                              const std::shared_ptr<KRStoreObject>& member) {
    const auto* r = entity_->relationship(relationship);
    if (member && r && r->toMany) {
        member->setObject(r->inverse, shared_from_this());
    }
}

void KRStoreObject::removeObject(const QString& relationship,
                                 const std::shared_ptr<KRStoreObject>& member) {
    const auto* r = entity_->relationship(relationship);
    // Only a member that points to this object is released; one that has since moved to another
    // owner keeps that owner.
    if (member && r && r->toMany && member->object(r->inverse).get() == this) {
        member->setObject(r->inverse, nullptr);
    }
}
