/*
 * Prepares the store at the start of the main application, in two stages. The file stage deletes
 * the legacy database and then copies the store files of the old container over those of the new
 * one. The data stage fills one context with categories and sensor rows, adds a first fan set,
 * repairs old rows and saves once at the end. Each data step reads from the context what the one
 * before it left there, so their order matters, and the file stage must be over before the store
 * is opened.
 */
#include "core/data/KRDatabaseBuilder.h"

#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

// The position in this list is the type number written to the category and matched against each
// sensor's type, so a new name belongs at the end.
const QStringList KRDatabaseBuilder::kCategoryNames = {
    QStringLiteral("Temperature"), QStringLiteral("Fan"), QStringLiteral("Voltage"),
    QStringLiteral("Current"), QStringLiteral("Power")};
const QString KRDatabaseBuilder::kManualFanSetName = QStringLiteral("Manual");
const QString KRDatabaseBuilder::kLegacyDatabaseName = QStringLiteral("db.realm");
// The database comes first and its companions after it; the removal below walks the list backwards
// and relies on that order.
const QStringList KRDatabaseBuilder::kStoreFileNames = {QStringLiteral("Database.sqlite"),
                                                        QStringLiteral("Database.sqlite-wal"),
                                                        QStringLiteral("Database.sqlite-shm")};

namespace {

// The position of "Fan" in kCategoryNames; the two must change together.
constexpr qint16 kFanType = 1;

// Gives an empty string for a URL that is no local file, which the callers take as having no
// folder.
QString localPath(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString inFolder(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

} // namespace

void KRDatabaseBuilder::backwardCompability() {
    const QString container = localPath(KRFileManagerExtension::appGroupURL());
    if (container.isEmpty()) {
        return;
    }
    removeRealmDatabase(container);
    migrateLegacyAppGroupDataIfNeeded(
        localPath(KRFileManagerExtension::containerURL(KRFileManagerExtension::legacyAppGroup)),
        container);
}

void KRDatabaseBuilder::removeRealmDatabase(const QString& containerPath) {
    const QString database = inFolder(containerPath, kLegacyDatabaseName);
    // The companions are looked for only while the database itself exists, so a start without it
    // costs one file check.
    if (containerPath.isEmpty() || !QFileInfo::exists(database)) {
        return;
    }
    for (const QString& suffix : {QString(), QStringLiteral(".lock"), QStringLiteral(".note"),
                                  QStringLiteral(".management")}) {
        const QString path = database + suffix;
        // The lock and note entries may be folders.
        if (QFileInfo(path).isDir()) {
            QDir(path).removeRecursively();
        } else {
            QFile::remove(path);
        }
    }
}

void KRDatabaseBuilder::migrateLegacyAppGroupDataIfNeeded(const QString& oldFolder,
                                                          const QString& newFolder) {
    if (oldFolder.isEmpty() || newFolder.isEmpty() || !QFileInfo(oldFolder).isDir()) {
        return;
    }
    if (!QFileInfo(newFolder).isDir() && !QDir().mkpath(newFolder)) {
        qWarning("❌ Failed to create new App Group directory: %s", qPrintable(newFolder));
        return;
    }
    QStringList present;
    for (const QString& name : kStoreFileNames) {
        if (QFileInfo::exists(inFolder(oldFolder, name))) {
            present.append(name);
        }
    }
    // An old folder without store files must end the move here, before the loop below empties the
    // store of the new folder.
    if (present.isEmpty()) {
        return;
    }
    // The whole store of the new folder goes first, its companions before the database, so a
    // stale write-ahead log never replays into the copied database.
    for (auto name = kStoreFileNames.crbegin(); name != kStoreFileNames.crend(); ++name) {
        const QString target = inFolder(newFolder, *name);
        QFile file(target);
        // QFile::copy does not overwrite, so whatever stands at the target has to go. exists()
        // follows links and is false for a broken one, hence the separate link check.
        if ((file.exists() || QFileInfo(target).isSymLink()) && !file.remove()) {
            qWarning("⚠️ Failed to remove old file at %s: %s", qPrintable(target),
                     qPrintable(file.errorString()));
            return;
        }
    }
    bool copiedAll = true;
    bool copiedAny = false;
    for (const QString& name : present) {
        QFile source(inFolder(oldFolder, name));
        if (source.copy(inFolder(newFolder, name))) {
            qInfo("✅ Copied %s to new App Group path", qPrintable(name));
            copiedAny = true;
        } else {
            qWarning("❌ Error copying %s: %s", qPrintable(name), qPrintable(source.errorString()));
            copiedAll = false;
        }
    }
    if (!copiedAny) {
        return;
    }
    // If two files were present and one was copied, copiedAny is true and copiedAll false: the old
    // folder stays as the complete source for another try.
    if (!copiedAll) {
        qWarning("⚠️ Kept old App Group folder: not every file was copied");
        return;
    }
    if (QDir(oldFolder).removeRecursively()) {
        qInfo("🗑️ Removed old App Group folder");
    } else {
        qWarning("⚠️ Failed to remove old App Group folder: %s", qPrintable(oldFolder));
    }
}

void KRDatabaseBuilder::buildDataSet(KRSensorDataStore& store,
                                     const std::shared_ptr<KRStoreContext>& context,
                                     const KRSensorReader::SensorList& sensors) {
    if (!context) {
        return;
    }
    // Fan sets are built from the fan rows made in this step, and the repairs come last so that an
    // orphan condition can also be attached to the "Manual" set just created.
    buildSensorCategoriesInContext(store, context, sensors);
    buildFanSetsInContext(store, context);
    updateForOldDataInContext(store, context);
    store.saveContext(context);
}

void KRDatabaseBuilder::buildSensorCategoriesInContext(
    KRSensorDataStore& store, const std::shared_ptr<KRStoreContext>& context,
    const KRSensorReader::SensorList& sensors) {
    for (qint16 type = 0; type < kCategoryNames.size(); ++type) {
        const auto category = store.createOrUpdateCategoryWithName(kCategoryNames[type], context);
        if (!category) {
            continue;
        }
        category->setType(type);
        QList<std::shared_ptr<KRSensorEntity>> rows;
        for (const auto& sensor : sensors) {
            // A sensor whose type is outside 0 to 4 matches no pass of the outer loop and gets no
            // row.
            if (!sensor || sensor->type() != static_cast<unsigned long>(type)) {
                continue;
            }
            const auto row = store.createSensorWithKey(sensor->key(), context);
            if (!row) {
                continue;
            }
            row->setCategory(category);
            row->setName(sensor->name());
            row->setFullName(sensor->fullName());
            row->setGroup(static_cast<qint16>(sensor->group()));
            row->setValue(sensor->value());
            row->setAverage(sensor->average());
            row->setSourceType(static_cast<qint16>(sensor->sourceType()));
            row->setPlatform(static_cast<qint16>(sensor->platform()));
            if (type == kFanType) {
                // A stored 0 or less counts as unset; otherwise the wider range wins.
                const double storedMin = row->minValue();
                const double storedMax = row->maxValue();
                // The tests are negated so that an unset value and a narrower one take the same
                // path. With 1200 to 6000 stored and 1000 to 5800 reported, 1200 <= 1000 fails and
                // the minimum becomes 1000, while 6000 >= 5800 holds and the maximum stays, giving
                // 1000 to 6000. A stored 0 fails the first half and is replaced.
                if (!(storedMin > 0 && storedMin <= sensor->minLimitValue())) {
                    row->setMinValue(sensor->minLimitValue());
                }
                if (!(storedMax > 0 && storedMax >= sensor->maxLimitValue())) {
                    row->setMaxValue(sensor->maxLimitValue());
                }
            } else {
                // Other types have no range to preserve, so the reported limits overwrite the
                // stored ones at every build.
                row->setMinValue(sensor->minLimitValue());
                row->setMaxValue(sensor->maxLimitValue());
            }
            // Should two sensors lead to the same row, it is listed once, at its first place, with
            // the values of the later sensor.
            if (!rows.contains(row)) {
                rows.append(row);
            }
        }
        // Set even when the list is empty, so a type without sensors does not keep the rows of an
        // earlier build.
        category->setSensors(rows);
    }
}

void KRDatabaseBuilder::buildFanSetsInContext(KRSensorDataStore& store,
                                              const std::shared_ptr<KRStoreContext>& context) {
    // Any existing fan set, whatever its name, ends this step, so the user's sets are not joined
    // by a new "Manual" one.
    if (!store.allFanSetsInContext(context).isEmpty()) {
        return;
    }
    const auto fans = store.fanSensorsInContext(context);
    if (fans.isEmpty()) {
        return;
    }
    QVariantMap speeds;
    for (const auto& fan : fans) {
        // Speeds are keyed by sensor key; the minimum is the one the category step has just
        // widened or kept.
        speeds.insert(fan->key(), fan->minValue());
    }
    store.createFanSetWithName(kManualFanSetName, speeds, context);
}

void KRDatabaseBuilder::updateForOldDataInContext(KRSensorDataStore& store,
                                                  const std::shared_ptr<KRStoreContext>& context) {
    const auto fanSets = store.allFanSetsInContext(context);
    for (const auto& fanSet : fanSets) {
        // Only an empty identifier is filled in, so running this at every start leaves repaired
        // sets alone.
        if (fanSet->identifier().isEmpty()) {
            fanSet->setIdentifier(fanSet->name());
        }
    }
    // With no fan set left to attach to, an orphan condition stays as it is.
    if (fanSets.isEmpty()) {
        return;
    }
    for (const auto& condition : store.allFanConditionsInContext(context)) {
        if (!condition->fanSet()) {
            // Relies on allFanSetsInContext returning the newest set last.
            condition->setFanSet(fanSets.last());
        }
    }
}
