/*
 * Fixes the exact output of the static string helpers, including where a result must be empty
 * rather than null. It covers plain replacement, the two blank-folding helpers, the regex helpers
 * and the comma swap for CSV. The cases share no state, so they can run in any order.
 */
#include "core/data/KRStringExtension.h"

#include <gtest/gtest.h>

TEST(KRStringExtension, ReplaceEveryOccurrence) {
    EXPECT_EQ(KRStringExtension::replace("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(KRStringExtension::replace("a-b-c", "-", QString()), "abc");
    // An empty target would otherwise insert the replacement between every character.
    EXPECT_EQ(KRStringExtension::replace("abc", "", "x"), "abc");
    EXPECT_EQ(KRStringExtension::replace("abc", QString(), "x"), "abc");
}

TEST(KRStringExtension, TrimWhitespaceFoldsInnerBlanks) {
    EXPECT_EQ(KRStringExtension::trimWhitespace("   Intel    Core i7\n"), "Intel Core i7");
    EXPECT_EQ(KRStringExtension::trimWhitespace("a     b"), "a b");
    EXPECT_EQ(KRStringExtension::trimWhitespace(""), "");
}

TEST(KRStringExtension, CondenseWhitespaceKeepsEnds) {
    // The tab survives while the two spaces after it become one, so runs of spaces fold but a tab
    // is not treated as one.
    EXPECT_EQ(KRStringExtension::condenseWhitespace(" a\t  b   c"), " a\t b c");
    EXPECT_EQ(KRStringExtension::condenseWhitespace("  x  "), " x ");
}

TEST(KRStringExtension, PatternHelpers) {
    const QString load = "load averages:  1.52   1.40 1.33";
    EXPECT_EQ(KRStringExtension::getPattern(load, "[0-9.]+ +[0-9.]+ +[0-9.]+"), "1.52 1.40 1.33");
    EXPECT_EQ(KRStringExtension::getPattern(load, "xyz"), "");
    EXPECT_EQ(KRStringExtension::getPattern(load, "(unclosed"), "");
    // Qt compares a null QString equal to "", so only isNull() shows that a bad pattern gives an
    // empty string here, while trimPattern gives null.
    EXPECT_FALSE(KRStringExtension::getPattern(load, "(unclosed").isNull());

    EXPECT_EQ(KRStringExtension::trimPattern("a1b22c", "[0-9]+"), "abc");
    EXPECT_TRUE(KRStringExtension::trimPattern("a1b22c", "[").isNull());

    // The lower-case pattern must match "(R)" and "(TM)", so matching ignores case.
    EXPECT_EQ(KRStringExtension::removedRegexMatchesWithPattern("Intel(R) Core(TM) CPU",
                                                                "\\(r\\)|\\(tm\\)", ""),
              "Intel Core CPU");
    EXPECT_EQ(KRStringExtension::removedRegexMatchesWithPattern("M1 Pro", "(m)(\\d)", "\\2\\1"),
              "1M Pro");
}

TEST(KRStringExtension, CSVContentHasNoCommas) {
    EXPECT_EQ(KRStringExtension::formattedForCSVContent("1,2,,3"), "1;2;;3");
}
