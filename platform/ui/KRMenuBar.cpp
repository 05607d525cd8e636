/*
 * Keeps one process-wide height, stored as given and without a lock.
 */
#include "platform/ui/KRMenuBar.h"

namespace {
double reportedHeight = 0;
}

double KRMenuBar::height() {
    return reportedHeight;
}

void KRMenuBar::setHeight(double height) {
    reportedHeight = height;
}
