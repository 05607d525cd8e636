/*
 * Checks that saves hold up when a writer is killed, when several processes write side by side and
 * when connections open a new store at the same moment. The test binary starts itself again as the
 * writer: the parent passes path, first number and count in environment variables, and the first
 * test, finding them, turns into runWriter and does not return. The writer prints a number once
 * its save has returned, and the parent looks for these numbers in the rows it reads through plain
 * SQLite.
 */
#include "platform/store/KRStoreContext.h"
#include "tests/store/KRStoreTestModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Set only in a child's environment. Its presence makes the first test write and the other two
// return at once.
constexpr const char* kWriterEnv = "KELVARA_STORE_CRASH_WRITER";
constexpr const char* kFirstEnv = "KELVARA_STORE_CRASH_FIRST";
constexpr const char* kCountEnv = "KELVARA_STORE_CRASH_COUNT";

// The child's side: one new row and one changed row per save, each save reported once it has
// returned; without end (until its time limit) unless it was given a number of saves.
[[noreturn]] void runWriter(const QString& path, qint64 first, qint64 count) {
    StoreTestConnection store(path);
    if (!store.coordinator->hasStore()) {
        // _Exit skips destructors and exit handlers and never goes back into the test framework.
        // Code 2 means that the store did not open, code 3 that a save failed.
        std::_Exit(2);
    }
    auto owner = store.owner(QStringLiteral("crash"));
    if (!owner) {
        owner = store.context->insertNewObject(QStringLiteral("Owner"));
        owner->setValue(QStringLiteral("name"), QStringLiteral("crash"));
    }
    // The time limit ends a writer whose parent is gone and can no longer kill it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (qint64 n = first; std::chrono::steady_clock::now() < deadline; ++n) {
        if (count > 0 && n >= first + count) {
            std::_Exit(0);
        }
        auto item = store.context->insertNewObject(QStringLiteral("Item"));
        item->setValue(QStringLiteral("x"), static_cast<double>(n));
        item->setObject(QStringLiteral("owner"), owner);
        owner->setValue(QStringLiteral("score"), static_cast<double>(n));
        QString error;
        if (!store.context->save(&error)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
            std::_Exit(3);
        }
        std::printf("%lld\n", static_cast<long long>(n));
        // Output to a pipe is buffered. Without the flush a kill would take printed numbers with
        // it, and the parent would confirm fewer saves than had returned.
        std::fflush(stdout);
    }
    std::_Exit(0);
}

// SQLite answers with the single row "ok" when it finds no damage and otherwise with rows that
// describe it, so joining the rows makes one comparison enough.
QString integrityOf(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    QString result;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        result +=
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return result;
}

void startWriter(QProcess& child, const QString& path, qint64 first, qint64 count) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kWriterEnv), path);
    environment.insert(QString::fromLatin1(kFirstEnv), QString::number(first));
    environment.insert(QString::fromLatin1(kCountEnv), QString::number(count));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StoreCrash.*")});
}

std::set<qint64> storedValues(sqlite3* db) {
    std::set<qint64> values;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT x FROM Item", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // x is stored as a double, which holds whole numbers up to 2^53 exactly, so even the
        // largest ones here, around 24,000,000, come back unchanged.
        values.insert(static_cast<qint64>(sqlite3_column_double(statement, 0)));
    }
    sqlite3_finalize(statement);
    return values;
}

} // namespace

TEST(StoreCrash, AWriterKilledMidSaveLosesNoReturnedSave) {
    if (const char* writer = std::getenv(kWriterEnv)) {
        runWriter(QString::fromLocal8Bit(writer), std::atoll(std::getenv(kFirstEnv)),
                  std::atoll(std::getenv(kCountEnv)));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Database.sqlite"));
    constexpr int kRuns = 25;
    std::set<qint64> confirmed;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        startWriter(child, path, run * 1000000, 0);
        ASSERT_TRUE(child.waitForStarted());
        // Let it save a few times, then kill it at an arbitrary moment of a later save.
        const int saves = 1 + static_cast<int>(QRandomGenerator::global()->bounded(20));
        QByteArray output;
        while (output.count('\n') < saves && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        // Waits up to 3 ms more, so that the kill can fall inside a save and not just after a
        // printed line.
        std::this_thread::sleep_for(
            std::chrono::microseconds(QRandomGenerator::global()->bounded(3000)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the writer ended on its own";
        // Numbers printed before the kill may still sit in the pipe; their saves had returned, so
        // they count as confirmed.
        output += child.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            bool ok = false;
            const qint64 n = line.toLongLong(&ok);
            if (ok) {
                confirmed.insert(n);
            }
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(integrityOf(db), QStringLiteral("ok")) << "run " << run;
        const std::set<qint64> stored = storedValues(db);
        sqlite3_close(db);
        // confirmed grows over all runs, so a row lost from an earlier run shows too. The file may
        // hold more than was confirmed, as the kill can fall between a save and its report.
        for (const qint64 n : confirmed) {
            ASSERT_TRUE(stored.count(n)) << "save " << n << " was lost in run " << run;
        }
    }
    EXPECT_GE(confirmed.size(), static_cast<std::size_t>(kRuns));
}

TEST(StoreCrash, WritersInSeveralProcessesAtOnceLoseNoWrite) {
    if (std::getenv(kWriterEnv)) {
        return; // a writer runs the test above
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Database.sqlite"));
    constexpr int kWriters = 3;
    constexpr qint64 kSaves = 150;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int w = 0; w < kWriters; ++w) {
        children.push_back(std::make_unique<QProcess>());
        startWriter(*children.back(), path, w * 1000000, kSaves);
    }
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(integrityOf(db), QStringLiteral("ok"));
    // The ranges start a million apart, so 3 writers with 150 saves give 450 different values, and
    // a lost one makes the set smaller.
    EXPECT_EQ(storedValues(db).size(), static_cast<std::size_t>(kWriters * kSaves));
    sqlite3_close(db);
}

// Connections that open one new store at the same moment race to switch it to WAL; each of them
// must get the store.
TEST(StoreCrash, ConnectionsOpeningANewStoreAtOnceAllGetIt) {
    if (std::getenv(kWriterEnv)) {
        return;
    }
    constexpr int kRounds = 60;
    constexpr int kConnections = 4;
    int refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Database.sqlite"));
        std::atomic<int> waiting{kConnections};
        std::atomic<int> opened{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < kConnections; ++c) {
            threads.emplace_back([&] {
                auto coordinator = std::make_shared<KRStoreCoordinator>(storeTestModel(1));
                // Works as a starting gate: each thread counts itself in once its coordinator is
                // built and spins until the count reaches 0, so the four addStore calls begin
                // nearly together.
                waiting.fetch_sub(1);
                while (waiting.load() > 0) {
                    std::this_thread::yield();
                }
                if (coordinator->addStore(path)) {
                    opened.fetch_add(1);
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        refused += kConnections - opened.load();
    }
    EXPECT_EQ(refused, 0);
}
