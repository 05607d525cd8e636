#include "core/sensing/KRCPUInfo.h"

QString KRCPUInfo::shortBrand() const {
    return QString(brand).remove(QStringLiteral("Apple "));
}
