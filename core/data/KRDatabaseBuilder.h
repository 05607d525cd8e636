#pragma once

#include "core/sensing/KRSensorReader.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class KRSensorDataStore;
class KRStoreContext;

// The steps of the main application's database build. The file steps replace store files, so
// they run before the process first opens the store; the data-set steps run on one private
// context on the data manager's queue.
class KRDatabaseBuilder {
public:
    // The category names by type: temperature 0, fan 1, voltage 2, current 3, power 4.
    static const QStringList kCategoryNames;
    static const QString kManualFanSetName;
    static const QString kLegacyDatabaseName;
    static const QStringList kStoreFileNames;

    // Removes the legacy database and moves the store from the legacy container, in the
    // application's own folders.
    static void backwardCompability();
    // "db.realm" and its companions ".lock", ".note", ".management" in the container; failures
    // are ignored.
    static void removeRealmDatabase(const QString& containerPath);
    // Copies the store files from the old container into the new one, replacing the store files
    // there. The old folder goes only when every store file it held was copied, so a failed
    // copy is tried again at the next start; a stale companion file of the new folder that
    // cannot be removed stops the move before anything is replaced.
    static void migrateLegacyAppGroupDataIfNeeded(const QString& oldFolder,
                                                  const QString& newFolder);

    // Categories and sensor rows, the first fan set, repairs of old rows, and the save, on the
    // calling thread.
    static void buildDataSet(KRSensorDataStore& store,
                             const std::shared_ptr<KRStoreContext>& context,
                             const KRSensorReader::SensorList& sensors);
    // One Category per type, each holding the rows of the reader's sensors of its type in the
    // reader's order; rows of sensors no longer reported stay in the store, outside any
    // category. A fan keeps the wider of its stored and reported range.
    static void buildSensorCategoriesInContext(KRSensorDataStore& store,
                                               const std::shared_ptr<KRStoreContext>& context,
                                               const KRSensorReader::SensorList& sensors);
    // The fan set "Manual" at every fan's minimum, while there is no fan set and some fan.
    static void buildFanSetsInContext(KRSensorDataStore& store,
                                      const std::shared_ptr<KRStoreContext>& context);
    // Fan sets without identifier take their name; fan conditions without fan set take the
    // newest one, when there is one.
    static void updateForOldDataInContext(KRSensorDataStore& store,
                                          const std::shared_ptr<KRStoreContext>& context);
};
