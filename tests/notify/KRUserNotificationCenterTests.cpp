/*
 * Tests a notification centre against a fake server on a private session bus. Requests go from the
 * centre over D-Bus to the server, which records them; signals sent by the server come back as
 * responses to a recording delegate. Answers arrive asynchronously, so the tests wait for a
 * condition, and where nothing more may arrive they drain the queue for a short while. The centre
 * is reached through current(), so the fixture sets its delegate and categories again before each
 * test.
 */
#include "platform/notify/KRUserNotificationCenter.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/notify/KRFakeNotificationServer.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusServiceWatcher>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// Completes both callbacks at once, on the caller's stack, and keeps what it was given. A test
// sets presentation beforehand to choose the answer for the next request.
class RecordingDelegate : public KRUserNotificationCenterDelegate {
public:
    void userNotificationCenterWillPresentNotification(
        KRUserNotificationCenter&, const KRUserNotification& notification,
        const std::function<void(unsigned)>& completion) override {
        presented.append(notification.request.identifier);
        completion(presentation);
    }
    void userNotificationCenterDidReceiveNotificationResponse(
        KRUserNotificationCenter&, const KRUserNotificationResponse& response,
        const std::function<void()>& completion) override {
        responses.append(response);
        completion();
    }

    // With 0 no presentation option is set, neither banner nor sound.
    unsigned presentation = 0;
    QStringList presented;
    QList<KRUserNotificationResponse> responses;
};

// Builds a request with sound in the category that SetUp registers, so by default it carries the
// Stop Reminding action. The userInfo is there to be found again in the response.
KRUserNotificationRequest overheatRequest(const QString& identifier, const QString& body) {
    KRUserNotificationRequest request;
    request.identifier = identifier;
    request.content.title = QStringLiteral("Temperature Alert");
    request.content.body = body;
    request.content.sound = true;
    request.content.categoryIdentifier = QStringLiteral("overheat");
    request.content.userInfo = {{QStringLiteral("sensorKey"), QStringLiteral("TC0P")}};
    return request;
}

class KRUserNotificationCenterTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        center.setDelegate(delegate);
        center.setNotificationCategories(
            {{QStringLiteral("overheat"),
              {{QStringLiteral("stopRemind"), QStringLiteral("Stop Reminding")}}}});
    }

    // Adds the request and waits for the server's answer; the error, null on success.
    QString add(const KRUserNotificationRequest& request) {
        // The optional keeps "no answer yet" apart from a null error string, which is the sign of
        // success.
        std::optional<QString> result;
        center.addNotificationRequest(request, [&](const QString& error) { result = error; });
        EXPECT_TRUE(krWaitUntil([&] { return result.has_value(); }));
        // After a timeout the text is not null, so callers that test isNull() see a failure.
        return result.value_or(QStringLiteral("no answer"));
    }

    // Made first, so the centre connects to this test's own bus.
    KRPrivateSessionBus bus;
    KRUserNotificationCenter& center = KRUserNotificationCenter::current();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// One server's capabilities with the body and the actions that the same request must produce
// there.
struct CapabilityCase {
    QStringList capabilities;
    QString body;
    QStringList actions;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter, in
// place of a dump of its bytes.
void PrintTo(const CapabilityCase& c, std::ostream* out) {
    *out << c.capabilities.join(QLatin1Char(',')).toStdString();
}

class KRUserNotificationCenterCapabilityTest : public KRUserNotificationCenterTest,
                                               public testing::WithParamInterface<CapabilityCase> {
};

TEST_P(KRUserNotificationCenterCapabilityTest, ServerCapabilitiesDecideMarkupAndActions) {
    KRFakeNotificationServer server(GetParam().capabilities);
    ASSERT_TRUE(server.start());
    // The tags and the ampersand show whether the body is escaped. The %2 must come through
    // untouched, which it would not if the text went through a further QString::arg call.
    auto request = overheatRequest(QStringLiteral("A"), QStringLiteral("CPU <b>1</b> & %2"));
    // The subtitle has no field of its own in Notify, so it is expected as the first line of the
    // body.
    request.content.subtitle = QStringLiteral("Proximity");
    ASSERT_TRUE(add(request).isNull());
    ASSERT_EQ(server.calls().size(), 1);
    const auto& call = server.calls().first();
    EXPECT_EQ(call.summary, QStringLiteral("Temperature Alert"));
    EXPECT_EQ(call.body, GetParam().body);
    EXPECT_EQ(call.actions, GetParam().actions);
    // 0 asks for a new notification and not a replacement; the -1 below leaves the expiry time to
    // the server.
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.expireTimeout, -1);
    EXPECT_EQ(call.hints.value(QStringLiteral("sound-name")).toString(),
              KRUserNotificationCenter::kSoundName);
    EXPECT_FALSE(call.hints.contains(QStringLiteral("suppress-sound")));

    // Asked once per server; a notification without sound asks for silence.
    request.content.sound = false;
    // A category that was never registered has no actions, even on a server that supports them.
    request.content.categoryIdentifier = QStringLiteral("unknown");
    ASSERT_TRUE(add(request).isNull());
    // Two requests have been sent by now, but the capabilities were fetched once and then reused.
    EXPECT_EQ(server.capabilityQueries(), 1);
    EXPECT_TRUE(server.calls().last().hints.value(QStringLiteral("suppress-sound")).toBool());
    EXPECT_FALSE(server.calls().last().hints.contains(QStringLiteral("sound-name")));
    EXPECT_TRUE(server.calls().last().actions.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, KRUserNotificationCenterCapabilityTest,
    testing::Values(
        CapabilityCase{KRFakeNotificationServer::allCapabilities(),
                       QStringLiteral("Proximity\nCPU &lt;b&gt;1&lt;/b&gt; &amp; %2"),
                       {QStringLiteral("stopRemind"), QStringLiteral("Stop Reminding")}},
        CapabilityCase{
            {QStringLiteral("body")}, QStringLiteral("Proximity\nCPU <b>1</b> & %2"), {}}),
    [](const testing::TestParamInfo<CapabilityCase>& info) {
        // Test names must be unique within a suite, so a third case needs a name of its own here.
        return info.index == 0 ? std::string("MarkupAndActions") : std::string("PlainBodyOnly");
    });

TEST_F(KRUserNotificationCenterTest, ActionOfOurNotificationIsAnsweredOnceAndClosesIt) {
    KRFakeNotificationServer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(add(overheatRequest(QStringLiteral("A"), QStringLiteral("a"))).isNull());
    ASSERT_TRUE(add(overheatRequest(QStringLiteral("B"), QStringLiteral("b"))).isNull());
    const uint first = server.calls().at(0).id;
    const uint second = server.calls().at(1).id;

    // Another application's notification, and one the user dismissed, give no response.
    server.invokeAction(first + 100, QStringLiteral("stopRemind"));
    // Reason 2 stands for a dismissal by the user. From then on the centre must ignore actions for
    // this id.
    server.close(second, 2);
    server.invokeAction(second, QStringLiteral("stopRemind"));
    server.invokeAction(first, QStringLiteral("stopRemind"));
    // Signals from one sender arrive in order, so once this response is in, the two earlier
    // actions have already been dealt with.
    ASSERT_TRUE(krWaitUntil([&] { return !delegate->responses.isEmpty(); }));
    // The same action again: the notification has been answered and must not be answered twice.
    server.invokeAction(first, QStringLiteral("stopRemind"));
    ASSERT_TRUE(krWaitUntil([&] { return !server.closeRequests().isEmpty(); }));
    // There is no event to wait for when nothing should happen, so this leaves time for an
    // unwanted second response to show up.
    KRMainQueue::drainFor(std::chrono::milliseconds(100));

    ASSERT_EQ(delegate->responses.size(), 1);
    const KRUserNotificationResponse& response = delegate->responses.first();
    EXPECT_EQ(response.actionIdentifier, QStringLiteral("stopRemind"));
    EXPECT_EQ(response.notification.request.identifier, QStringLiteral("A"));
    EXPECT_EQ(response.notification.request.content.categoryIdentifier, QStringLiteral("overheat"));
    EXPECT_EQ(response.notification.request.content.userInfo.value(QStringLiteral("sensorKey")),
              QStringLiteral("TC0P"));
    EXPECT_TRUE(response.notification.date.isValid());
    // Only the answered notification is closed on request; the dismissed one is already gone.
    EXPECT_EQ(server.closeRequests(), QList<uint>{first});
}

TEST_F(KRUserNotificationCenterTest, OnlyTheNewestNotificationsAwaitAnAnswer) {
    KRFakeNotificationServer server;
    ASSERT_TRUE(server.start());
    // One more than the centre keeps track of, so that the request with identifier 0 is pushed out
    // by the last one.
    const int count = int(KRUserNotificationCenter::kMaxTrackedNotifications) + 1;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(add(overheatRequest(QString::number(i), QStringLiteral("x"))).isNull());
    }
    // The oldest is invoked before the newest. Its signal arrives first, so a response to it would
    // be in the list ahead of the expected one.
    server.invokeAction(server.calls().first().id, QStringLiteral("stopRemind"));
    server.invokeAction(server.calls().last().id, QStringLiteral("stopRemind"));
    ASSERT_TRUE(krWaitUntil([&] { return !delegate->responses.isEmpty(); }));
    KRMainQueue::drainFor(std::chrono::milliseconds(100));
    ASSERT_EQ(delegate->responses.size(), 1);
    // Identifiers count from 0, so the newest is count - 1.
    EXPECT_EQ(delegate->responses.first().notification.request.identifier,
              QString::number(count - 1));
}

// Without an owner of the service name, requests, authorization and settings still have to call
// back, with an error or a denial. The same centre must then work as soon as a server starts.
TEST_F(KRUserNotificationCenterTest, WithoutAServerRequestsFailQuietlyUntilOneAppears) {
    std::optional<bool> granted;
    center.requestAuthorization(KRUserNotificationCenter::AuthorizationAlert |
                                    KRUserNotificationCenter::AuthorizationSound,
                                [&](bool answer, const QString& error) {
                                    // The answer is stored in an optional, so a refusal can be
                                    // told apart from a callback that has not come.
                                    granted = answer;
                                    EXPECT_FALSE(error.isEmpty());
                                });
    EXPECT_FALSE(add(overheatRequest(QStringLiteral("A"), QStringLiteral("a"))).isNull());
    ASSERT_TRUE(krWaitUntil([&] { return granted.has_value(); }));
    EXPECT_FALSE(*granted);
    std::optional<KRUserNotificationSettings> settings;
    center.getNotificationSettings([&](const KRUserNotificationSettings& s) { settings = s; });
    ASSERT_TRUE(krWaitUntil([&] { return settings.has_value(); }));
    EXPECT_EQ(settings->authorizationStatus, KRUserNotificationSettings::AuthorizationDenied);

    // This server offers neither body-markup nor sound, and the settings below have to reflect
    // that.
    KRFakeNotificationServer server({QStringLiteral("body"), QStringLiteral("actions")});
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(add(overheatRequest(QStringLiteral("B"), QStringLiteral("b"))).isNull());
    ASSERT_EQ(server.calls().size(), 1);
    // Without the reset the wait below would end at once on the settings from before the server
    // started.
    settings.reset();
    center.getNotificationSettings([&](const KRUserNotificationSettings& s) { settings = s; });
    ASSERT_TRUE(krWaitUntil([&] { return settings.has_value(); }));
    EXPECT_EQ(settings->authorizationStatus, KRUserNotificationSettings::AuthorizationAuthorized);
    EXPECT_TRUE(settings->actionsSupported);
    EXPECT_FALSE(settings->bodyMarkupSupported);
    EXPECT_FALSE(settings->soundEnabled);
    EXPECT_EQ(settings->serverName, QStringLiteral("fake"));
}

TEST_F(KRUserNotificationCenterTest, ANewServerIsAskedAgainAndKnowsNoneOfTheOldIds) {
    // Told after the centre's own watcher, on the same connection.
    QStringList owners;
    QDBusServiceWatcher watcher(KRUserNotificationCenter::kServiceName,
                                QDBusConnection::sessionBus(),
                                QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(
        &watcher, &QDBusServiceWatcher::serviceOwnerChanged,
        [&](const QString&, const QString&, const QString& owner) { owners.append(owner); });
    // Held by pointer so that the test can destroy it midway, which takes its name off the bus.
    auto old = std::make_unique<KRFakeNotificationServer>();
    ASSERT_TRUE(old->start());
    ASSERT_TRUE(add(overheatRequest(QStringLiteral("A"), QStringLiteral("<a>"))).isNull());
    // The first server supports markup, so the angle brackets are escaped.
    EXPECT_EQ(old->calls().first().body, QStringLiteral("&lt;a&gt;"));
    old.reset();
    KRFakeNotificationServer server({QStringLiteral("body"), QStringLiteral("actions")});
    ASSERT_TRUE(server.start());
    // The owners arrive as the old server, an empty string when it leaves, then the new server. A
    // size of two alone would already be met at the empty string, so the last entry must also name
    // an owner.
    ASSERT_TRUE(krWaitUntil([&] { return owners.size() >= 2 && !owners.last().isEmpty(); }));

    ASSERT_TRUE(add(overheatRequest(QStringLiteral("B"), QStringLiteral("<b>"))).isNull());
    EXPECT_EQ(server.capabilityQueries(), 1);
    // Sent unescaped, because the new server has no markup. Capabilities remembered from the old
    // server would have given an escaped body.
    EXPECT_EQ(server.calls().first().body, QStringLiteral("<b>"));
    // The new server's first id is the old one's too: only B answers to it.
    server.invokeAction(server.calls().first().id, QStringLiteral("stopRemind"));
    // Had the centre kept the old table, id 1 could still have led to A.
    ASSERT_TRUE(krWaitUntil([&] { return !delegate->responses.isEmpty(); }));
    EXPECT_EQ(delegate->responses.first().notification.request.identifier, QStringLiteral("B"));
}

// While the application is frontmost the delegate is asked first, and its answer decides whether
// the server hears of the request and whether it makes a sound.
TEST_F(KRUserNotificationCenterTest, WhileFrontmostTheDelegateDecidesThePresentation) {
    KRFakeNotificationServer server;
    ASSERT_TRUE(server.start());
    center.setFrontmostQuery([] { return true; });

    // Sound without a banner sends nothing to the server, yet the request still completes without
    // an error.
    delegate->presentation = KRUserNotificationCenter::PresentationSound;
    EXPECT_TRUE(add(overheatRequest(QStringLiteral("A"), QStringLiteral("a"))).isNull());
    // The request itself asks for sound, but the delegate's answer leaves it out, so the call must
    // carry suppress-sound.
    delegate->presentation = KRUserNotificationCenter::PresentationBanner;
    EXPECT_TRUE(add(overheatRequest(QStringLiteral("B"), QStringLiteral("b"))).isNull());
    delegate->presentation =
        KRUserNotificationCenter::PresentationBanner | KRUserNotificationCenter::PresentationSound;
    EXPECT_TRUE(add(overheatRequest(QStringLiteral("C"), QStringLiteral("c"))).isNull());
    EXPECT_EQ(delegate->presented, (QStringList{"A", "B", "C"}));
    // Three requests were presented to the delegate, but only B and C reached the server, so index
    // 0 is B.
    ASSERT_EQ(server.calls().size(), 2);
    EXPECT_EQ(server.calls().at(0).body, QStringLiteral("b"));
    EXPECT_TRUE(server.calls().at(0).hints.value(QStringLiteral("suppress-sound")).toBool());
    EXPECT_EQ(server.calls().at(1).hints.value(QStringLiteral("sound-name")).toString(),
              KRUserNotificationCenter::kSoundName);

    // Without a delegate nothing is presented while frontmost.
    center.setDelegate(nullptr);
    EXPECT_TRUE(add(overheatRequest(QStringLiteral("D"), QStringLiteral("d"))).isNull());
    // D completes without an error too, but the count stays at the two calls from before.
    EXPECT_EQ(server.calls().size(), 2);
}

} // namespace
