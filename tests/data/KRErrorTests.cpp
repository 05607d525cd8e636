/*
 * Maps error codes to localised messages and checks that an error keeps its code, domain and text
 * together. Codes 1 to 5 have their own text; the others tried share the general one. A message
 * supplied by the caller replaces the lookup.
 */
#include "core/data/KRError.h"

#include "core/data/KRLocalized.h"

#include <gtest/gtest.h>

TEST(KRError, CodesCarryTheirLocalisedMessages) {
    const struct {
        long code;
        const char* key;
    } cases[] = {
        {1, "add-fan-condition-alert-message"},  {2, "invalid-sensor-key-alert-message"},
        {3, "duplicated-sensor-alert-message"},  {4, "cannot-remove-default-sensor-alert-message"},
        {5, "invalid-input-data-alert-message"}, {0, "general-error-alert-message"},
        {6, "general-error-alert-message"},      {-1, "general-error-alert-message"},
    };
    for (const auto& entry : cases) {
        const KRError error = KRError::errorWithCode(entry.code);
        const QString expected = KRLocalized::string(QString::fromLatin1(entry.key));
        // Without this check a lookup that merely echoed its key would make both sides of the next
        // comparison equal.
        EXPECT_NE(expected, QString::fromLatin1(entry.key)) << "no text for " << entry.key;
        EXPECT_EQ(error.localizedDescription(), expected) << entry.code;
        // The fallback changes the text alone: code 6 still reports 6, and -1 still reports -1.
        EXPECT_EQ(error.code(), entry.code);
        EXPECT_EQ(error.domain(), "com.orvenlab");
    }
}

TEST(KRError, GivenMessageOrGeneralOne) {
    const KRError given = KRError::errorWithCode(1, "[SMCWrapper] Read (TC0P) failed");
    EXPECT_EQ(given.localizedDescription(), "[SMCWrapper] Read (TC0P) failed");
    EXPECT_EQ(given.userInfo().size(), 1);

    // A null message selects the general text, not the text belonging to code 2.
    const KRError general = KRError::errorWithCode(2, QString());
    EXPECT_EQ(general.code(), 2);
    EXPECT_EQ(general.localizedDescription(), KRLocalized::string("general-error-alert-message"));
}
