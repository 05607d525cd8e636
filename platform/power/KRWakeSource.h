#pragma once

#include <QtCore/QObject>

// Tells when the system has woken from sleep, on the main thread. This base is told by hand
// (tests, or a source of its own); KRLogindWakeSource listens to the login manager.
class KRWakeSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void notifyWake();

signals:
    void didWake();
};
