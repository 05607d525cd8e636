#pragma once

#include "platform/store/KREntityDescription.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class KRStoreContext;

// One row of the store as seen by one context. A context hands out at most one object per row
// (its identity map), as a shared pointer that a screen may keep; the object is used on the
// context's thread. Reads give the context's view: the unsaved change when there is one, else
// the value last read from the store. An object whose row another process deleted keeps its
// last values and is never saved again; nothing raises.
//
// Entity classes derive from it, add typed members over value()/setValue() and the relationship
// accessors, and register themselves so that fetches hand out their class:
//   static const bool registered = KRStoreObject::registerClass<KRSensorEntity>("Sensor");
class KRStoreObject : public std::enable_shared_from_this<KRStoreObject> {
public:
    using Factory = std::function<std::shared_ptr<KRStoreObject>()>;

    KRStoreObject() = default;
    virtual ~KRStoreObject() = default;
    KRStoreObject(const KRStoreObject&) = delete;
    KRStoreObject& operator=(const KRStoreObject&) = delete;

    static bool registerClass(const QString& entityName, Factory factory);
    template <typename T> static bool registerClass(const QString& entityName) {
        return registerClass(entityName, [] { return std::make_shared<T>(); });
    }
    static std::shared_ptr<KRStoreObject> makeObject(const QString& entityName);

    const KREntityDescription& entity() const { return *entity_; }
    const QString& entityName() const { return entity_->name(); }
    qint64 objectID() const { return id_; }
    std::shared_ptr<KRStoreContext> context() const { return context_.lock(); }

    bool isInserted() const;
    bool isUpdated() const;
    bool isDeleted() const;
    bool hasChanges() const;
    // The row is gone from the store (deleted by another process, or by a batch delete).
    bool isGone() const;
    // The names of the attributes and relationships changed since the last save.
    QStringList changedKeys() const;

    // Attributes. A null QVariant is a missing value. Setting a name that is no attribute, or
    // setting a deleted object, changes nothing.
    QVariant value(const QString& name) const;
    void setValue(const QString& name, const QVariant& value);
    QString stringValue(const QString& name) const { return value(name).toString(); }
    qint64 integerValue(const QString& name) const { return value(name).toLongLong(); }
    double doubleValue(const QString& name) const { return value(name).toDouble(); }
    bool boolValue(const QString& name) const { return value(name).toBool(); }
    QDateTime dateValue(const QString& name) const { return value(name).toDateTime(); }
    QByteArray dataValue(const QString& name) const { return value(name).toByteArray(); }

    // To-one relationships. Setting one whose inverse is ordered puts this object at the end of
    // the new owner's list.
    std::shared_ptr<KRStoreObject> object(const QString& relationship) const;
    void setObject(const QString& relationship, const std::shared_ptr<KRStoreObject>& target);
    template <typename T> std::shared_ptr<T> objectAs(const QString& relationship) const {
        return std::dynamic_pointer_cast<T>(object(relationship));
    }

    // To-many relationships, in their order (ordered ones) or in insertion order.
    std::vector<std::shared_ptr<KRStoreObject>> objects(const QString& relationship) const;
    // Makes the list exactly these objects in this order; objects that leave it lose their
    // owner.
    void setObjects(const QString& relationship,
                    const std::vector<std::shared_ptr<KRStoreObject>>& members);
    void addObject(const QString& relationship, const std::shared_ptr<KRStoreObject>& member);
    void removeObject(const QString& relationship, const std::shared_ptr<KRStoreObject>& member);
    template <typename T> std::vector<std::shared_ptr<T>> objectsAs(const QString& rel) const {
        std::vector<std::shared_ptr<T>> typed;
        for (const auto& o : objects(rel)) {
            if (auto t = std::dynamic_pointer_cast<T>(o)) {
                typed.push_back(std::move(t));
            }
        }
        return typed;
    }

private:
    friend class KRStoreContext;
    using Lock = std::unique_lock<std::recursive_mutex>;

    Lock lock() const;
    const QVariant& currentLocked(int column) const;

    const KREntityDescription* entity_ = nullptr;
    qint64 id_ = 0;
    std::weak_ptr<KRStoreContext> context_;
    std::shared_ptr<std::recursive_mutex> mutex_;
    std::vector<QVariant> committed_;
    std::map<int, QVariant> changes_;
    // The owners reached through to-one columns, kept alive with this object.
    mutable std::vector<std::pair<int, std::shared_ptr<KRStoreObject>>> owners_;
    bool inserted_ = false;
    bool deleted_ = false;
    bool gone_ = false;
    std::chrono::steady_clock::time_point loadedAt_;
};
