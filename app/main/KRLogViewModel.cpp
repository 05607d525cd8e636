/*
 * Holds the file-logging settings for the screen and passes changes on to its bindings and the
 * settings store. Setters update the member first, then fire the binding, then write the store, so
 * a callback that asks a getter sees the new value. Changing the sensor list also renames the
 * current log before the list is stored, using the static helpers that find a free name and move
 * the file.
 */
#include "app/main/KRLogViewModel.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/files/KRRegularFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Limits both the names tried in one search and the rename attempts, so neither loop can run
// forever.
constexpr int kMostAsideNames = 100;

// The names the helper writes: "Kelvara_Log.csv" and the daily "Kelvara_Log yyyy-MM-dd.csv".
bool isLogFileName(const QString& fileName) {
    static const QRegularExpression pattern(
        QStringLiteral("^Kelvara_Log( [0-9]{4}-[0-9]{2}-[0-9]{2})?\\.csv$"));
    return pattern.match(fileName).hasMatch();
}

// Anything at the name takes it, a link that leads nowhere too.
bool isTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

KRLogViewModel::KRLogViewModel() : KRLogViewModel(KRDataManager::shared().settingsDataStore()) {}

// The store must not be null, as it is read at once. The bindings start from the members, which
// works because the values are declared before them.
KRLogViewModel::KRLogViewModel(std::shared_ptr<KRSettingsDataStore> store, Clock clock)
    : store_(std::move(store)), clock_(std::move(clock)),
      fileLoggingEnabled_(store_->fileLoggingEnabled()),
      fileLoggingResetMode_(store_->fileLoggingResetMode()),
      fileLoggingPath_(store_->fileLoggingPath()),
      fileLoggingSensorKeys_(store_->fileLoggingSensorKeys()),
      fileLoggingEnabledBinding_(fileLoggingEnabled_),
      fileLoggingResetModeBinding_(fileLoggingResetMode_),
      fileLoggingPathBinding_(fileLoggingPath_),
      fileLoggingSensorKeysBinding_(fileLoggingSensorKeys_) {}

void KRLogViewModel::setFileLoggingEnabled(bool enabled) {
    fileLoggingEnabled_ = enabled;
    fileLoggingEnabledBinding_.setValue(enabled);
    store_->setFileLoggingEnabled(enabled);
}

void KRLogViewModel::setFileLoggingResetMode(quint32 mode) {
    fileLoggingResetMode_ = mode;
    fileLoggingResetModeBinding_.setValue(mode);
    store_->setFileLoggingResetMode(mode);
}

void KRLogViewModel::setFileLoggingPath(const QString& path) {
    fileLoggingPath_ = path;
    fileLoggingPathBinding_.setValue(path);
    store_->setFileLoggingPath(path);
}

QString KRLogViewModel::reloadFileLoggingPath() {
    const QString stored = store_->fileLoggingPath();
    if (stored != fileLoggingPath_) {
        fileLoggingPath_ = stored;
        fileLoggingPathBinding_.setValue(stored);
    }
    return stored;
}

void KRLogViewModel::setFileLoggingSensorKeys(const QStringList& keys) {
    if (keys == fileLoggingSensorKeys_) {
        return;
    }
    fileLoggingSensorKeys_ = keys;
    fileLoggingSensorKeysBinding_.setValue(keys);
    // Before the broadcast, on which the helper deletes the file.
    moveLogAside(reloadFileLoggingPath(), clock_ ? clock_() : QDateTime::currentDateTime());
    store_->setFileLoggingSensorKeys(keys);
}

QString KRLogViewModel::asideLogPath(const QString& logPath, const QDateTime& time) {
    const QDir folder = QFileInfo(logPath).dir();
    const QString stem =
        QStringLiteral("Kelvara_Log %1").arg(time.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
    QString candidate = folder.filePath(stem + QStringLiteral(".csv"));
    // Tries the plain name, then " 2" up to " 100". If all are taken, the last one is returned
    // anyway and the rename refuses it.
    for (int number = 2; isTaken(candidate) && number <= kMostAsideNames; ++number) {
        candidate = folder.filePath(QStringLiteral("%1 %2.csv").arg(stem).arg(number));
    }
    return candidate;
}

QString KRLogViewModel::moveLogAside(const QString& logPath, const QDateTime& time) {
    const QFileInfo info(logPath);
    // isFile() follows links, so a link to a regular file has to be ruled out separately. A file
    // already moved aside carries a time in its name and does not match either.
    if (logPath.isEmpty() || !isLogFileName(info.fileName()) || info.isSymLink() ||
        !info.isFile()) {
        return QString();
    }
    // Only renamed, never over another file or through a link: a name taken meanwhile passes
    // the log on to the next free one.
    const std::string from = QFile::encodeName(logPath).toStdString();
    QString aside = asideLogPath(logPath, time);
    int error = 0;
    for (int attempt = 1;; ++attempt) {
        if (KRRegularFile::renameWithoutReplacing(from, QFile::encodeName(aside).toStdString())) {
            return aside;
        }
        // Saved at once, because the file checks in asideLogPath can overwrite errno. Only EEXIST
        // is worth another name; other errors end the loop.
        error = errno;
        if (error != EEXIST || attempt >= kMostAsideNames) {
            break;
        }
        aside = asideLogPath(logPath, time);
    }
    std::fprintf(stderr, "Kelvara: the sensor log %s could not be moved aside to %s: %s\n",
                 qPrintable(logPath), qPrintable(aside), std::strerror(error));
    return QString();
}
