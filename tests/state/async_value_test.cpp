/*
 * Checks how an AsyncValue keeps earlier data through later loading and error states, how its
 * states print, and which accessors a temporary allows. States are chained through withPrevious,
 * each taking the one before it, so a single number can be followed from one end to the other. The
 * lifetime rules are checked partly by static_assert, so breaking one of those stops the build
 * instead of failing a test.
 */
#include "state/async_value.h"

#include <gtest/gtest.h>
#include <type_traits>

using namespace zelno;

TEST(AsyncValue, CarriesPreviousDataThroughLoadingAndError) {
    auto data = AsyncValue<int>::data(3);
    auto loading = AsyncValue<int>::loading().withPrevious(data);
    EXPECT_TRUE(loading.isLoading());
    ASSERT_TRUE(loading.hasValue());
    EXPECT_EQ(*loading.valueOrNull(), 3);

    // The previous state is itself a loading one, so the 3 must come from what it carries.
    auto failed = AsyncValue<int>::error(std::runtime_error("boom")).withPrevious(loading);
    EXPECT_TRUE(failed.isError());
    EXPECT_EQ(*failed.valueOrNull(), 3);
    // Carried data does not satisfy requireValue(): an error state throws its stored error even
    // though valueOrNull() still gives 3.
    EXPECT_THROW(failed.requireValue(), std::runtime_error);

    // The error is carried along with the data, so a loading state can report hasError().
    auto reloading = AsyncValue<int>::loading().withPrevious(failed);
    EXPECT_TRUE(reloading.hasError());
    EXPECT_EQ(*reloading.valueOrNull(), 3);

    // New data replaces everything: neither the old 3 nor the error takes part in the comparison.
    EXPECT_EQ(AsyncValue<int>::data(4).withPrevious(failed), AsyncValue<int>::data(4));
}

TEST(AsyncValue, TextForms) {
    EXPECT_EQ(textOf(AsyncValue<int>::loading()), "AsyncLoading()");
    EXPECT_EQ(textOf(AsyncValue<int>::data(2)), "AsyncData(value: 2)");
    EXPECT_EQ(textOf(AsyncValue<QString>::error(std::runtime_error("bad"))), "AsyncError(error: bad)");
}

TEST(AsyncValue, RequireValueOfATemporaryIsACopyThatOutlivesTheTemporary) {
    static_assert(std::is_same_v<decltype(AsyncValue<QString>::data({}).requireValue()), QString>);
    // A named value hands out a reference and so avoids the copy; the caller must keep that value
    // alive.
    static_assert(std::is_same_v<decltype(std::declval<const AsyncValue<QString>&>().requireValue()), const QString&>);
    // The pattern of `ref.read(provider).requireValue()`: a reference into the temporary would dangle here.
    const auto& kept = AsyncValue<QString>::data(QStringLiteral("kept")).requireValue();
    EXPECT_EQ(kept, QStringLiteral("kept"));
    EXPECT_THROW(AsyncValue<QString>::loading().requireValue(), std::logic_error);
}

// `ref.read(provider).valueOrNull()` would point into a destroyed temporary: it does not compile; a named value does.
template <typename V>
concept PointsIntoItself = requires(V&& value) {
    // The forward restores the value category: a plain type V makes this a call on an rvalue,
    // while a reference type makes it a call on an lvalue.
    std::forward<V>(value).valueOrNull();
};

TEST(AsyncValue, ValueOrNullIsOnlyForANamedValue) {
    static_assert(!PointsIntoItself<AsyncValue<QString>>);
    // The const temporary needs its own check, because a const rvalue could still bind to an
    // overload taking a const lvalue.
    static_assert(!PointsIntoItself<const AsyncValue<QString>>);
    static_assert(PointsIntoItself<const AsyncValue<QString>&>);
    const auto named = AsyncValue<QString>::loading().withPrevious(AsyncValue<QString>::data(QStringLiteral("held")));
    ASSERT_NE(named.valueOrNull(), nullptr);
    EXPECT_EQ(*named.valueOrNull(), QStringLiteral("held"));
}
