/*
 * Checks how menu items, dropdown sections and notification rules turn into dictionaries and back.
 * Tables of cases pair an object or a stored dictionary with the exact result expected, and many
 * results also pass through the shared preferences, where a value's type could change. The
 * remaining tests cover damaged input, image lookup, equality and the threshold comparison.
 */
#include "core/data/KRDropdownItem.h"
#include "core/data/KRMenuItem.h"
#include "core/data/KRNotification.h"
#include "core/data/KRPrefData.h"
#include "tests/foundation/KRTestWait.h"

#include <gtest/gtest.h>

#include <concepts>

namespace {

// The dictionary after a trip through the shared suite, as another process reads it.
QVariantMap throughSuite(const QVariantMap& dictionary) {
    // A unique key keeps other runs and other calls from overwriting the value between the write
    // and the read.
    const QString key = krUniqueName(QStringLiteral("KRModelRoundTrip"));
    KRPrefData().setObject(QVariantList{dictionary}, key);
    // A second KRPrefData object does the reading. If the entry is missing, value(0) yields an
    // empty map, so the caller's comparison fails without an index error.
    return KRPrefData().objectForKey(key).toList().value(0).toMap();
}

} // namespace

TEST(KRMenuItemModel, DictionaryRoundTrip) {
    struct Case {
        const char* name;
        KRMenuItem item;
        QVariantMap written;
        // The type expected after reading, which can differ from the one constructed: type 7 is
        // written as text and comes back as 1.
        unsigned typeBack;
    };
    const Case cases[] = {
        {"label",
         KRMenuItem("cpu_label", 0, 1, "CPU", "CPU", QString()),
         {{"identifier", "cpu_label"},
          {"type", "label"},
          {"sourceType", "cpu"},
          {"title", "CPU"},
          {"value", "CPU"},
          {"image", ""}},
         0},
        {"unknown type written as text",
         KRMenuItem("TC0P", 7, 0, "CPU", "40°", QString()),
         {{"identifier", "TC0P"},
          {"type", "text"},
          {"sourceType", "sensor"},
          {"title", "CPU"},
          {"value", "40°"},
          {"image", ""}},
         1},
        {"missing strings written empty",
         KRMenuItem(QString(), 3, 5, QString(), QString(), QString()),
         {{"identifier", ""},
          {"type", "spacer"},
          {"sourceType", "sensor"},
          {"title", ""},
          {"value", ""},
          {"image", ""}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item.toDictionary(), c.written);
        const KRMenuItem back = KRMenuItem::itemFromDictionary(throughSuite(c.item.toDictionary()));
        EXPECT_EQ(back.type(), c.typeBack);
        // Writing the item that was read must give the same dictionary again, so repeated saves do
        // not alter stored data.
        EXPECT_EQ(back.toDictionary(), c.written);
        // Empty, not missing: the fields read back as empty strings.
        EXPECT_FALSE(back.title().isNull());
        EXPECT_FALSE(back.value().isNull());
        EXPECT_FALSE(back.imageName().isNull());
    }
}

TEST(KRMenuItemModel, ReadingToleratesMissingUnknownAndMistypedEntries) {
    // An empty dictionary gives null strings and the defaults text (1) and sensor (0), unlike
    // stored empty strings, which stay non-null.
    const KRMenuItem empty = KRMenuItem::itemFromDictionary({});
    EXPECT_TRUE(empty.identifier().isNull());
    EXPECT_EQ(empty.type(), 1u);
    EXPECT_EQ(empty.sourceType(), 0u);
    EXPECT_TRUE(empty.title().isNull());
    EXPECT_TRUE(empty.image().isNull());

    // Matching is case-sensitive: Icon with a capital is unknown and falls back to text, 1. The
    // source type below treats CPU the same way and falls back to 0.
    for (const auto& [text, type] : std::initializer_list<std::pair<const char*, unsigned>>{
             {"label", 0}, {"text", 1}, {"icon", 2}, {"spacer", 3}, {"custom", 4}, {"Icon", 1}}) {
        EXPECT_EQ(KRMenuItem::typeFromString(QString::fromLatin1(text)), type) << text;
    }
    EXPECT_EQ(KRMenuItem::sourceTypeFromString("cpu"), 1u);
    EXPECT_EQ(KRMenuItem::sourceTypeFromString("CPU"), 0u);

    // Mistyped entries are read as missing, and list elements that are no dictionaries are
    // skipped rather than turned into items with an empty identifier.
    const QVariantList stored = {
        QVariantMap{{"identifier", 5}, {"title", QVariantList{"x"}}, {"type", "icon"}},
        QStringLiteral("TC0P"),
        QVariantMap{{"identifier", "TA0P"}},
    };
    const QList<KRMenuItem> items = KRMenuItem::itemsFromDictionaries(stored);
    // Three elements give two items. The bare string is skipped, while the first dictionary is
    // kept because its type is readable even though its identifier and title are not.
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].identifier().isNull());
    EXPECT_TRUE(items[0].title().isNull());
    EXPECT_EQ(items[0].type(), 2u);
    EXPECT_EQ(items[1].identifier(), QStringLiteral("TA0P"));

    // A missing list stays missing, whereas an empty list becomes an empty array; callers can tell
    // the two apart.
    EXPECT_FALSE(KRMenuItem::itemsToDictionaries(std::nullopt));
    EXPECT_EQ(KRMenuItem::itemsToDictionaries(QList<KRMenuItem>()), QVariantList());
}

TEST(KRMenuItemModel, ImageComesFromTheResources) {
    KRMenuItem item("cpu_icon", 2, 1, "Icon", QString(), "menu_icon_cpu");
    EXPECT_FALSE(item.image().isNull());
    // Looks up the image again under the new name, so the one found before must not linger.
    item.setImageName("no_such_image");
    EXPECT_TRUE(item.image().isNull());
}

TEST(KRDropdownItemModel, DictionaryRoundTripAlwaysWritesCustom) {
    // The stored type is label, the source is an unknown name and the position flag is absent.
    // They read as 0, sensor and false.
    const QVariantMap stored = {{"identifier", "fan_control"},
                                {"type", "label"},
                                {"sourceType", "gpu"},
                                {"title", "Fan Control"},
                                {"enabled", true}};
    const KRDropdownItem item = KRDropdownItem::itemFromDictionary(stored);
    EXPECT_EQ(item.type(), 0u);
    EXPECT_EQ(item.sourceType(), 0u);
    EXPECT_TRUE(item.enabled());
    EXPECT_FALSE(item.canChangePosition());
    const QVariantMap written = {
        {"identifier", "fan_control"}, {"type", "custom"}, {"sourceType", "sensor"},
        {"title", "Fan Control"},      {"enabled", true},  {"canChangePosition", false}};
    EXPECT_EQ(item.toDictionary(), written);
    // Type 3 is not kept: it is written as custom and reads back as 0, while the source type 1
    // survives the trip.
    const KRDropdownItem processor("cpu_uptime", 3, 1, QString(), false, true);
    const KRDropdownItem back =
        KRDropdownItem::itemFromDictionary(throughSuite(processor.toDictionary()));
    EXPECT_EQ(back.type(), 0u);
    EXPECT_EQ(back.sourceType(), 1u);
    EXPECT_EQ(back.title(), QStringLiteral(""));
    EXPECT_FALSE(back.title().isNull());
    EXPECT_FALSE(back.enabled());
    EXPECT_TRUE(back.canChangePosition());
    // A stored flag of another kind is read as off.
    EXPECT_FALSE(KRDropdownItem::itemFromDictionary({{"enabled", "yes"}}).enabled());
    EXPECT_FALSE(KRDropdownItem::itemsToDictionaries(std::nullopt));
}

TEST(KRMenuItemModel, EqualityAndHashByIdentifierWithinOneClass) {
    const KRDropdownItem a("Fan", 0, 0, "Fans", true, true);
    // Differs from a in source type, title and both flags, so equality and hash can rest on the
    // identifier alone.
    const KRDropdownItem b("Fan", 0, 1, "Other title", false, false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, KRDropdownItem("Power", 0, 0, "Fans", true, true));
    const KRMenuItem m("TC0P", 1, 0, "CPU", "40", QString());
    EXPECT_EQ(m, KRMenuItem("TC0P", 2, 1, QString(), QString(), "menu_icon_cpu"));
    // The hash equals that of the plain identifier string, in step with equality: equal items must
    // hash alike to work in hashed containers.
    EXPECT_EQ(qHash(m), qHash(QStringLiteral("TC0P")));
    // A menu item and a section with the same identifier are never equal: they cannot even be
    // compared.
    static_assert(!std::equality_comparable_with<KRMenuItem, KRDropdownItem>);
}

TEST(KRNotificationModel, DictionaryRoundTrip) {
    struct Case {
        const char* name;
        QVariantMap stored;
        unsigned repeatMode;
        // The delay in seconds that follows from the mode: in these cases 2 gives 30, 3 gives 60,
        // 5 gives 300 and 0 gives 0.
        qint64 repeatDelays;
        unsigned sourceType;
        qint64 firedMSecs; // 0: unset
    };
    // The stamp is stored in seconds, so 1700000000.25 becomes 1700000000250 ms. A stored 0.0
    // means not fired, not the start of 1970. Mode 2.7 is cut to 2, while 6, -1 and the text "3"
    // fall back to 0.
    const Case cases[] = {
        {"fired, repeat 60 s",
         {{"repeatMode", 3}, {"lastTimeFired", 1700000000.25}, {"sourceType", "cpu"}},
         3,
         60,
         1,
         1700000000250},
        {"fractional mode is cut", {{"repeatMode", 2.7}, {"lastTimeFired", 0.0}}, 2, 30, 0, 0},
        {"mode 5", {{"repeatMode", 5}}, 5, 300, 0, 0},
        {"mode out of range", {{"repeatMode", 6}, {"sourceType", "sensor"}}, 0, 0, 0, 0},
        {"negative mode", {{"repeatMode", -1}}, 0, 0, 0, 0},
        {"mode as text", {{"repeatMode", "3"}, {"lastTimeFired", "yesterday"}}, 0, 0, 0, 0},
        {"missing", {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap stored = c.stored;
        // Identifier and threshold are the same for each case, which keeps the table to the fields
        // under test.
        stored.insert("identifier", "TC0P");
        stored.insert("threshold", 80);
        const auto rule = KRNotification::itemFromDictionary(stored);
        EXPECT_EQ(rule->repeatMode(), c.repeatMode);
        EXPECT_EQ(rule->repeatDelays(), c.repeatDelays);
        EXPECT_EQ(rule->sourceType(), c.sourceType);
        EXPECT_EQ(rule->lastTimeFired().isValid(), c.firedMSecs != 0);
        if (c.firedMSecs != 0) {
            EXPECT_EQ(rule->lastTimeFired().toMSecsSinceEpoch(), c.firedMSecs);
        }
        const QVariantMap written = rule->toDictionary();
        // The number of entries stays at seven even when the input lacked most of them, as a
        // missing name is written as an empty string.
        EXPECT_EQ(written.size(), 7);
        EXPECT_EQ(written.value("name"), QVariant(QStringLiteral("")));
        const auto back = KRNotification::itemFromDictionary(throughSuite(written));
        // Compares whole dictionaries, so an unset stamp must also come back as unset.
        EXPECT_EQ(back->toDictionary(), written);
    }
    // The stamp keeps its fraction of a second through the suite.
    const auto fired = KRNotification::itemFromDictionary({{"lastTimeFired", 1700000000.25}});
    // The fraction .25 is exact in binary, so the comparison needs no tolerance.
    EXPECT_EQ(throughSuite(fired->toDictionary()).value("lastTimeFired").toDouble(), 1700000000.25);
    EXPECT_EQ(KRNotification::itemsToDictionaries({}), QVariantList());
}

TEST(KRNotificationModel, ThresholdIsMetByTheRoundedValue) {
    auto rule = KRNotification::itemFromDictionary({{"threshold", 80}});
    // 79.5 rounds to 80 and meets the threshold of 80; 79.4 rounds to 79 and does not.
    EXPECT_TRUE(rule->isMetByValue(79.5));
    EXPECT_TRUE(rule->isMetByValue(80));
    EXPECT_FALSE(rule->isMetByValue(79.4));
    // A damaged stored rule without a threshold is never met, and is written without one.
    auto broken = KRNotification::itemFromDictionary({{"threshold", "hot"}});
    EXPECT_FALSE(broken->threshold());
    // Were the unreadable threshold taken as 0, this huge value would meet it and the damaged rule
    // would fire.
    EXPECT_FALSE(broken->isMetByValue(1e9));
    EXPECT_FALSE(broken->toDictionary().contains("threshold"));
}
