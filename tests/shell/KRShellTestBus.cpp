#include "tests/support/KRTestProcess.h"

#include <QtDBus/QDBusConnection>
#include <gtest/gtest.h>

namespace {

// These tests post language and theme changes. Without a session bus the notifications stay in
// the posting process, so tests of other folders running at the same time on the shared bus do
// not hear them, and these tests hear only their own posts.
const bool withoutSessionBus = KRTestProcess::runWithoutSessionBus();

} // namespace

TEST(KRShellTestBus, NoSessionBusEvenOnADisplay) {
    EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
}
