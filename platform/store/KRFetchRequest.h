#pragma once

#include "platform/store/KRPredicate.h"
#include "platform/store/KRSortDescriptor.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

// What to fetch: the objects of one entity that match the predicate (all without one), in the
// order of the sort descriptors, at most `fetchLimit` of them (0 = no limit). Unsaved changes of
// the fetching context and its parents are taken into account.
struct KRFetchRequest {
    KRFetchRequest() = default;
    explicit KRFetchRequest(QString entity) : entityName(std::move(entity)) {}

    QString entityName;
    std::optional<KRPredicate> predicate;
    std::vector<KRSortDescriptor> sortDescriptors;
    int fetchLimit = 0;
};
