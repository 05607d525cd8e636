#pragma once

#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "tests/data/KRPrivateSessionBus.h"

#include <QtCore/QDir>

#include <memory>

// A process's sensor data store as the data manager makes it (shared suite, store file in this
// test's own data folder, write-only in the helper), on a session bus of the test's own.
struct KRTestSensorStore {
    explicit KRTestSensorStore(unsigned appMode) {
        KRDataManager::setupWithAppMode(appMode);
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/store");
        QDir().mkpath(folder);
        prefs = std::make_shared<KRPrefData>();
        stack = std::make_shared<KRCoreDataStack>(QStringLiteral(":/Database.momd"),
                                                  folder + QStringLiteral("/Database.sqlite"),
                                                  appMode == KRAppModeHelper);
        store = std::make_shared<KRSensorDataStore>(stack, prefs);
    }

    // Made first, so nothing of this test reaches the shared bus.
    KRPrivateSessionBus bus;
    std::shared_ptr<KRPrefData> prefs;
    std::shared_ptr<KRCoreDataStack> stack;
    std::shared_ptr<KRSensorDataStore> store;
};
