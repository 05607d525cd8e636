/*
 * Builds conditions as trees of shared, constant nodes and gives each tree two readings. evaluate
 * walks it against values that a callback supplies, and toSql turns it into SQL text with bound
 * parameters, using keyPathSql to resolve dotted paths through the model. Both readings must give
 * the same answer for the same data. compareValues sets the rules in memory, and comparableWith,
 * sqlOperator and sqlValue shape the SQL to follow them, above all for missing values and for
 * kinds that do not compare.
 */
#include "platform/store/KRPredicate.h"

#include "platform/store/KRStoreModel.h"

#include <QtCore/QDateTime>

#include <cmath>

// The kind decides which fields count: keyPath, op and value for Compare, children for the rest,
// two for And and Or and one for Not. Nodes are not changed once a predicate holds them, so
// several predicates can share one subtree.
struct KRPredicate::Node {
    enum class Kind { Compare, And, Or, Not };
    Kind kind = Kind::Compare;
    QStringList keyPath;
    Operator op = Operator::Equal;
    QVariant value;
    std::vector<std::shared_ptr<const Node>> children;
};

namespace {

// Booleans count as numbers, so true equals 1 in a comparison.
bool isNumber(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Tells apart the numbers that compareValues may compare as 64-bit integers from those that need
// floating point.
bool isInteger(const QVariant& v) {
    return isNumber(v) && v.metaType().id() != QMetaType::Double &&
           v.metaType().id() != QMetaType::Float;
}

// Needs only operator<, and gives 0 when neither value is less than the other.
template <typename T> int order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// IS and IS NOT give 0 or 1 even when the column is NULL, where = and <> would give NULL. The
// ordering operators have no such form, so toSql guards them itself.
const char* sqlOperator(KRPredicate::Operator op) {
    switch (op) {
    case KRPredicate::Operator::Equal:
        return "IS";
    case KRPredicate::Operator::NotEqual:
        return "IS NOT";
    case KRPredicate::Operator::Less:
        return "<";
    case KRPredicate::Operator::LessOrEqual:
        return "<=";
    case KRPredicate::Operator::Greater:
        return ">";
    case KRPredicate::Operator::GreaterOrEqual:
        return ">=";
    }
    return "=";
}

// The quotes let a column named like an SQL keyword, such as order, be read as a name. The name
// goes in as it is, so it must hold no double quote itself.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The type is tested first, so a text is never converted to a number here.
bool isNaN(const QVariant& v) {
    const int type = v.metaType().id();
    return (type == QMetaType::Double || type == QMetaType::Float) && std::isnan(v.toDouble());
}

// Whether a value compares in memory with what a column of the type holds (the column's own
// value type: numbers, texts, dates or data).
bool comparableWith(const QVariant& value, KREntityDescription::AttributeType type) {
    using Type = KREntityDescription::AttributeType;
    // compareValues finds no order for such a value, so toSql must give a constant here and not
    // bind it.
    if (isNaN(value)) {
        return false;
    }
    const int id = value.metaType().id();
    switch (type) {
    case Type::String:
        return id == QMetaType::QString;
    case Type::Binary:
        return id == QMetaType::QByteArray;
    default:
        // Numbers and dates compare with each other: a date as seconds since 1970.
        return isNumber(value) || id == QMetaType::QDateTime;
    }
}

} // namespace

KRPredicate::KRPredicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

// The path is only split here, so "owner.name" becomes two steps. Whether the steps name columns
// shows when toSql resolves them against an entity.
KRPredicate KRPredicate::compare(const QString& keyPath, Operator op, const QVariant& value) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Compare;
    node->keyPath = keyPath.split(QLatin1Char('.'));
    node->op = op;
    node->value = value;
    return KRPredicate(std::move(node));
}

// The new node points at the nodes of both operands, which stay usable on their own. As an
// overloaded operator it does not short-circuit: both operands are built before it runs.
KRPredicate operator&&(const KRPredicate& a, const KRPredicate& b) {
    auto node = std::make_shared<KRPredicate::Node>();
    node->kind = KRPredicate::Node::Kind::And;
    node->children = {a.node_, b.node_};
    return KRPredicate(std::move(node));
}

KRPredicate operator||(const KRPredicate& a, const KRPredicate& b) {
    auto node = std::make_shared<KRPredicate::Node>();
    node->kind = KRPredicate::Node::Kind::Or;
    node->children = {a.node_, b.node_};
    return KRPredicate(std::move(node));
}

KRPredicate operator!(const KRPredicate& a) {
    auto node = std::make_shared<KRPredicate::Node>();
    node->kind = KRPredicate::Node::Kind::Not;
    node->children = {a.node_};
    return KRPredicate(std::move(node));
}

// Gives -1, 0 or 1, or nothing when the two have no order. Dates are handled before numbers,
// because a date may meet a number but a text may meet only a text, and data only data.
std::optional<int> KRPredicate::compareValues(const QVariant& a, const QVariant& b) {
    // Not a number is unordered; the store keeps it as a missing value.
    if (a.isNull() || b.isNull() || isNaN(a) || isNaN(b)) {
        return std::nullopt;
    }
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    if (ta == QMetaType::QDateTime || tb == QMetaType::QDateTime) {
        auto msecs = [](const QVariant& v) -> std::optional<double> {
            if (v.metaType().id() == QMetaType::QDateTime) {
                return static_cast<double>(v.toDateTime().toMSecsSinceEpoch());
            }
            if (isNumber(v)) {
                // A plain number stands for seconds, so 5 equals a date 5000 milliseconds after
                // the start of 1970.
                return v.toDouble() * 1000.0;
            }
            return std::nullopt;
        };
        const auto ma = msecs(a);
        const auto mb = msecs(b);
        if (!ma || !mb) {
            return std::nullopt;
        }
        return order(*ma, *mb);
    }
    if (isNumber(a) && isNumber(b)) {
        // Integers are not compared as doubles, which cannot tell 9007199254740993 from
        // 9007199254740992.
        if (isInteger(a) && isInteger(b)) {
            return order(a.toLongLong(), b.toLongLong());
        }
        return order(a.toDouble(), b.toDouble());
    }
    if (ta == QMetaType::QString && tb == QMetaType::QString) {
        // The comparison is case-sensitive and may return any positive or negative number, so it
        // is cut down to its sign.
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) {
        return order(a.toByteArray(), b.toByteArray());
    }
    return std::nullopt;
}

QVariant KRPredicate::sqlValue(const QVariant& value) {
    if (value.isNull()) {
        return {};
    }
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        // The fraction keeps the milliseconds: 1500 becomes 1.5.
        return static_cast<double>(value.toDateTime().toMSecsSinceEpoch()) / 1000.0;
    case QMetaType::Bool:
        return QVariant::fromValue<qlonglong>(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

// The walk stops as soon as And or Or is decided, so valueAt may not be called for every
// comparison in the tree.
bool KRPredicate::evaluate(const std::function<QVariant(const QStringList&)>& valueAt) const {
    std::function<bool(const Node&)> eval = [&](const Node& node) -> bool {
        switch (node.kind) {
        case Node::Kind::And:
            return eval(*node.children[0]) && eval(*node.children[1]);
        case Node::Kind::Or:
            return eval(*node.children[0]) || eval(*node.children[1]);
        case Node::Kind::Not:
            return !eval(*node.children[0]);
        case Node::Kind::Compare:
            break;
        }
        const QVariant actual = valueAt(node.keyPath);
        // compareValues gives nothing when a value is missing, so the case where both are missing
        // has to be recognised separately for Equal and NotEqual.
        const bool bothMissing = actual.isNull() && node.value.isNull();
        const auto c = compareValues(actual, node.value);
        switch (node.op) {
        case Operator::Equal:
            return bothMissing || (c && *c == 0);
        case Operator::NotEqual:
            // The exact opposite of Equal, so a missing value, or a text compared with a number,
            // is not equal and matches.
            return !(bothMissing || (c && *c == 0));
        // The four ordering tests need a result from compareValues, so a missing value fails them
        // all. Negating such a test therefore matches: !(a < 5) is true for an object without a.
        case Operator::Less:
            return c && *c < 0;
        case Operator::LessOrEqual:
            return c && *c <= 0;
        case Operator::Greater:
            return c && *c > 0;
        case Operator::GreaterOrEqual:
            return c && *c >= 0;
        }
        return false;
    };
    return eval(*node_);
}

// Builds the expression from the inside out, each further step wrapping the one before. For
// "owner.name" the first step gives t."owner", and the second gives (SELECT "name" FROM the
// destination table WHERE "_pk" = t."owner"). A missing relationship makes the subquery NULL, just
// as it gives an empty value in memory. On failure the output text is left untouched.
bool KRPredicate::keyPathSql(const KRStoreModel& model, const KREntityDescription& entity,
                             const QStringList& keyPath, QString* sql, int* columnType,
                             QString* error) {
    const KREntityDescription* current = &entity;
    QString expression;
    for (int i = 0; i < keyPath.size(); ++i) {
        const auto column = current->columnIndex(keyPath[i]);
        if (!column) {
            if (error) {
                *error = QStringLiteral("\"%1\" is no column of \"%2\"")
                             .arg(keyPath.join(QLatin1Char('.')), current->name());
            }
            return false;
        }
        const auto& c = current->columns()[static_cast<std::size_t>(*column)];
        if (i == 0) {
            expression = QStringLiteral("t.") + quoted(c.name);
        } else {
            expression = QStringLiteral("(SELECT %1 FROM %2 WHERE \"_pk\" = %3)")
                             .arg(quoted(c.name), quoted(current->name()), expression);
        }
        // Only a to-one column holds an identifier that the next step can look up, so every step
        // but the last must be one.
        if (i + 1 < keyPath.size()) {
            if (c.kind != KREntityDescription::Column::Kind::ToOne) {
                if (error) {
                    *error = QStringLiteral("\"%1\" goes through no to-one relationship")
                                 .arg(keyPath.join(QLatin1Char('.')));
                }
                return false;
            }
            current = model.entity(
                current->relationships()[static_cast<std::size_t>(c.relationship)].destination);
        } else if (columnType) {
            *columnType = static_cast<int>(c.type);
        }
    }
    *sql = expression;
    return true;
}

// Parameters are appended in the order of their question marks, left first. For a > 5 && b ==
// missing the text is ((t."a" IS NOT NULL AND (t."a" > ?)) AND t."b" IS NULL), with 5 as its one
// parameter. On failure the list may already hold values from earlier comparisons.
bool KRPredicate::toSql(const KRStoreModel& model, const KREntityDescription& entity, QString* sql,
                        QVariantList* parameters, QString* error) const {
    std::function<bool(const Node&, QString*)> build = [&](const Node& node, QString* out) {
        if (node.kind != Node::Kind::Compare) {
            QString first;
            if (!build(*node.children[0], &first)) {
                return false;
            }
            if (node.kind == Node::Kind::Not) {
                *out = QStringLiteral("(NOT %1)").arg(first);
                return true;
            }
            QString second;
            if (!build(*node.children[1], &second)) {
                return false;
            }
            *out = QStringLiteral("(%1 %2 %3)")
                       .arg(first,
                            node.kind == Node::Kind::And ? QStringLiteral("AND")
                                                         : QStringLiteral("OR"),
                            second);
            return true;
        }
        QString expression;
        int type = 0;
        // Resolved before the value is looked at, so a wrong key path is an error even where the
        // comparison would become a constant.
        if (!keyPathSql(model, entity, node.keyPath, &expression, &type, error)) {
            return false;
        }
        const QVariant& value = node.value;
        // Nothing is bound for a missing value. Equal and NotEqual become NULL tests, and an
        // ordering test is 0, as nothing is less or greater than a missing value.
        if (value.isNull()) {
            if (node.op == Operator::Equal) {
                *out = expression + QStringLiteral(" IS NULL");
            } else if (node.op == Operator::NotEqual) {
                *out = expression + QStringLiteral(" IS NOT NULL");
            } else {
                *out = QStringLiteral("0");
            }
            return true;
        }
        // A value no stored value of the column compares with (a number for a text column,
        // a text for a number column) matches as it does in memory: equal to nothing.
        if (!comparableWith(value, static_cast<KREntityDescription::AttributeType>(type))) {
            *out = node.op == Operator::NotEqual ? QStringLiteral("1") : QStringLiteral("0");
            return true;
        }
        // The value is bound as given, never cut to the column's type, so 65536 matches no
        // 16-bit column and 1.5 no integer. Every comparison yields 0 or 1, never NULL, so NOT
        // keeps the in-memory meaning.
        *out = QStringLiteral("(%1 %2 ?)").arg(expression, QLatin1String(sqlOperator(node.op)));
        // For a NULL column, NULL < 5 is NULL, but 0 AND NULL is 0, so an outer NOT gives 1 as
        // evaluate does. The expression now stands twice in the text, but the question mark only
        // once.
        if (node.op != Operator::Equal && node.op != Operator::NotEqual) {
            *out = QStringLiteral("(%1 IS NOT NULL AND %2)").arg(expression, *out);
        }
        parameters->append(sqlValue(value));
        return true;
    };
    return build(*node_, sql);
}
