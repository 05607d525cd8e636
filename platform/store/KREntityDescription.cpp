/*
 * Builds the description of one stored entity, its attributes, relationships, indexes and table
 * columns, and converts values to an attribute's type. The add methods append and return the
 * entity, so calls can be chained. Attributes and to-one relationships get a column at once, a
 * to-many gets none, and an order column is added separately for a to-one. Columns refer to
 * relationships by position, so the order of the add calls fixes the indexes.
 */
#include "platform/store/KREntityDescription.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

KREntityDescription::KREntityDescription(QString name) : name_(std::move(name)) {}

KREntityDescription& KREntityDescription::addAttribute(const QString& name, AttributeType type,
                                                       QVariant defaultValue, bool indexed) {
    // The default is converted here, so it has the same form as a value passed through coerce.
    attributes_.push_back({name, type, coerce(defaultValue, type), indexed});
    addColumn({name, Column::Kind::Attribute, type, -1});
    return *this;
}

KREntityDescription& KREntityDescription::addToOne(const QString& name, const QString& destination,
                                                   const QString& inverse) {
    relationships_.push_back({name, destination, inverse, false, false, DeleteRule::Nullify});
    // The column stores the relationship's index, so the relationship must be appended first: the
    // first one added gets 0. Attribute columns carry -1 instead.
    addColumn({name, Column::Kind::ToOne, AttributeType::Integer64,
               static_cast<int>(relationships_.size()) - 1});
    return *this;
}

KREntityDescription& KREntityDescription::addToMany(const QString& name, const QString& destination,
                                                    const QString& inverse, bool ordered,
                                                    DeleteRule rule) {
    relationships_.push_back({name, destination, inverse, true, ordered, rule});
    return *this;
}

KREntityDescription& KREntityDescription::addIndex(const QStringList& columns) {
    indexes_.push_back(columns);
    return *this;
}

const KREntityDescription::Attribute* KREntityDescription::attribute(const QString& name) const {
    for (const auto& a : attributes_) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

const KREntityDescription::Relationship*
KREntityDescription::relationship(const QString& name) const {
    const int index = relationshipIndex(name);
    return index < 0 ? nullptr : &relationships_[static_cast<std::size_t>(index)];
}

int KREntityDescription::relationshipIndex(const QString& name) const {
    const quint32 key = nameKey(name);
    for (std::size_t i = 0; i < relationships_.size(); ++i) {
        if (nameKey(relationships_[i].name) == key && relationships_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

quint32 KREntityDescription::nameKey(const QString& name) {
    if (name.isEmpty()) {
        return 0;
    }
    // "id" gives 2 << 20, 105 << 10 and 100 combined, which is 2204772. Different names can share
    // a key, as "name" and "note" do, so a match must always be confirmed by comparing the names.
    return (static_cast<quint32>(name.size()) << 20) ^
           (static_cast<quint32>(name.front().unicode()) << 10) ^ name.back().unicode();
}

std::optional<int> KREntityDescription::columnIndex(const QString& name) const {
    // Entities have a few columns: comparing a small key of each name (its length and end
    // letters) first is cheaper than hashing the name on every property access.
    const quint32 key = nameKey(name);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columnKeys_[i] == key && columns_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

std::optional<int> KREntityDescription::orderColumnFor(int toOneRelationship) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].kind == Column::Kind::Order &&
            columns_[i].relationship == toOneRelationship) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

void KREntityDescription::addOrderColumn(int toOneRelationship) {
    // The index is not checked, so it must come from an existing relationship. A relationship
    // "parent" gives the column "_order_parent", a name isValidName refuses.
    const auto& rel = relationships_[static_cast<std::size_t>(toOneRelationship)];
    addColumn({QStringLiteral("_order_") + rel.name, Column::Kind::Order, AttributeType::Integer64,
               toOneRelationship});
}

void KREntityDescription::addColumn(Column column) {
    // The key is taken before the column is moved from, while its name is still intact. Both lists
    // grow together here, because columnIndex reads them by the same position.
    columnKeys_.push_back(nameKey(column.name));
    columns_.push_back(std::move(column));
}

bool KREntityDescription::isValidName(const QString& name) {
    // Names become quoted SQL identifiers; a leading underscore is kept for the store's own
    // columns.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    return pattern.match(name).hasMatch();
}

// Null and invalid values become an invalid QVariant for every type, so a missing number stays
// missing instead of turning into 0.
QVariant KREntityDescription::coerce(const QVariant& value, AttributeType type) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (type) {
    case AttributeType::String:
        return value.toString();
    case AttributeType::Integer16:
        // Integers of all widths are held as qlonglong after being cut to their own width, so
        // 40000 as Integer16 becomes -25536.
        return QVariant::fromValue<qlonglong>(static_cast<qint16>(value.toLongLong()));
    case AttributeType::Integer32:
        return QVariant::fromValue<qlonglong>(static_cast<qint32>(value.toLongLong()));
    case AttributeType::Integer64:
        return QVariant::fromValue<qlonglong>(value.toLongLong());
    case AttributeType::Double:
        return value.toDouble();
    case AttributeType::Boolean:
        return value.toBool();
    case AttributeType::Date: {
        if (value.metaType().id() == QMetaType::QDateTime) {
            return value.toDateTime().toUTC();
        }
        // Anything but a QDateTime is read as seconds since 1970 in UTC, with fractions kept to
        // the millisecond: 1.5 becomes 1500 ms.
        const double seconds = value.toDouble();
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0), Qt::UTC);
    }
    case AttributeType::Binary:
        return value.toByteArray();
    }
    return {};
}
