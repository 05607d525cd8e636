#pragma once

#include "platform/store/KREntityDescription.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <vector>

// The schema of an object store: its version (kept in the database's user_version) and its
// entities. Built in code or read from a JSON model file:
//   {"version": 1, "entities": [{"name": "Sensor",
//     "attributes": [{"name": "key", "type": "string", "indexed": true, "default": ...}],
//     "relationships": [{"name": "category", "destination": "Category", "inverse": "sensors"},
//       {"name": "graphPoints", "destination": "GraphPoint", "inverse": "sensor",
//        "toMany": true, "ordered": true, "deleteRule": "cascade"}]}]}
// Attribute types: string, int16, int32, int64, double, bool, date, binary.
class KRStoreModel {
public:
    explicit KRStoreModel(int version = 1);

    void addEntity(KREntityDescription entity);

    // Checks names and relationship pairs and adds the hidden order columns. A model is usable
    // only after it was finished without error.
    bool finish(QString* error = nullptr);

    int version() const { return version_; }
    const std::vector<KREntityDescription>& entities() const { return entities_; }
    const KREntityDescription* entity(const QString& name) const;

    static std::shared_ptr<const KRStoreModel> fromJson(const QByteArray& json,
                                                        QString* error = nullptr);
    // A model file (a path, or a ":/" resource path); null when missing or unreadable.
    static std::shared_ptr<const KRStoreModel> load(const QString& path, QString* error = nullptr);

private:
    int version_;
    std::vector<KREntityDescription> entities_;
    bool finished_ = false;
};
