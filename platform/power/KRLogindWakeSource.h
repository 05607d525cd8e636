#pragma once

#include "platform/power/KRWakeSource.h"

// The system's wake as the login manager announces it on the system bus: PrepareForSleep with
// false once the machine runs again. Without a system bus or a login manager it never fires.
class KRLogindWakeSource : public KRWakeSource {
    Q_OBJECT

public:
    explicit KRLogindWakeSource(QObject* parent = nullptr);

    bool isListening() const { return listening_; }

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool listening_ = false;
};
