/*
 * Checks the text describeError gives for an exception_ptr, one table row per kind of content. A
 * row builds its error through a function, and the parameterized test compares the description
 * with the row's text. The rows cover a null pointer, standard exceptions, a thrown QString and
 * types that carry no message.
 */
#include "state/completion.h"
#include "state/text_form.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace zelno;
using namespace std::chrono_literals;

namespace {

// std::exception is not the object's first base, so its place inside the object differs from the object's address.
class Tagged {
public:
    virtual ~Tagged() = default;
    // Together with the virtual destructor this gives the base a size of its own, which pushes the
    // std::exception part away from the object's start.
    int tag = 7;
};
class TaggedFailure final : public Tagged, public std::runtime_error {
public:
    TaggedFailure()
        : std::runtime_error("tagged failure") {}
};

// Returns what `fail` threw, as a real throw leaves it, or null when it threw nothing.
std::exception_ptr caught(const std::function<void()>& fail) {
    try {
        fail();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

struct DescribeCase {
    const char* name;
    std::function<std::exception_ptr()> error;
    const char* text;
};

class DescribeErrorTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeErrorTest, GivesTheMessageAsACatchWouldFindIt) {
    EXPECT_EQ(describeError(GetParam().error()), QString::fromUtf8(GetParam().text));
}

// The last lambda turns `name` into the test's name, so names must be unique and hold only
// characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Errors, DescribeErrorTest,
    ::testing::Values(
        DescribeCase{"none", [] { return std::exception_ptr(); }, "null"},
        DescribeCase{"made", [] { return std::make_exception_ptr(std::runtime_error("no tray")); }, "no tray"},
        DescribeCase{"thrown", [] { return caught([] { throw std::logic_error("bad step"); }); }, "bad step"},
        DescribeCase{"derived", [] { return std::make_exception_ptr(TimeoutError(1000ms)); },
                     "TimeoutException after 1000ms: Future not completed"},
        DescribeCase{"notFirstBase", [] { return std::make_exception_ptr(TaggedFailure()); }, "tagged failure"},
        DescribeCase{"text", [] { return std::make_exception_ptr(QStringLiteral("core refused")); }, "core refused"},
        DescribeCase{"number", [] { return std::make_exception_ptr(42); }, "unknown error"},
        DescribeCase{"pointer", [] { return caught([] { throw "literal"; }); }, "unknown error"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
