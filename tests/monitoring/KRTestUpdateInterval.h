#pragma once

#include "core/data/KRPrefData.h"
#include "core/data/KRSettingsDataStore.h"

// Stores the update interval (2, 5 or 10 s) without the broadcast, which would reach the
// monitors under test as a change.
inline void krWriteUpdateInterval(KRPrefData& prefs, int seconds) {
    prefs.setObject(qint64(seconds == 10  ? 2
                           : seconds == 5 ? 1
                                          : 0),
                    KRSettingsDataStore::kUpdateFrequencyKey);
}
