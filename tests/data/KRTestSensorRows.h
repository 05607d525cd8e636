/*
 * Builds a sensor row for a test by asking the store for the category and then the row, both in
 * the same view context, and filling in its fields; the helper itself makes no save call.
 */
#pragma once

#include "core/data/KRCoreDataStack.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "platform/store/KRStoreContext.h"

#include <QtCore/QStringList>

#include <memory>

// A stored sensor row in the view context, in the category of its type (made when missing).
inline std::shared_ptr<KRSensorEntity> krAddSensorRow(KRSensorDataStore& store, qint16 type,
                                                      const QString& key, double value = 50,
                                                      double maxValue = 100,
                                                      qint16 sourceType = 0) {
    // Indexed by type, so the order matters: type 1 gives "Fan". A type outside 0 to 4 gives an
    // empty name, because QStringList::value returns a default string instead of asserting.
    static const QStringList names = {"Temperature", "Fan", "Voltage", "Current", "Power"};
    const auto context = store.coreDataStack()->viewContext();
    auto category = store.createOrUpdateCategoryWithName(names.value(type), context);
    category->setType(type);
    auto row = store.createSensorWithKey(key, context);
    row->setName(key + QStringLiteral(" name"));
    row->setFullName(key + QStringLiteral(" full"));
    row->setGroup(1);
    row->setValue(value);
    row->setMaxValue(maxValue);
    row->setSourceType(sourceType);
    row->setCategory(category);
    return row;
}
