/*
 * Emits didWake for each notifyWake call, without merging repeated ones.
 */
#include "platform/power/KRWakeSource.h"

void KRWakeSource::notifyWake() {
    emit didWake();
}
