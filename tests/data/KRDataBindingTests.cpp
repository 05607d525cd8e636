/*
 * Tests a binding's firing rules: handlers run in binding order at each set, equal values
 * included, and read the current value when called.
 */
#include "core/data/KRDataBinding.h"

#include <gtest/gtest.h>

TEST(KRDataBinding, FiresEveryHandlerInOrderOnEverySetEvenForAnEqualValue) {
    KRDataBinding<int> binding(1);
    std::vector<std::pair<char, int>> calls;
    auto first = binding.bind([&](const int& v) { calls.push_back({'a', v}); });
    // Rebinding a held handler adds no entry, and bind fires nothing: 'a' is first heard through
    // bindAndFire.
    binding.bind(first);
    binding.bindAndFire([&](const int& v) { calls.push_back({'b', v}); });
    EXPECT_EQ(binding.handlers().size(), 2u);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}}));

    calls.clear();
    binding.setValue(1);
    binding.setValue(2);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}, {'a', 2}, {'b', 2}}));
    EXPECT_EQ(binding.value(), 2);
}

TEST(KRDataBinding, EachHandlerReadsTheValueAtItsOwnCall) {
    KRDataBinding<> binding(QStringLiteral("--"));
    QStringList seen;
    binding.bind([&](const QVariant& v) {
        seen << v.toString();
        if (v.toString() == QLatin1String("--")) {
            // This nested set runs both handlers before the outer round reaches the second: one
            // "--", then three "42 °C".
            binding.setValue(QStringLiteral("42 °C"));
        }
    });
    binding.bind([&](const QVariant& v) { seen << v.toString(); });
    binding.fire();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("--"), QStringLiteral("42 °C"),
                                 QStringLiteral("42 °C"), QStringLiteral("42 °C")}));
}
