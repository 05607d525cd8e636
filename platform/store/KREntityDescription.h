#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>
#include <vector>

// One entity of a store model: its typed attributes and its relationships. Every attribute and
// every to-one relationship is a column of the entity's table; a to-many relationship is the
// inverse of a to-one on its destination and has no column of its own. An ordered to-many keeps
// its order in a hidden column of the destination.
class KREntityDescription {
public:
    enum class AttributeType {
        String,
        Integer16,
        Integer32,
        Integer64,
        Double,
        Boolean,
        Date,
        Binary
    };
    enum class DeleteRule { Nullify, Cascade };

    struct Attribute {
        QString name;
        AttributeType type = AttributeType::String;
        QVariant defaultValue;
        bool indexed = false;
    };

    struct Relationship {
        QString name;
        QString destination;
        QString inverse;
        bool toMany = false;
        bool ordered = false;
        DeleteRule deleteRule = DeleteRule::Nullify;
    };

    // A column of the entity's table, in the order values are held.
    struct Column {
        enum class Kind { Attribute, ToOne, Order };
        QString name;
        Kind kind = Kind::Attribute;
        AttributeType type = AttributeType::Integer64;
        int relationship = -1; // index into relationships() for ToOne and Order columns
    };

    explicit KREntityDescription(QString name);

    const QString& name() const { return name_; }

    KREntityDescription& addAttribute(const QString& name, AttributeType type,
                                      QVariant defaultValue = {}, bool indexed = false);
    KREntityDescription& addToOne(const QString& name, const QString& destination,
                                  const QString& inverse);
    KREntityDescription& addToMany(const QString& name, const QString& destination,
                                   const QString& inverse, bool ordered, DeleteRule rule);
    // An index over several columns, in this order.
    KREntityDescription& addIndex(const QStringList& columns);

    const std::vector<Attribute>& attributes() const { return attributes_; }
    const std::vector<Relationship>& relationships() const { return relationships_; }
    const std::vector<Column>& columns() const { return columns_; }
    const std::vector<QStringList>& indexes() const { return indexes_; }

    const Attribute* attribute(const QString& name) const;
    const Relationship* relationship(const QString& name) const;
    std::optional<int> columnIndex(const QString& name) const;
    int relationshipIndex(const QString& name) const;

    // The order column that an ordered to-many of another entity keeps here for the to-one
    // relationship `toOne`; nothing when that relationship's inverse is unordered.
    std::optional<int> orderColumnFor(int toOneRelationship) const;

    // Adds the hidden order columns; called by the model once every entity is known.
    void addOrderColumn(int toOneRelationship);

    static bool isValidName(const QString& name);
    static QVariant coerce(const QVariant& value, AttributeType type);

private:
    void addColumn(Column column);
    static quint32 nameKey(const QString& name);

    QString name_;
    std::vector<Attribute> attributes_;
    std::vector<Relationship> relationships_;
    std::vector<Column> columns_;
    std::vector<quint32> columnKeys_;
    std::vector<QStringList> indexes_;
};
