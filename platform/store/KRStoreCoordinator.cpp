#include "platform/store/KRStoreCoordinator.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Type = KREntityDescription::AttributeType;
using Kind = KREntityDescription::Column::Kind;

constexpr int kBusyTimeoutMs = 5000;
constexpr int kBeginAttempts = 12;
constexpr int kOpenAttempts = 200;
constexpr std::chrono::milliseconds kOpenRetryPause{10};
constexpr qint64 kIDBlock = 64;
constexpr std::size_t kIDsPerQuery = 500;

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

const char* sqlType(const KREntityDescription::Column& c) {
    if (c.kind != Kind::Attribute) {
        return "INTEGER";
    }
    switch (c.type) {
    case Type::String:
        return "TEXT";
    case Type::Double:
    case Type::Date:
        return "REAL";
    case Type::Binary:
        return "BLOB";
    default:
        return "INTEGER";
    }
}

bool bind(sqlite3_stmt* statement, int index, const QVariant& raw) {
    const QVariant value = KRPredicate::sqlValue(raw);
    if (value.isNull()) {
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, utf8.constData(),
                                   static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8) == SQLITE_OK;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(statement, index, bytes.constData(),
                                   static_cast<sqlite3_uint64>(bytes.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    }
}

QVariant readColumn(sqlite3_stmt* statement, int index, const KREntityDescription::Column& c) {
    if (sqlite3_column_type(statement, index) == SQLITE_NULL) {
        return {};
    }
    if (c.kind != Kind::Attribute) {
        return QVariant::fromValue<qlonglong>(sqlite3_column_int64(statement, index));
    }
    switch (c.type) {
    case Type::String:
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, index)),
            sqlite3_column_bytes(statement, index));
    case Type::Double:
        return sqlite3_column_double(statement, index);
    case Type::Boolean:
        return sqlite3_column_int64(statement, index) != 0;
    case Type::Date:
        return QDateTime::fromMSecsSinceEpoch(
            static_cast<qint64>(sqlite3_column_double(statement, index) * 1000.0), Qt::UTC);
    case Type::Binary: {
        const int size = sqlite3_column_bytes(statement, index);
        const void* data = sqlite3_column_blob(statement, index);
        return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray("");
    }
    default:
        return QVariant::fromValue<qlonglong>(sqlite3_column_int64(statement, index));
    }
}

// Resets a cached statement when it goes out of scope, so it never holds a read transaction.
struct StatementReset {
    sqlite3_stmt* statement;
    ~StatementReset() {
        if (statement) {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    }
};

void bindAll(sqlite3_stmt* statement, const QVariantList& parameters) {
    for (int i = 0; i < parameters.size(); ++i) {
        bind(statement, i + 1, parameters[i]);
    }
}

// Appends the rows of a statement that selects "_pk" and then every column of the entity.
int readRows(sqlite3_stmt* statement, const KREntityDescription& entity,
             std::vector<KRStoreCoordinator::Row>* rows) {
    const auto& columns = entity.columns();
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        KRStoreCoordinator::Row row;
        row.id = sqlite3_column_int64(statement, 0);
        row.values.reserve(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            row.values.push_back(readColumn(statement, static_cast<int>(c) + 1, columns[c]));
        }
        rows->push_back(std::move(row));
    }
    return rc;
}

bool setError(QString* error, const QString& message) {
    if (error) {
        *error = message;
    }
    return false;
}

} // namespace

KRStoreCoordinator::KRStoreCoordinator(std::shared_ptr<const KRStoreModel> model)
    : model_(std::move(model)) {}

KRStoreCoordinator::~KRStoreCoordinator() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

bool KRStoreCoordinator::hasStore() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

QString KRStoreCoordinator::storePath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

bool KRStoreCoordinator::addStore(const QString& path, QString* error) {
    std::lock_guard lock(mutex_);
    if (db_) {
        return setError(error, QStringLiteral("the coordinator already has a store"));
    }
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char(':'))) {
        return setError(error, QStringLiteral("no store location (\"%1\")").arg(path));
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return setError(error, QStringLiteral("cannot create the folder of \"%1\"").arg(path));
    }
    if (!openLocked(path, error) || !migrateLocked(error)) {
        closeLocked();
        return false;
    }
    path_ = path;
    return true;
}

void KRStoreCoordinator::removeStore() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

bool KRStoreCoordinator::openLocked(const QString& path, QString* error) {
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, QStringLiteral("cannot open \"%1\": %2")
                            .arg(path, db_ ? lastError() : QString::fromUtf8(sqlite3_errstr(rc))));
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_stmt* statement = prepareLocked(QStringLiteral("PRAGMA journal_mode=WAL"), error);
    if (!statement) {
        return false;
    }
    StatementReset reset{statement};
    // Processes opening a new store at the same moment can each hold a read lock while asking
    // for the write lock that switching the journal needs: SQLite answers that deadlock with
    // SQLITE_BUSY at once, without its busy handler, so the switch is tried again after a pause.
    int step = sqlite3_step(statement);
    const auto busy = [](int code) {
        return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
    };
    for (int attempt = 1; busy(step) && attempt < kOpenAttempts; ++attempt) {
        sqlite3_reset(statement);
        std::this_thread::sleep_for(kOpenRetryPause);
        step = sqlite3_step(statement);
    }
    if (step != SQLITE_ROW ||
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                .compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        return setError(error,
                        QStringLiteral("cannot use WAL for \"%1\": %2").arg(path, lastError()));
    }
    // In WAL mode NORMAL keeps every committed transaction across a crash of the process.
    return execLocked(QStringLiteral("PRAGMA synchronous=NORMAL"), error);
}

bool KRStoreCoordinator::migrateLocked(QString* error) {
    if (!beginImmediateLocked(error)) {
        return false;
    }
    auto failed = [&] {
        rollbackLocked();
        return false;
    };
    sqlite3_stmt* versionStatement = prepareLocked(QStringLiteral("PRAGMA user_version"), error);
    if (!versionStatement) {
        return failed();
    }
    int storedVersion = 0;
    {
        StatementReset reset{versionStatement};
        if (sqlite3_step(versionStatement) != SQLITE_ROW) {
            setError(error, lastError());
            return failed();
        }
        storedVersion = sqlite3_column_int(versionStatement, 0);
    }
    // A store of a newer model is used as it is: migrations only ever add, so its tables hold
    // every column of this model.
    if (storedVersion < model_->version()) {
        for (const auto& entity : model_->entities()) {
            QStringList columns{QStringLiteral("\"_pk\" INTEGER PRIMARY KEY")};
            for (const auto& c : entity.columns()) {
                columns << quoted(c.name) + QLatin1Char(' ') + QLatin1String(sqlType(c));
            }
            if (!execLocked(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                                .arg(quoted(entity.name()), columns.join(QStringLiteral(", "))),
                            error)) {
                return failed();
            }
            QStringList existing;
            sqlite3_stmt* info =
                prepareLocked(QStringLiteral("SELECT name FROM pragma_table_info(?)"), error);
            if (!info) {
                return failed();
            }
            {
                StatementReset reset{info};
                bind(info, 1, entity.name());
                while (sqlite3_step(info) == SQLITE_ROW) {
                    existing << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(info, 0)));
                }
            }
            for (const auto& c : entity.columns()) {
                if (!existing.contains(c.name) &&
                    !execLocked(
                        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(quoted(entity.name()), quoted(c.name), QLatin1String(sqlType(c))),
                        error)) {
                    return failed();
                }
            }
            for (const auto& a : entity.attributes()) {
                if (a.indexed &&
                    !execLocked(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                    .arg(quoted(entity.name() + QLatin1Char('_') + a.name),
                                         quoted(entity.name()), quoted(a.name)),
                                error)) {
                    return failed();
                }
            }
            for (std::size_t i = 0; i < entity.relationships().size(); ++i) {
                const auto& r = entity.relationships()[i];
                if (r.toMany) {
                    continue;
                }
                QString indexed = quoted(r.name);
                if (const auto order = entity.orderColumnFor(static_cast<int>(i))) {
                    indexed += QStringLiteral(", ") +
                               quoted(entity.columns()[static_cast<std::size_t>(*order)].name);
                }
                if (!execLocked(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                    .arg(quoted(entity.name() + QLatin1Char('_') + r.name),
                                         quoted(entity.name()), indexed),
                                error)) {
                    return failed();
                }
            }
        }
        if (!execLocked(QStringLiteral("CREATE TABLE IF NOT EXISTS \"_KRSequence\" "
                                       "(\"id\" INTEGER PRIMARY KEY, \"next\" INTEGER NOT NULL)"),
                        error) ||
            !execLocked(QStringLiteral("INSERT OR IGNORE INTO \"_KRSequence\" VALUES (1, 1)"),
                        error) ||
            !execLocked(QStringLiteral("PRAGMA user_version = %1").arg(model_->version()), error)) {
            return failed();
        }
    }
    if (!execLocked(QStringLiteral("COMMIT"), error)) {
        return failed();
    }
    return true;
}

void KRStoreCoordinator::closeLocked() {
    for (sqlite3_stmt* statement : std::as_const(statements_)) {
        sqlite3_finalize(statement);
    }
    statements_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    path_.clear();
    reservedEnd_ = 0;
}

QString KRStoreCoordinator::lastError() const {
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("no store");
}

sqlite3_stmt* KRStoreCoordinator::prepareLocked(const QString& sql, QString* error) {
    if (!db_) {
        setError(error, QStringLiteral("no store"));
        return nullptr;
    }
    if (sqlite3_stmt* cached = statements_.value(sql)) {
        return cached;
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        setError(error, lastError());
        return nullptr;
    }
    statements_.insert(sql, statement);
    return statement;
}

bool KRStoreCoordinator::stepAllLocked(sqlite3_stmt* statement, QString* error) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        return setError(error, lastError());
    }
    return true;
}

bool KRStoreCoordinator::execLocked(const QString& sql, QString* error) {
    sqlite3_stmt* statement = prepareLocked(sql, error);
    if (!statement) {
        return false;
    }
    StatementReset reset{statement};
    return stepAllLocked(statement, error);
}

bool KRStoreCoordinator::beginImmediateLocked(QString* error) {
    // The busy timeout waits for another writer; a writer that holds on longer gets more
    // attempts, so a save is never given up to a busy store.
    for (int attempt = 0; attempt < kBeginAttempts; ++attempt) {
        QString message;
        if (execLocked(QStringLiteral("BEGIN IMMEDIATE"), &message)) {
            return true;
        }
        const int code = sqlite3_errcode(db_);
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED) {
            return setError(error, message);
        }
    }
    return setError(error, QStringLiteral("the store stayed busy: %1").arg(lastError()));
}

void KRStoreCoordinator::rollbackLocked() {
    if (db_ && !sqlite3_get_autocommit(db_)) {
        execLocked(QStringLiteral("ROLLBACK"), nullptr);
    }
}

bool KRStoreCoordinator::appendWhere(const KREntityDescription& entity,
                                     const std::optional<KRPredicate>& predicate, QString* sql,
                                     QVariantList* parameters, QString* error) const {
    if (!predicate) {
        return true;
    }
    QString where;
    if (!predicate->toSql(*model_, entity, &where, parameters, error)) {
        return false;
    }
    *sql += QStringLiteral(" WHERE ") + where;
    return true;
}

QString KRStoreCoordinator::selectSql(const KREntityDescription& entity) const {
    QStringList columns{QStringLiteral("t.\"_pk\"")};
    for (const auto& c : entity.columns()) {
        columns << QStringLiteral("t.") + quoted(c.name);
    }
    return QStringLiteral("SELECT %1 FROM %2 AS t")
        .arg(columns.join(QStringLiteral(", ")), quoted(entity.name()));
}

std::optional<std::vector<KRStoreCoordinator::Row>> KRStoreCoordinator::fetchRows(
    const KREntityDescription& entity, const std::optional<KRPredicate>& predicate,
    const std::vector<KRSortDescriptor>& sort, int limit, QString* error) {
    std::lock_guard lock(mutex_);
    if (!db_) {
        return std::vector<Row>{};
    }
    QString sql = selectSql(entity);
    QVariantList parameters;
    if (!appendWhere(entity, predicate, &sql, &parameters, error)) {
        return std::nullopt;
    }
    QStringList order;
    for (const auto& s : sort) {
        QString expression;
        if (!KRPredicate::keyPathSql(*model_, entity, s.keyPath.split(QLatin1Char('.')),
                                     &expression, nullptr, error)) {
            return std::nullopt;
        }
        order << expression + (s.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    order << QStringLiteral("t.\"_pk\" ASC");
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        parameters << QVariant::fromValue<qlonglong>(limit);
    }
    sqlite3_stmt* statement = prepareLocked(sql, error);
    if (!statement) {
        return std::nullopt;
    }
    StatementReset reset{statement};
    bindAll(statement, parameters);
    std::vector<Row> rows;
    if (readRows(statement, entity, &rows) != SQLITE_DONE) {
        setError(error, lastError());
        return std::nullopt;
    }
    return rows;
}

std::optional<qint64> KRStoreCoordinator::countRows(const KREntityDescription& entity,
                                                    const std::optional<KRPredicate>& predicate,
                                                    QString* error) {
    std::lock_guard lock(mutex_);
    if (!db_) {
        return 0;
    }
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 AS t").arg(quoted(entity.name()));
    QVariantList parameters;
    if (!appendWhere(entity, predicate, &sql, &parameters, error)) {
        return std::nullopt;
    }
    sqlite3_stmt* statement = prepareLocked(sql, error);
    if (!statement) {
        return std::nullopt;
    }
    StatementReset reset{statement};
    bindAll(statement, parameters);
    if (sqlite3_step(statement) != SQLITE_ROW) {
        setError(error, lastError());
        return std::nullopt;
    }
    return sqlite3_column_int64(statement, 0);
}

std::optional<std::vector<KRStoreCoordinator::Row>>
KRStoreCoordinator::rowsWithIDs(const KREntityDescription& entity, const std::vector<qint64>& ids,
                                QString* error) {
    std::lock_guard lock(mutex_);
    std::vector<Row> rows;
    if (!db_) {
        return rows;
    }
    for (std::size_t start = 0; start < ids.size(); start += kIDsPerQuery) {
        const std::size_t count = std::min(kIDsPerQuery, ids.size() - start);
        QStringList marks;
        for (std::size_t i = 0; i < count; ++i) {
            marks << QStringLiteral("?");
        }
        sqlite3_stmt* statement = prepareLocked(
            selectSql(entity) +
                QStringLiteral(" WHERE t.\"_pk\" IN (%1)").arg(marks.join(QLatin1Char(','))),
            error);
        if (!statement) {
            return std::nullopt;
        }
        StatementReset reset{statement};
        for (std::size_t i = 0; i < count; ++i) {
            sqlite3_bind_int64(statement, static_cast<int>(i) + 1, ids[start + i]);
        }
        if (readRows(statement, entity, &rows) != SQLITE_DONE) {
            setError(error, lastError());
            return std::nullopt;
        }
    }
    return rows;
}

std::optional<qint64> KRStoreCoordinator::newObjectID(QString* error) {
    std::lock_guard lock(mutex_);
    if (!db_) {
        // Objects of a context without a store can never be saved; they only need to differ.
        return nextID_++;
    }
    if (nextID_ >= reservedEnd_) {
        if (!beginImmediateLocked(error)) {
            return std::nullopt;
        }
        sqlite3_stmt* select = prepareLocked(
            QStringLiteral("SELECT \"next\" FROM \"_KRSequence\" WHERE \"id\" = 1"), error);
        qint64 next = 0;
        bool ok = false;
        if (select) {
            StatementReset reset{select};
            if (sqlite3_step(select) == SQLITE_ROW) {
                next = sqlite3_column_int64(select, 0);
                ok = true;
            }
        }
        sqlite3_stmt* update =
            ok ? prepareLocked(QStringLiteral("UPDATE \"_KRSequence\" SET \"next\" = ? "
                                              "WHERE \"id\" = 1"),
                               error)
               : nullptr;
        if (update) {
            StatementReset reset{update};
            sqlite3_bind_int64(update, 1, next + kIDBlock);
            ok = stepAllLocked(update, error);
        }
        if (!ok || !execLocked(QStringLiteral("COMMIT"), error)) {
            if (!ok) {
                setError(error, lastError());
            }
            rollbackLocked();
            return std::nullopt;
        }
        nextID_ = next;
        reservedEnd_ = next + kIDBlock;
    }
    return nextID_++;
}

bool KRStoreCoordinator::commit(const std::vector<Write>& writes, std::vector<Append>& appends,
                                std::vector<qint64>* missing, QString* error) {
    std::lock_guard lock(mutex_);
    if (!db_) {
        return setError(error, QStringLiteral("no store"));
    }
    if (!beginImmediateLocked(error)) {
        return false;
    }
    auto failed = [&] {
        rollbackLocked();
        return false;
    };
    std::vector<qint64> gone;
    for (const auto& write : writes) {
        const auto& columns = write.entity->columns();
        const QString table = quoted(write.entity->name());
        QString sql;
        switch (write.kind) {
        case Write::Kind::Insert: {
            QStringList names{QStringLiteral("\"_pk\"")};
            QStringList marks{QStringLiteral("?")};
            for (const auto& [column, value] : write.columns) {
                names << quoted(columns[static_cast<std::size_t>(column)].name);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            break;
        }
        case Write::Kind::Update: {
            if (write.columns.empty()) {
                continue;
            }
            QStringList sets;
            for (const auto& [column, value] : write.columns) {
                sets << quoted(columns[static_cast<std::size_t>(column)].name) +
                            QStringLiteral(" = ?");
            }
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"_pk\" = ?")
                      .arg(table, sets.join(QLatin1Char(',')));
            break;
        }
        case Write::Kind::Delete:
            sql = QStringLiteral("DELETE FROM %1 WHERE \"_pk\" = ?").arg(table);
            break;
        }
        sqlite3_stmt* statement = prepareLocked(sql, error);
        if (!statement) {
            return failed();
        }
        StatementReset reset{statement};
        int index = 1;
        if (write.kind == Write::Kind::Insert) {
            sqlite3_bind_int64(statement, index++, write.id);
        }
        if (write.kind != Write::Kind::Delete) {
            for (const auto& [column, value] : write.columns) {
                if (!bind(statement, index++, value)) {
                    setError(error, lastError());
                    return failed();
                }
            }
        }
        if (write.kind != Write::Kind::Insert) {
            sqlite3_bind_int64(statement, index, write.id);
        }
        if (!stepAllLocked(statement, error)) {
            return failed();
        }
        if (write.kind == Write::Kind::Update && sqlite3_changes(db_) == 0) {
            gone.push_back(write.id);
        }
    }
    std::stable_sort(appends.begin(), appends.end(),
                     [](const Append& a, const Append& b) { return a.order < b.order; });
    for (auto& append : appends) {
        const auto& columns = append.entity->columns();
        const QString table = quoted(append.entity->name());
        const QString order = quoted(columns[static_cast<std::size_t>(append.orderColumn)].name);
        const QString owner = quoted(columns[static_cast<std::size_t>(append.ownerColumn)].name);
        sqlite3_stmt* select = prepareLocked(
            QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2 WHERE %3 = ? AND %1 < ?")
                .arg(order, table, owner),
            error);
        if (!select) {
            return failed();
        }
        {
            StatementReset reset{select};
            sqlite3_bind_int64(select, 1, append.owner);
            sqlite3_bind_int64(select, 2, kAppendOrderBase);
            if (sqlite3_step(select) != SQLITE_ROW) {
                setError(error, lastError());
                return failed();
            }
            append.order = sqlite3_column_int64(select, 0);
        }
        sqlite3_stmt* update = prepareLocked(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE \"_pk\" = ?").arg(table, order), error);
        if (!update) {
            return failed();
        }
        StatementReset reset{update};
        sqlite3_bind_int64(update, 1, append.order);
        sqlite3_bind_int64(update, 2, append.id);
        if (!stepAllLocked(update, error)) {
            return failed();
        }
    }
    if (!execLocked(QStringLiteral("COMMIT"), error)) {
        return failed();
    }
    if (missing) {
        *missing = std::move(gone);
    }
    return true;
}

std::optional<std::vector<qint64>>
KRStoreCoordinator::deleteRows(const KREntityDescription& entity,
                               const std::optional<KRPredicate>& predicate, QString* error) {
    std::lock_guard lock(mutex_);
    if (!db_) {
        return std::vector<qint64>{};
    }
    QString condition;
    QVariantList parameters;
    if (!appendWhere(entity, predicate, &condition, &parameters, error)) {
        return std::nullopt;
    }
    const QString table = quoted(entity.name());
    if (!beginImmediateLocked(error)) {
        return std::nullopt;
    }
    std::vector<qint64> ids;
    for (const QString& sql :
         {QStringLiteral("SELECT t.\"_pk\" FROM %1 AS t%2").arg(table, condition),
          QStringLiteral("DELETE FROM %1 WHERE \"_pk\" IN (SELECT t.\"_pk\" FROM %1 AS t%2)")
              .arg(table, condition)}) {
        sqlite3_stmt* statement = prepareLocked(sql, error);
        if (!statement) {
            rollbackLocked();
            return std::nullopt;
        }
        StatementReset reset{statement};
        bindAll(statement, parameters);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            ids.push_back(sqlite3_column_int64(statement, 0));
        }
        if (rc != SQLITE_DONE) {
            setError(error, lastError());
            rollbackLocked();
            return std::nullopt;
        }
    }
    if (!execLocked(QStringLiteral("COMMIT"), error)) {
        rollbackLocked();
        return std::nullopt;
    }
    return ids;
}
