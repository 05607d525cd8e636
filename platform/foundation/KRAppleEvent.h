#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

// An event another program sends the application: a class and an identifier of four
// characters each, and the direct object ("----") the event is about.
struct KRAppleEvent {
    QString eventClass;
    QString eventID;
    QVariant directObject;
};
