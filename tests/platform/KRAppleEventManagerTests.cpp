/*
 * Drives an event manager with events that have no handler yet, then checks the English names of
 * the interface languages. Dispatched events reach the handler when the main queue is drained, so
 * the counts and the order are read only after a drain. The second test needs no queue and
 * compares two parallel lists.
 */
#include "platform/foundation/KRAppleEventManager.h"
#include "platform/foundation/KRLocale.h"
#include "platform/foundation/KRMainQueue.h"

#include <gtest/gtest.h>

// Events sent before the application handles them wait, in order, for the handler.
TEST(KRAppleEventManager, HoldsEventsUntilTheirHandlerAndKeepsTheirOrder) {
    KRAppleEventManager manager;
    const QString getURL = KRAppleEventManager::kGetURLEventID;
    const QString internet = KRAppleEventManager::kInternetEventClass;
    manager.dispatch({internet, getURL, QStringLiteral("caldrix://one")});
    manager.dispatch(
        {KRAppleEventManager::kCoreEventClass, KRAppleEventManager::kReopenApplicationEventID, {}});
    manager.dispatch({internet, getURL, QStringLiteral("caldrix://two")});
    KRMainQueue::drain();
    // No handler is set yet, so both URL events and the reopen event wait: three in all.
    EXPECT_EQ(manager.pendingCount(), 3u);

    QStringList seen;
    manager.setEventHandler(internet, getURL, [&](const KRAppleEvent& event) {
        seen << event.directObject.toString();
    });
    // Sent after the handler is set but before the drain, this event must still come behind the
    // two held ones.
    manager.dispatch({internet, getURL, QStringLiteral("caldrix://three")});
    KRMainQueue::drain();
    EXPECT_EQ(seen, QStringList({"caldrix://one", "caldrix://two", "caldrix://three"}));
    // The reopen event has another class and ID than the handler, so it alone stays behind.
    EXPECT_EQ(manager.pendingCount(), 1u);

    manager.removeEventHandler(internet, getURL);
    // With one event still held, this offers the limit plus six in total; the count must stop at
    // the limit.
    for (std::size_t i = 0; i < KRAppleEventManager::kPendingLimit + 5; ++i) {
        manager.dispatch({internet, getURL, QString::number(i)});
    }
    KRMainQueue::drain();
    EXPECT_EQ(manager.pendingCount(), KRAppleEventManager::kPendingLimit);
}

TEST(KRLocale, NamesEveryInterfaceLanguageInEnglish) {
    const QStringList codes = {"en", "vi", "zh-Hans", "zh-Hant", "fr", "de",
                               "it", "ja", "ko",      "pt-PT",   "es", "tr"};
    const QStringList names = {"English",
                               "Vietnamese",
                               "Chinese (Simplified)",
                               "Chinese (Traditional)",
                               "French",
                               "German",
                               "Italian",
                               "Japanese",
                               "Korean",
                               "Portuguese (Portugal)",
                               "Spanish",
                               "Turkish"};
    for (qsizetype i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(KRLocale::englishDisplayName(codes[i]), names[i]);
    }
    // An unknown or empty code gives a null string, which isNull tells apart from an empty one.
    EXPECT_TRUE(KRLocale::englishDisplayName("xx").isNull());
    EXPECT_TRUE(KRLocale::englishDisplayName("").isNull());
}
