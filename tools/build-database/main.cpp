// kelvara-build-database: builds the shared store as the main application does at its start
// (categories, sensor rows, the first fan set), so the helper can run before the main
// application exists. Prints where the store is. With --file-logging it also switches the CSV
// log on, as the file logging screen would, and prints where the log goes.
#include "core/data/KRDataManager.h"
#include "core/data/KRDataManagerDelegate.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRSettingsDataStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

class ReadyDelegate : public KRDataManagerDelegate {
public:
    explicit ReadyDelegate(QEventLoop& loop) : loop_(loop) {}
    void dataManagerDataSetReady() override { loop_.quit(); }

private:
    QEventLoop& loop_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool fileLogging = args == QStringList{QStringLiteral("--file-logging")};
    if (!args.isEmpty() && !fileLogging) {
        std::fprintf(stderr, "usage: kelvara-build-database [--file-logging]\n");
        return 2;
    }
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRDataManager& manager = KRDataManager::shared();
    // Done the moment the data set is announced ready; the loop sleeps until then.
    QEventLoop loop;
    const auto ready = std::make_shared<ReadyDelegate>(loop);
    manager.addDelegate(ready);
    QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);
    manager.buildDatabase();
    if (!manager.dataSetReady()) {
        loop.exec();
    }
    if (!manager.dataSetReady()) {
        std::fprintf(stderr, "kelvara-build-database: the build did not finish\n");
        return 1;
    }
    const QString container = KRFileManagerExtension::appGroupURL().toLocalFile();
    std::printf("store: %s\n",
                qPrintable(QDir(container).filePath(QStringLiteral("Database.sqlite"))));
    if (fileLogging) {
        manager.settingsDataStore()->setFileLoggingEnabled(true);
        std::printf("CSV log: %s\n", qPrintable(manager.settingsDataStore()->fileLoggingPath()));
    }
    return 0;
}
