/*
 * Checks the restart counter inside a provider container: a listener receives each new value, and
 * the count lives only while something listens.
 */
#include "quorvelcore/core_restart_signal.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

TEST(CoreRestartSignalTest, EachBumpNotifiesAndTheCountStartsOverOnceUnwatched) {
    ProviderContainer container;
    std::vector<int> seen;
    {
        auto subscription =
            container.listen(coreRestartSignalProvider, [&](const int*, const int& value) { seen.push_back(value); });
        EXPECT_EQ(subscription.read(), 0);
        container.notifier(coreRestartSignalProvider).restart();
        container.notifier(coreRestartSignalProvider).restart();
        EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    }
    // The subscription ended with the block above, but the provider may go a little later, so wait
    // before listening anew.
    EXPECT_TRUE(test::waitUntil([&] { return !container.exists(coreRestartSignalProvider); }));
    auto again = container.listen(coreRestartSignalProvider, [](const int*, const int&) {});
    EXPECT_EQ(again.read(), 0);
}

} // namespace
} // namespace zelno
