#pragma once

#include "core/sensing/KRCPULoadInfo.h"

// A load reading with its time in seconds since 1970: one point of the usage history.
struct KRCPULoadInfoItem {
    double timeInterval = 0;
    KRCPULoadInfo loadInfo;
};
