/*
 * Turns a model of entities into SQLite tables and runs the reads, writes and deletes on them over
 * a single connection. addStore opens the file, switches it to WAL and brings its tables up to the
 * model; without a store, reads find nothing and a commit fails. Public calls take mutex_, and the
 * methods ending in Locked rely on it being held, as the connection, the statement cache and the
 * reserved identifiers are shared. Calls that work on rows first trim the statement cache, then
 * prepare and bind; row and schema changes run between BEGIN IMMEDIATE and COMMIT, with a rollback
 * on failure.
 */
#include "platform/store/KRStoreCoordinator.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace {

using Type = KREntityDescription::AttributeType;
using Kind = KREntityDescription::Column::Kind;

// How long SQLite itself waits for a lock before a call comes back with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;
// Each attempt can wait out the busy timeout, so starting a write gives up after about 12 * 5 s,
// one minute.
constexpr int kBeginAttempts = 12;
// Together with the pause below this gives the switch to WAL about two seconds: 199 pauses of 10
// ms between 200 tries.
constexpr int kOpenAttempts = 200;
constexpr std::chrono::milliseconds kOpenRetryPause{10};
// Identifiers reserved at once: each reservation is a transaction of its own.
constexpr qint64 kIDBlock = 1024;
// Prepared statements kept at once: the shapes the system uses fit easily; a burst of others
// pushes out the least recently used.
constexpr int kStatementCacheSize = 64;

// The name goes in unchanged between the quotes, so names in the model must not contain a double
// quote themselves.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The declared type has to fit what bind writes and readColumn reads back. Columns that are not
// attributes hold identifiers or places and are integers; Boolean and the integer attributes share
// the default.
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

// Binds by the type the value has after KRPredicate::sqlValue, not by the declared column type.
// The index counts from 1, as SQLite's markers do.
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
        // The UTF-8 bytes die when this function returns, while the statement is stepped later.
        // SQLITE_TRANSIENT makes SQLite take its own copy; without it the statement would read
        // freed memory.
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
    // Everything else goes in as a 64-bit integer, so true becomes 1 and false 0, which readColumn
    // turns back with a comparison to 0.
    default:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    }
}

QVariant readColumn(sqlite3_stmt* statement, int index, const KREntityDescription::Column& c) {
    // Has to come first: SQLite converts a NULL to 0 when asked for a number, so without this test
    // an unset value would read as 0, false or the start of 1970.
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
    // Dates are stored as seconds since 1970 with a fraction and read to the millisecond: 1.5
    // becomes 1500 ms, in UTC.
    case Type::Date:
        return QDateTime::fromMSecsSinceEpoch(
            static_cast<qint64>(sqlite3_column_double(statement, index) * 1000.0), Qt::UTC);
    case Type::Binary: {
        const int size = sqlite3_column_bytes(statement, index);
        const void* data = sqlite3_column_blob(statement, index);
        // SQLite gives a null pointer for a blob of length zero. The NULL case has already
        // returned above, so this one is an empty value and must stay distinct from an unset one.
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
            // sqlite3_reset keeps the bound values. Clearing them frees the copies SQLite made and
            // keeps a later use of the same cached statement from seeing parameters of this one.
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
    // Hands back the code that ended the stepping. Only SQLITE_DONE means that every row was read;
    // with another code the rows appended so far are incomplete, and the callers drop them.
    const auto& columns = entity.columns();
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        KRStoreCoordinator::Row row;
        row.id = sqlite3_column_int64(statement, 0);
        row.values.reserve(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // Column 0 of the statement is the identifier, so the entity's column c sits at c + 1.
            // This holds only while selectSql lists the columns in the order of entity.columns().
            row.values.push_back(readColumn(statement, static_cast<int>(c) + 1, columns[c]));
        }
        rows->push_back(std::move(row));
    }
    return rc;
}

// Always returns false, so a failing bool method can report and leave in one statement. A null
// error is allowed and the message is then dropped.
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

// Becomes true only with a store that is open and migrated, because addStore holds the mutex
// throughout and closes the connection again when either step fails.
bool KRStoreCoordinator::hasStore() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

QString KRStoreCoordinator::storePath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

// One coordinator holds at most one store; a second call fails until removeStore has closed the
// first. A failed call leaves the coordinator without a store, so it can be tried again.
bool KRStoreCoordinator::addStore(const QString& path, QString* error) {
    std::lock_guard lock(mutex_);
    if (db_) {
        return setError(error, QStringLiteral("the coordinator already has a store"));
    }
    // Qt counts resource paths, which begin with a colon, as absolute, but SQLite cannot open them
    // as files. The test for the colon also keeps out SQLite's special name ":memory:".
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char(':'))) {
        return setError(error, QStringLiteral("no store location (\"%1\")").arg(path));
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return setError(error, QStringLiteral("cannot create the folder of \"%1\"").arg(path));
    }
    // sqlite3_open_v2 usually hands out a connection even when it fails. Closing here releases it
    // and sets db_ back to null, which hasStore and the next addStore go by.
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

// Leaves a failed connection in db_ for the caller to close, since the error text is read from it.
// SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so mutex_ is all that
// keeps two threads from using it at once.
bool KRStoreCoordinator::openLocked(const QString& path, QString* error) {
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, QStringLiteral("cannot open \"%1\": %2")
                            .arg(path, db_ ? lastError() : QString::fromUtf8(sqlite3_errstr(rc))));
        return false;
    }
    // From here on result codes carry details in their higher bits, which is why the check below
    // compares only the low byte.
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
    // The first try was made above, so counting starts at 1. The statement must be reset before it
    // can be stepped again.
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

// Brings the tables up to the model inside one transaction. The write lock is taken before the
// version is read: when two processes open the same old store, the second waits, then reads the
// version the first has set and skips the work. The version is part of the transaction, so a
// failure undoes it together with the tables and the next open starts over.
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
        // The scope ends before the schema is changed, so the statement is reset by then and no
        // read is left pending on the connection.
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
            // An INTEGER PRIMARY KEY is SQLite's own row key, so looking a row up by identifier
            // needs no further index.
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
            // A table just created has every column and gets none here; one from an older model
            // gets only those it lacks. Existing rows read NULL in an added column. This has to
            // happen before the indexes, which name these columns.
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
            // Indexes of the entity's own naming that the model no longer declares go: each
            // costs every write.
            QStringList declared;
            for (const auto& a : entity.attributes()) {
                if (a.indexed) {
                    declared << entity.name() + QLatin1Char('_') + a.name;
                }
            }
            for (const auto& index : entity.indexes()) {
                declared << entity.name() + QLatin1Char('_') + index.join(QLatin1Char('_'));
            }
            for (const auto& r : entity.relationships()) {
                if (!r.toMany) {
                    declared << entity.name() + QLatin1Char('_') + r.name;
                }
            }
            QStringList stale;
            // Indexes that SQLite makes for itself have no SQL text and cannot be dropped, hence
            // the test on sql.
            sqlite3_stmt* indexes = prepareLocked(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                               "tbl_name = ? AND sql IS NOT NULL"),
                error);
            if (!indexes) {
                return failed();
            }
            {
                StatementReset reset{indexes};
                bind(indexes, 1, entity.name());
                while (sqlite3_step(indexes) == SQLITE_ROW) {
                    const QString name = QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(indexes, 0)));
                    if (name.startsWith(entity.name() + QLatin1Char('_')) &&
                        !declared.contains(name)) {
                        stale << name;
                    }
                }
            }
            // The names were gathered first because SQLite refuses to drop an index while a read
            // is pending on the same connection.
            for (const auto& name : stale) {
                if (!execLocked(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(name)),
                                error)) {
                    return failed();
                }
            }
            for (const auto& index : entity.indexes()) {
                QStringList names;
                for (const auto& c : index) {
                    names << quoted(c);
                }
                if (!execLocked(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                    .arg(quoted(entity.name() + QLatin1Char('_') +
                                                index.join(QLatin1Char('_'))),
                                         quoted(entity.name()), names.join(QStringLiteral(", "))),
                                error)) {
                    return failed();
                }
            }
            // A to-many relationship gets no index here. For a to-one relationship the order
            // column, where there is one, follows the owner column, so the members of one owner
            // can be read in order, and their highest place found, straight from the index.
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
    // Reached for an up-to-date store as well, where it only ends the transaction opened to read
    // the version.
    if (!execLocked(QStringLiteral("COMMIT"), error)) {
        return failed();
    }
    return true;
}

// Works on a half-opened connection and on none at all, so failure paths and the destructor can
// both use it. The statements go before the connection they belong to. The SQL texts stay, since
// they depend on the model alone.
void KRStoreCoordinator::closeLocked() {
    for (const auto& cached : std::as_const(statements_)) {
        sqlite3_finalize(cached.statement);
    }
    statements_.clear();
    // The shapes point at statements finalized just above, so the pointers must go before a new
    // store is opened.
    forgetWriteStatementsLocked();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    path_.clear();
    // Gives up the rest of the reserved block, which was taken from this store's sequence. The
    // next store has to hand out a block of its own.
    reservedEnd_ = 0;
}

// Reads the latest error of the connection, so it has to be asked before another call on the
// connection replaces it.
QString KRStoreCoordinator::lastError() const {
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("no store");
}

// Returns the one cached statement for this text, still owned by the cache: callers reset it but
// never finalize it. The same text gives the same statement, so one use must be over before the
// next begins.
sqlite3_stmt* KRStoreCoordinator::prepareLocked(const QString& sql, QString* error) {
    if (!db_) {
        setError(error, QStringLiteral("no store"));
        return nullptr;
    }
    const auto cached = statements_.find(sql);
    if (cached != statements_.end()) {
        // The counter grows with each lookup, so a higher number means a more recent use and no
        // two statements share one.
        cached->lastUse = ++statementUses_;
        return cached->statement;
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        setError(error, lastError());
        return nullptr;
    }
    statements_.insert(sql, {statement, ++statementUses_});
    return statement;
}

void KRStoreCoordinator::trimStatementsLocked() {
    // Called before an operation prepares anything, so no statement in use goes.
    if (statements_.size() <= kStatementCacheSize) {
        return;
    }
    std::vector<quint64> uses;
    uses.reserve(static_cast<std::size_t>(statements_.size()));
    for (const auto& cached : std::as_const(statements_)) {
        uses.push_back(cached.lastUse);
    }
    // Drops down to half the limit, not just below it, so that trimming does not come round at
    // every new text. With 65 statements, the 32 most recently used stay and 33 go; nth_element
    // finds the oldest one to keep without sorting everything.
    const auto keep = uses.end() - kStatementCacheSize / 2;
    std::nth_element(uses.begin(), keep, uses.end());
    const quint64 oldestKept = *keep;
    // Must come before the loop, as the shapes may point at statements about to be finalized.
    // Those that survive are found again by their text.
    forgetWriteStatementsLocked();
    for (auto it = statements_.begin(); it != statements_.end();) {
        if (it->lastUse < oldestKept) {
            sqlite3_finalize(it->statement);
            it = statements_.erase(it);
        } else {
            ++it;
        }
    }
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

// IMMEDIATE takes the write lock at the start instead of at the first write. What is then read
// inside the transaction, such as the version, the next identifier or the highest place, cannot be
// changed by another process before the commit. mutex_ stays held during the wait, so other
// callers of this coordinator wait as well.
bool KRStoreCoordinator::beginImmediateLocked(QString* error) {
    // The busy timeout waits for another writer; a writer that holds on longer gets more
    // attempts, so a save is never given up to a busy store.
    for (int attempt = 0; attempt < kBeginAttempts; ++attempt) {
        // Errors of single attempts are kept here, so the caller's error stays untouched when a
        // later attempt succeeds.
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

// After some errors SQLite has already rolled back by itself, and another ROLLBACK would fail;
// autocommit being on shows that no transaction is open. No error is passed on, so the message of
// the first failure stays.
void KRStoreCoordinator::rollbackLocked() {
    if (db_ && !sqlite3_get_autocommit(db_)) {
        execLocked(QStringLiteral("ROLLBACK"), nullptr);
    }
}

// Without a predicate the text is left as it is, and the statement then covers every row. On
// failure nothing has been added to the SQL. Each statement this extends gives the entity's table
// the alias t.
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

// The text is built once for each entity. The identifier first and then the columns in the order
// of entity.columns() is what readRows counts on.
const QString& KRStoreCoordinator::selectSql(const KREntityDescription& entity) {
    auto it = selectTexts_.find(&entity);
    if (it == selectTexts_.end()) {
        QStringList columns{QStringLiteral("t.\"_pk\"")};
        for (const auto& c : entity.columns()) {
            columns << QStringLiteral("t.") + quoted(c.name);
        }
        it = selectTexts_.insert(
            &entity, QStringLiteral("SELECT %1 FROM %2 AS t")
                         .arg(columns.join(QStringLiteral(", ")), quoted(entity.name())));
    }
    return *it;
}

// Builds two texts: the first finds the next free place in an owner's list, the second writes a
// place into a row. With places 1, 2 and 3 the first gives 4; an empty list has no MAX, so
// COALESCE makes it 0 and the result 1. The key leaves out the owner column, so an order column
// has to go with one owner column only.
const std::pair<QString, QString>& KRStoreCoordinator::appendSql(const Append& append) {
    const auto key = std::make_pair(append.entity, append.orderColumn);
    auto it = appendTexts_.find(key);
    if (it == appendTexts_.end()) {
        const auto& columns = append.entity->columns();
        const QString table = quoted(append.entity->name());
        const QString order = quoted(columns[static_cast<std::size_t>(append.orderColumn)].name);
        const QString owner = quoted(columns[static_cast<std::size_t>(append.ownerColumn)].name);
        it =
            appendTexts_
                .emplace(
                    key,
                    std::make_pair(
                        QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2 "
                                       "WHERE %3 = ? AND %1 < ?")
                            .arg(order, table, owner),
                        QStringLiteral("UPDATE %1 SET %2 = ? WHERE \"_pk\" = ?").arg(table, order)))
                .first;
    }
    return it->second;
}

sqlite3_stmt* KRStoreCoordinator::writeStatementLocked(const Write& write, QString* error) {
    // The shape of a write: its kind and which columns it sets (a wider entity than the mask
    // holds is built each time). Its statement is kept with it, so a save does not look each
    // write's text up again.
    quint64 mask = 0;
    const bool cached = write.entity->columns().size() <= 64;
    for (const auto& [column, value] : write.columns) {
        // Columns 0 and 3 give 1 + 8 = 9. The limit of 64 columns keeps the shift at 63 or less.
        // The mask does not record the order of the columns but the SQL text does, so writes of
        // the same shape must list their columns in the same order, or values would land in the
        // wrong ones.
        mask |= cached ? quint64(1) << column : 0;
    }
    const auto key = std::make_tuple(write.entity, static_cast<int>(write.kind), mask);
    auto it = cached ? writeShapes_.find(key) : writeShapes_.end();
    if (it == writeShapes_.end()) {
        QString sql = writeSql(write);
        if (!cached) {
            return prepareLocked(sql, error);
        }
        it = writeShapes_.emplace(key, WriteShape{std::move(sql), nullptr}).first;
    }
    // Empty on first use and again after forgetWriteStatementsLocked. A failed prepare leaves it
    // empty, so the next write of this shape tries again.
    if (!it->second.statement) {
        it->second.statement = prepareLocked(it->second.sql, error);
    }
    return it->second.statement;
}

// The order of the markers is a contract with commit, which binds by position: an insert takes the
// identifier first and then the columns, an update the columns and then the identifier, a delete
// the identifier alone.
QString KRStoreCoordinator::writeSql(const Write& write) const {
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
        QStringList sets;
        for (const auto& [column, value] : write.columns) {
            sets << quoted(columns[static_cast<std::size_t>(column)].name) + QStringLiteral(" = ?");
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"_pk\" = ?")
                  .arg(table, sets.join(QLatin1Char(',')));
        break;
    }
    case Write::Kind::Delete:
        sql = QStringLiteral("DELETE FROM %1 WHERE \"_pk\" = ?").arg(table);
        break;
    }
    return sql;
}

// Clears only the pointers; the texts stay valid and spare building them again. It has to run
// whenever cached statements are about to be finalized or have just been.
void KRStoreCoordinator::forgetWriteStatementsLocked() {
    for (auto& [key, shape] : writeShapes_) {
        shape.statement = nullptr;
    }
}

// Gives either the complete result or nothing with an error. Without a store the result is an
// empty list, not an error. A limit of 0 or less means no limit.
std::optional<std::vector<KRStoreCoordinator::Row>> KRStoreCoordinator::fetchRows(
    const KREntityDescription& entity, const std::optional<KRPredicate>& predicate,
    const std::vector<KRSortDescriptor>& sort, int limit, QString* error) {
    std::lock_guard lock(mutex_);
    trimStatementsLocked();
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
    // The identifier settles ties, so rows with equal sort values come in the same order each time
    // and a limit cuts at the same row. Without sort descriptors it is the whole order.
    order << QStringLiteral("t.\"_pk\" ASC");
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (limit > 0) {
        // The limit is bound and not written into the text, so fetches that differ only in it
        // share a statement. Its marker stands last in the SQL, so its value has to be added after
        // those of the predicate.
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
    trimStatementsLocked();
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
    // COUNT gives exactly one row even for an empty table, so anything else is an error.
    if (sqlite3_step(statement) != SQLITE_ROW) {
        setError(error, lastError());
        return std::nullopt;
    }
    return sqlite3_column_int64(statement, 0);
}

// Identifiers without a row are simply absent from the result, and one given twice yields a single
// row. No order is promised, so callers must match rows by their id.
std::optional<std::vector<KRStoreCoordinator::Row>>
KRStoreCoordinator::rowsWithIDs(const KREntityDescription& entity, const std::vector<qint64>& ids,
                                QString* error) {
    std::lock_guard lock(mutex_);
    trimStatementsLocked();
    std::vector<Row> rows;
    if (!db_ || ids.empty()) {
        return rows;
    }
    // The identifiers go in as one bound JSON array, so every count shares one statement.
    QByteArray list("[");
    for (const qint64 id : ids) {
        // The list starts out as the single character "[", so a greater length means that an
        // identifier is already in it. The identifiers 3 and 7 become [3,7].
        if (list.size() > 1) {
            list += ',';
        }
        list += QByteArray::number(id);
    }
    list += ']';
    sqlite3_stmt* statement = prepareLocked(
        selectSql(entity) +
            QStringLiteral(" WHERE t.\"_pk\" IN (SELECT \"value\" FROM json_each(?))"),
        error);
    if (!statement) {
        return std::nullopt;
    }
    StatementReset reset{statement};
    sqlite3_bind_text64(statement, 1, list.constData(), static_cast<sqlite3_uint64>(list.size()),
                        SQLITE_TRANSIENT, SQLITE_UTF8);
    if (readRows(statement, entity, &rows) != SQLITE_DONE) {
        setError(error, lastError());
        return std::nullopt;
    }
    return rows;
}

std::size_t KRStoreCoordinator::preparedStatementCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(statements_.size());
}

// SQLite changes this number when another connection has committed to the file, but not for
// commits of this connection. Only a comparison with an earlier value from the same open store
// means anything. Without a store there is no value.
std::optional<qint64> KRStoreCoordinator::dataVersion() {
    std::lock_guard lock(mutex_);
    trimStatementsLocked();
    sqlite3_stmt* statement = prepareLocked(QStringLiteral("PRAGMA data_version"), nullptr);
    if (!statement) {
        return std::nullopt;
    }
    StatementReset reset{statement};
    if (sqlite3_step(statement) != SQLITE_ROW) {
        return std::nullopt;
    }
    return sqlite3_column_int64(statement, 0);
}

// Hands out identifiers from a block reserved in the store, so most calls touch neither the file
// nor the write lock. What is left of a block when the store is closed is not used, so the numbers
// can have gaps.
std::optional<qint64> KRStoreCoordinator::newObjectID(QString* error) {
    std::lock_guard lock(mutex_);
    trimStatementsLocked();
    if (!db_) {
        // Objects of a context without a store can never be saved; they only need to differ.
        return nextID_++;
    }
    // With the stored number at 1, the row is set to 1025 and this coordinator gives out 1 to
    // 1024; another process then starts at 1025. The write lock is taken before the number is
    // read, so two processes cannot read the same one.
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
        // Set only after the commit, so a failed reservation leaves both fields as they were and
        // the next call starts a new one.
        nextID_ = next;
        reservedEnd_ = next + kIDBlock;
    }
    return nextID_++;
}

// Applies a whole save in one transaction: first the writes in the given order, then the appends,
// which give objects their place at the end of an owner's list. The caller gets the appends back
// sorted, each with the place that was written in order. Identifiers of updated rows that no
// longer exist go into missing, which is filled only on success.
bool KRStoreCoordinator::commit(const std::vector<Write>& writes, std::vector<Append>& appends,
                                std::vector<qint64>* missing, QString* error) {
    std::lock_guard lock(mutex_);
    trimStatementsLocked();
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
    // Appends are placed one after another, so this order decides the order in the list. The
    // stable sort keeps the caller's order for equal values.
    std::stable_sort(appends.begin(), appends.end(),
                     [](const Append& a, const Append& b) { return a.order < b.order; });
    // A new object appended to a list is inserted with its place at once, in the order of the
    // appends, rather than inserted and then moved.
    std::unordered_set<qint64> appended;
    for (const auto& append : appends) {
        appended.insert(append.id);
    }
    // Holds the inserts that wait for their place, as pointers into writes, which does not change
    // during the call.
    std::unordered_map<qint64, const Write*> appendedInserts;
    for (const auto& write : writes) {
        if (write.kind == Write::Kind::Insert && appended.count(write.id)) {
            appendedInserts.emplace(write.id, &write);
        }
    }
    std::vector<qint64> gone;
    // Runs one write, binding in the marker order of writeSql. With placed given, the place takes
    // over the value the write lists for the order column, so an insert that is to be placed has
    // to list that column.
    const auto execute = [&](const Write& write, const Append* placed) {
        sqlite3_stmt* statement = writeStatementLocked(write, error);
        if (!statement) {
            return false;
        }
        StatementReset reset{statement};
        int index = 1;
        if (write.kind == Write::Kind::Insert) {
            sqlite3_bind_int64(statement, index++, write.id);
        }
        if (write.kind != Write::Kind::Delete) {
            for (const auto& [column, value] : write.columns) {
                const bool bound =
                    placed && column == placed->orderColumn
                        ? sqlite3_bind_int64(statement, index++, placed->order) == SQLITE_OK
                        : bind(statement, index++, value);
                if (!bound) {
                    return setError(error, lastError());
                }
            }
        }
        if (write.kind != Write::Kind::Insert) {
            sqlite3_bind_int64(statement, index, write.id);
        }
        if (!stepAllLocked(statement, error)) {
            return false;
        }
        // SQLite counts a row that an update matched even if its values stay the same, so 0 means
        // that the row does not exist, for instance because another process deleted it. This does
        // not fail the save; the caller learns of it through missing.
        if (write.kind == Write::Kind::Update && sqlite3_changes(db_) == 0) {
            gone.push_back(write.id);
        }
        return true;
    };
    for (const auto& write : writes) {
        // An update without columns has nothing to set and would not even make valid SQL. Inserts
        // that wait for their place are run in the loop below.
        if ((write.kind == Write::Kind::Update && write.columns.empty()) ||
            appendedInserts.count(write.id)) {
            continue;
        }
        if (!execute(write, nullptr)) {
            return failed();
        }
    }
    // Runs after the other writes, so the highest place is read from the lists as this save leaves
    // them. Each append is written before the next one looks: two appends to an owner with places
    // 1 to 3 get 4 and 5.
    for (auto& append : appends) {
        const auto& [placeSql, updateSql] = appendSql(append);
        sqlite3_stmt* select = prepareLocked(placeSql, error);
        if (!select) {
            return failed();
        }
        {
            StatementReset reset{select};
            sqlite3_bind_int64(select, 1, append.owner);
            // Places at or above kAppendOrderBase are not counted. A row that the first loop wrote
            // with such a value therefore does not push the new places up.
            sqlite3_bind_int64(select, 2, kAppendOrderBase);
            if (sqlite3_step(select) != SQLITE_ROW) {
                setError(error, lastError());
                return failed();
            }
            append.order = sqlite3_column_int64(select, 0);
        }
        if (const auto inserted = appendedInserts.find(append.id);
            inserted != appendedInserts.end()) {
            // Inserted once: a second list of the same object places it by an update.
            const Write* write = inserted->second;
            // The pointer was copied out first and refers to writes, so it outlives this entry.
            appendedInserts.erase(inserted);
            if (!execute(*write, &append)) {
                return failed();
            }
            continue;
        }
        sqlite3_stmt* update = prepareLocked(updateSql, error);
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

// Deletes the matching rows with one statement, or all rows without a predicate, and returns their
// identifiers. RETURNING reports exactly the rows that went, which a separate query before the
// delete would have to match. Without a store the list is empty and there is no error.
std::optional<std::vector<qint64>>
KRStoreCoordinator::deleteRows(const KREntityDescription& entity,
                               const std::optional<KRPredicate>& predicate, QString* error) {
    std::lock_guard lock(mutex_);
    trimStatementsLocked();
    if (!db_) {
        return std::vector<qint64>{};
    }
    QString condition;
    QVariantList parameters;
    // Translated before the transaction begins, so a bad key path fails without taking the write
    // lock. The text is empty or starts with a space and WHERE, so it can follow the alias
    // directly.
    if (!appendWhere(entity, predicate, &condition, &parameters, error)) {
        return std::nullopt;
    }
    const QString table = quoted(entity.name());
    if (!beginImmediateLocked(error)) {
        return std::nullopt;
    }
    std::vector<qint64> ids;
    sqlite3_stmt* statement = prepareLocked(
        QStringLiteral("DELETE FROM %1 AS t%2 RETURNING \"_pk\"").arg(table, condition), error);
    if (!statement) {
        rollbackLocked();
        return std::nullopt;
    }
    {
        // The block ends the statement before the commit, so it is no longer active when the
        // transaction closes.
        StatementReset reset{statement};
        bindAll(statement, parameters);
        int rc;
        // The identifiers must be read up to SQLITE_DONE; with any other end the delete is rolled
        // back and the list dropped, so the caller never sees part of it.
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
