#pragma once

#include <QtCore/QString>

// One sort key of a fetch: a key path (as in KRPredicate) and its direction. Missing values sort
// first in ascending order; ties keep the order of insertion.
struct KRSortDescriptor {
    QString keyPath;
    bool ascending = true;
};
