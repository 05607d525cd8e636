#pragma once

#include "platform/store/KRFetchRequest.h"
#include "platform/store/KRStoreModel.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The connection of one process to its SQLite store file: WAL journal, a busy timeout, writes in
// immediate transactions, the schema of the model created and migrated (added tables, columns
// and indexes) under PRAGMA user_version. Every value reaches SQL as a bound parameter. Object
// identifiers are unique across the whole store and handed out in blocks, so two processes never
// give out the same one. Safe to use from any thread.
class KRStoreCoordinator {
public:
    using Values = std::vector<QVariant>;

    struct Row {
        qint64 id = 0;
        Values values; // one per column of the entity
    };

    struct Write {
        enum class Kind { Insert, Update, Delete };
        Kind kind = Kind::Update;
        const KREntityDescription* entity = nullptr;
        qint64 id = 0;
        std::vector<std::pair<int, QVariant>> columns; // column index, value
    };

    // An object that was added at the end of an ordered to-many: its order column holds a
    // placeholder at least kAppendOrderBase until the save gives it the next place of its owner.
    struct Append {
        const KREntityDescription* entity = nullptr;
        qint64 id = 0;
        int orderColumn = 0;
        int ownerColumn = 0;
        qint64 owner = 0;
        qint64 order = 0; // the placeholder in, the place out
    };

    static constexpr qint64 kAppendOrderBase = qint64(1) << 62;

    explicit KRStoreCoordinator(std::shared_ptr<const KRStoreModel> model);
    ~KRStoreCoordinator();
    KRStoreCoordinator(const KRStoreCoordinator&) = delete;
    KRStoreCoordinator& operator=(const KRStoreCoordinator&) = delete;

    const KRStoreModel& model() const { return *model_; }

    // Opens (creating when missing) the store file at an absolute path. An empty or relative
    // path is refused: it would put the store in the working directory.
    bool addStore(const QString& path, QString* error = nullptr);
    // Closes the connection; afterwards the coordinator has no store.
    void removeStore();
    bool hasStore() const;
    QString storePath() const;

    std::optional<std::vector<Row>> fetchRows(const KREntityDescription& entity,
                                              const std::optional<KRPredicate>& predicate,
                                              const std::vector<KRSortDescriptor>& sort, int limit,
                                              QString* error);
    std::optional<qint64> countRows(const KREntityDescription& entity,
                                    const std::optional<KRPredicate>& predicate, QString* error);
    std::optional<std::vector<Row>> rowsWithIDs(const KREntityDescription& entity,
                                                const std::vector<qint64>& ids, QString* error);

    // A number that changes whenever another connection (another process) has committed to the
    // store since the last call; nothing without a store.
    std::optional<qint64> dataVersion();

    // How many prepared statements the connection keeps; bounded whatever the queries.
    std::size_t preparedStatementCount() const;

    // A fresh object identifier; nothing when the store cannot hand one out.
    std::optional<qint64> newObjectID(QString* error = nullptr);

    // Applies the writes in one immediate transaction, then places the appended objects. Updates
    // of rows that no longer exist (deleted by another process) change nothing and are listed in
    // `missing`. All or nothing.
    bool commit(const std::vector<Write>& writes, std::vector<Append>& appends,
                std::vector<qint64>* missing, QString* error);

    // Deletes every row of the entity that matches (all without a predicate) and returns their
    // identifiers. Delete rules are not applied.
    std::optional<std::vector<qint64>> deleteRows(const KREntityDescription& entity,
                                                  const std::optional<KRPredicate>& predicate,
                                                  QString* error);

private:
    bool openLocked(const QString& path, QString* error);
    bool migrateLocked(QString* error);
    void closeLocked();
    sqlite3_stmt* prepareLocked(const QString& sql, QString* error);
    bool execLocked(const QString& sql, QString* error);
    bool beginImmediateLocked(QString* error);
    void rollbackLocked();
    void trimStatementsLocked();
    bool stepAllLocked(sqlite3_stmt* statement, QString* error);
    // Texts built once per entity and shape.
    const QString& selectSql(const KREntityDescription& entity);
    QString writeSql(const Write& write) const;
    sqlite3_stmt* writeStatementLocked(const Write& write, QString* error);
    void forgetWriteStatementsLocked();
    // The statements that give an appended object its place, and store it.
    const std::pair<QString, QString>& appendSql(const Append& append);
    bool appendWhere(const KREntityDescription& entity, const std::optional<KRPredicate>& predicate,
                     QString* sql, QVariantList* parameters, QString* error) const;
    QString lastError() const;

    std::shared_ptr<const KRStoreModel> model_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    QString path_;
    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        quint64 lastUse = 0;
    };
    QHash<QString, CachedStatement> statements_;
    quint64 statementUses_ = 0;
    QHash<const KREntityDescription*, QString> selectTexts_;
    struct WriteShape {
        QString sql;
        sqlite3_stmt* statement = nullptr; // owned by statements_; cleared when that lets go
    };
    std::map<std::tuple<const KREntityDescription*, int, quint64>, WriteShape> writeShapes_;
    std::map<std::pair<const KREntityDescription*, int>, std::pair<QString, QString>> appendTexts_;
    qint64 nextID_ = 1;
    qint64 reservedEnd_ = 0;
};
