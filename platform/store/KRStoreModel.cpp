/*
 * Builds an object store's schema, in memory or from JSON, and checks that its entities fit
 * together. The JSON path fills a model entity by entity and then calls finish(), which validates
 * names, indexes and relationship pairs before it adds order columns. Code that assembles a model
 * through addEntity() has to make that call itself. The first problem found stops the work and is
 * reported as false or null, with its text written to the caller's string if one was passed.
 */
#include "platform/store/KRStoreModel.h"

#include <algorithm>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

namespace {

using Type = KREntityDescription::AttributeType;

// Matches exactly and by case, so "Int32" or an absent type gives false. The output is written
// only on a match, and the caller must not read it after false.
bool typeFromName(const QString& name, Type* type) {
    static const QHash<QString, Type> types = {
        {QStringLiteral("string"), Type::String},   {QStringLiteral("int16"), Type::Integer16},
        {QStringLiteral("int32"), Type::Integer32}, {QStringLiteral("int64"), Type::Integer64},
        {QStringLiteral("double"), Type::Double},   {QStringLiteral("bool"), Type::Boolean},
        {QStringLiteral("date"), Type::Date},       {QStringLiteral("binary"), Type::Binary}};
    const auto it = types.constFind(name);
    if (it == types.constEnd()) {
        return false;
    }
    *type = it.value();
    return true;
}

// Returns false so that a bool check can report and leave in one statement; the functions that
// return a pointer ignore the result and return null themselves.
bool fail(QString* error, const QString& message) {
    if (error) {
        *error = message;
    }
    return false;
}

} // namespace

KRStoreModel::KRStoreModel(int version) : version_(version) {}

void KRStoreModel::addEntity(KREntityDescription entity) {
    entities_.push_back(std::move(entity));
    // A model that was already finished becomes unfinished again, so the next finish() checks the
    // old entities together with the new one.
    finished_ = false;
}

// The pointer points into the entity vector, so a later addEntity() may leave it dangling. The
// first match wins; names are known to be unique only once finish() has passed.
const KREntityDescription* KRStoreModel::entity(const QString& name) const {
    for (const auto& e : entities_) {
        if (e.name() == name) {
            return &e;
        }
    }
    return nullptr;
}

bool KRStoreModel::finish(QString* error) {
    if (finished_) {
        return true;
    }
    // Also catches JSON without a usable version, which fromJson() reads as 0.
    if (version_ < 1) {
        return fail(error, QStringLiteral("model version must be at least 1"));
    }
    QSet<QString> names;
    for (const auto& e : entities_) {
        if (!KREntityDescription::isValidName(e.name()) || names.contains(e.name())) {
            return fail(error, QStringLiteral("bad or repeated entity name \"%1\"").arg(e.name()));
        }
        names.insert(e.name());
        // Attributes and relationships share this set, so one entity can't have an attribute and a
        // relationship both named "category". The set starts empty for each entity, so two
        // entities may use the same member name.
        QSet<QString> members;
        auto checkMember = [&](const QString& member) {
            if (!KREntityDescription::isValidName(member) || members.contains(member)) {
                return fail(error, QStringLiteral("bad or repeated member \"%1\" of \"%2\"")
                                       .arg(member, e.name()));
            }
            members.insert(member);
            return true;
        };
        for (const auto& a : e.attributes()) {
            if (!checkMember(a.name)) {
                return false;
            }
        }
        for (const auto& r : e.relationships()) {
            if (!checkMember(r.name)) {
                return false;
            }
        }
        for (const auto& index : e.indexes()) {
            // The emptiness test is needed because all_of is true for an empty list. Order columns
            // can already exist here if the model was finished once and then extended; an index
            // may not name them.
            const bool known =
                !index.isEmpty() && std::all_of(index.begin(), index.end(), [&](const QString& c) {
                    const auto column = e.columnIndex(c);
                    return column && e.columns()[static_cast<std::size_t>(*column)].kind !=
                                         KREntityDescription::Column::Kind::Order;
                });
            if (!known) {
                return fail(error, QStringLiteral("index (%1) of \"%2\" names no column")
                                       .arg(index.join(QStringLiteral(", ")), e.name()));
            }
        }
    }
    // Every to-many is the inverse of a to-one on its destination; a to-one's inverse, when it
    // names one, is a to-many pointing back.
    for (auto& e : entities_) {
        // Runs after the whole first pass, when entity names are known to be unique, so a
        // relationship may point to an entity declared later or to its own.
        for (std::size_t i = 0; i < e.relationships().size(); ++i) {
            const auto& r = e.relationships()[i];
            const KREntityDescription* destination = entity(r.destination);
            if (!destination) {
                return fail(error, QStringLiteral("relationship \"%1.%2\" names no entity \"%3\"")
                                       .arg(e.name(), r.name, r.destination));
            }
            const auto* inverse = destination->relationship(r.inverse);
            if (r.toMany) {
                // With the to-many Sensor.graphPoints to GraphPoint and inverse "sensor",
                // GraphPoint.sensor must exist, be a to-one, point to Sensor and name
                // "graphPoints" as its own inverse. Code that edits such a list relies on this
                // pair being there.
                if (!inverse || inverse->toMany || inverse->destination != e.name() ||
                    inverse->inverse != r.name) {
                    return fail(error,
                                QStringLiteral("to-many \"%1.%2\" needs a to-one inverse \"%3\"")
                                    .arg(e.name(), r.name, r.inverse));
                }
            } else if (!r.inverse.isEmpty() &&
                       (!inverse || !inverse->toMany || inverse->destination != e.name())) {
                return fail(error, QStringLiteral("to-one \"%1.%2\" has a bad inverse \"%3\"")
                                       .arg(e.name(), r.name, r.inverse));
            }
        }
    }
    // A separate pass, so that a model refused by the checks above gets no order columns from this
    // call. The lookups below need no null test, since the previous pass proved that both the
    // destination and the inverse exist.
    for (auto& e : entities_) {
        for (std::size_t i = 0; i < e.relationships().size(); ++i) {
            const auto& r = e.relationships()[i];
            if (r.toMany || r.inverse.isEmpty()) {
                continue;
            }
            const auto* inverse = entity(r.destination)->relationship(r.inverse);
            // The column goes on the to-one side, because each member stores its own place: an
            // ordered Sensor.graphPoints gives GraphPoint an order column tied to its "sensor"
            // relationship. The second test avoids adding it twice when a model is finished again.
            if (inverse->ordered && !e.orderColumnFor(static_cast<int>(i))) {
                e.addOrderColumn(static_cast<int>(i));
            }
        }
    }
    finished_ = true;
    return true;
}

std::shared_ptr<const KRStoreModel> KRStoreModel::fromJson(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        fail(error, QStringLiteral("model is not a JSON object: %1").arg(parseError.errorString()));
        return nullptr;
    }
    const QJsonObject root = doc.object();
    // toInt(0) gives 0 for a missing version, for text and for a fraction such as 1.5, and
    // finish() then refuses the model.
    auto model = std::make_shared<KRStoreModel>(root.value(QStringLiteral("version")).toInt(0));
    // Missing or mistyped JSON members read as empty arrays, objects or strings and don't fail
    // here. An entity without "relationships" simply has none, while bad names are left for
    // finish() to find.
    for (const QJsonValue& entityValue : root.value(QStringLiteral("entities")).toArray()) {
        const QJsonObject e = entityValue.toObject();
        KREntityDescription entity(e.value(QStringLiteral("name")).toString());
        for (const QJsonValue& attributeValue : e.value(QStringLiteral("attributes")).toArray()) {
            const QJsonObject a = attributeValue.toObject();
            Type type;
            const QString typeName = a.value(QStringLiteral("type")).toString();
            if (!typeFromName(typeName, &type)) {
                fail(error, QStringLiteral("unknown attribute type \"%1\"").arg(typeName));
                return nullptr;
            }
            // Without a "default" key the attribute gets an invalid QVariant as its default.
            entity.addAttribute(a.value(QStringLiteral("name")).toString(), type,
                                a.value(QStringLiteral("default")).toVariant(),
                                a.value(QStringLiteral("indexed")).toBool(false));
        }
        for (const QJsonValue& relValue : e.value(QStringLiteral("relationships")).toArray()) {
            const QJsonObject r = relValue.toObject();
            const QString name = r.value(QStringLiteral("name")).toString();
            const QString destination = r.value(QStringLiteral("destination")).toString();
            const QString inverse = r.value(QStringLiteral("inverse")).toString();
            if (r.value(QStringLiteral("toMany")).toBool(false)) {
                // A to-many without a "deleteRule" uses nullify; a misspelt rule is an error. The
                // rule and "ordered" are read only for a to-many, so on a to-one they have no
                // effect.
                const QString rule =
                    r.value(QStringLiteral("deleteRule")).toString(QStringLiteral("nullify"));
                if (rule != QLatin1String("nullify") && rule != QLatin1String("cascade")) {
                    fail(error, QStringLiteral("unknown delete rule \"%1\"").arg(rule));
                    return nullptr;
                }
                entity.addToMany(
                    name, destination, inverse, r.value(QStringLiteral("ordered")).toBool(false),
                    rule == QLatin1String("cascade") ? KREntityDescription::DeleteRule::Cascade
                                                     : KREntityDescription::DeleteRule::Nullify);
            } else {
                entity.addToOne(name, destination, inverse);
            }
        }
        for (const QJsonValue& indexValue : e.value(QStringLiteral("indexes")).toArray()) {
            QStringList columns;
            for (const QJsonValue& column : indexValue.toArray()) {
                columns << column.toString();
            }
            // Columns keep the order of the JSON list. Their names are checked in finish(), once
            // the entity has all its members.
            entity.addIndex(columns);
        }
        model->addEntity(std::move(entity));
    }
    if (!model->finish(error)) {
        return nullptr;
    }
    // Handed out as pointer to const, so callers can't add entities to a model that was checked.
    return model;
}

std::shared_ptr<const KRStoreModel> KRStoreModel::load(const QString& path, QString* error) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot read the model at \"%1\"").arg(path));
        return nullptr;
    }
    return fromJson(file.readAll(), error);
}
