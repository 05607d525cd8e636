/*
 * Holds the set-up steps and the session-bus flag that static initialisers of other sources leave
 * here before main runs, for the test main and the tests to use.
 */
#include "tests/support/KRTestProcess.h"

#include <QtCore/QByteArray>

#include <vector>

namespace {

// Set from static initialisers, so plain constants and function-local statics only.
bool withoutSessionBus = false;

std::vector<KRTestProcess::SetUp>& setUps() {
    // Created on the first call, so a step can be added before this file's own globals are
    // initialised.
    static std::vector<KRTestProcess::SetUp> steps;
    return steps;
}

} // namespace

bool KRTestProcess::addSetUp(SetUp setUp) {
    setUps().push_back(std::move(setUp));
    return true;
}

void KRTestProcess::setUpForSeveralTests() {
    for (const SetUp& setUp : setUps()) {
        setUp();
    }
}

bool KRTestProcess::runWithoutSessionBus() {
    withoutSessionBus = true;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvara-tests-have-no-bus");
    return true;
}

bool KRTestProcess::isWithoutSessionBus() {
    return withoutSessionBus;
}
