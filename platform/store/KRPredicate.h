#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KREntityDescription;
class KRStoreModel;

// A condition on the objects of one entity, built in code: comparisons of a key path (an
// attribute, a to-one relationship's object identifier, or "relationship.attribute" through
// to-one relationships) with a value, joined by &&, || and !. The same predicate is evaluated
// by the database (values always bound as parameters) and in memory on unsaved objects, with
// one meaning: a missing value equals only a missing value and is never less or greater.
class KRPredicate {
public:
    enum class Operator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

    static KRPredicate compare(const QString& keyPath, Operator op, const QVariant& value);
    static KRPredicate equal(const QString& keyPath, const QVariant& value) {
        return compare(keyPath, Operator::Equal, value);
    }
    static KRPredicate notEqual(const QString& keyPath, const QVariant& value) {
        return compare(keyPath, Operator::NotEqual, value);
    }

    friend KRPredicate operator&&(const KRPredicate& a, const KRPredicate& b);
    friend KRPredicate operator||(const KRPredicate& a, const KRPredicate& b);
    friend KRPredicate operator!(const KRPredicate& a);

    // In-memory evaluation; `valueAt` returns the value at a key path (split at dots).
    bool evaluate(const std::function<QVariant(const QStringList& keyPath)>& valueAt) const;

    // The SQL condition on the entity's table (aliased "t"), with its parameters appended in
    // order. False with an error when a key path does not name a column.
    bool toSql(const KRStoreModel& model, const KREntityDescription& entity, QString* sql,
               QVariantList* parameters, QString* error) const;

    // SQL expression for a key path from the table aliased "t", and the type of its last column.
    static bool keyPathSql(const KRStoreModel& model, const KREntityDescription& entity,
                           const QStringList& keyPath, QString* sql, int* columnType,
                           QString* error);

    // Orders two stored values: numbers by value, strings, dates, data; nothing when they
    // cannot be compared (one is missing or the kinds differ).
    static std::optional<int> compareValues(const QVariant& a, const QVariant& b);

    // The form a value takes as an SQL parameter (dates as seconds since 1970, booleans as 0/1).
    static QVariant sqlValue(const QVariant& value);

private:
    struct Node;
    explicit KRPredicate(std::shared_ptr<const Node> node);
    std::shared_ptr<const Node> node_;
};
