#include <QtCore/QtGlobal>
#include <QtDBus/QDBusConnection>
#include <gtest/gtest.h>

namespace {

// These tests post language and theme changes. Without a session bus the notifications stay in
// the posting process, so tests of other folders running at the same time on the shared bus do
// not hear them, and these tests hear only their own posts. Unsetting the address is not enough
// on a display: the bus library then finds or starts the display's own session bus, which every
// test process on that display shares. An address where no bus listens leaves none.
const bool withoutSessionBus = [] {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvara-shell-tests-have-no-bus");
    return true;
}();

} // namespace

TEST(KRShellTestBus, NoSessionBusEvenOnADisplay) {
    EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
}
