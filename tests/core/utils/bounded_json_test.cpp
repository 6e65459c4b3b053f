#include "core/utils/bounded_json.h"

#include <gtest/gtest.h>
#include <string>

using namespace zelno;

namespace {

std::string nested(int levels, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int level = 0; level < levels; ++level)
        text += open;
    text += inner;
    for (int level = 0; level < levels; ++level)
        text += close;
    return text;
}

struct BoundedJsonCase {
    const char* name;
    std::string text;
    std::string failure; // empty when the text is read
};

class BoundedJsonTest : public testing::TestWithParam<BoundedJsonCase> {};

TEST_P(BoundedJsonTest, ReadsOrSaysWhyWithoutQuotingTheText) {
    const auto result = parseBoundedJson(GetParam().text);
    if (GetParam().failure.empty()) {
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(result->dump(), nlohmann::json::parse(GetParam().text).dump());
    } else {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), GetParam().failure);
    }
}

const std::string kTooDeep = "nested deeper than 100 levels";

INSTANTIATE_TEST_SUITE_P(
    Texts, BoundedJsonTest,
    testing::Values(BoundedJsonCase{"valueInsideAHundredArrays", nested(100, "[", "1", "]"), ""},
                    BoundedJsonCase{"valueInsideAHundredAndOneArrays", nested(101, "[", "1", "]"), kTooDeep},
                    BoundedJsonCase{"emptyArrayInsideAHundredArrays", nested(100, "[", "[]", "]"), ""},
                    BoundedJsonCase{"emptyArrayInsideAHundredAndOneArrays", nested(101, "[", "[]", "]"), kTooDeep},
                    BoundedJsonCase{"memberInsideAHundredObjects", nested(100, R"({"a":)", "1", "}"), ""},
                    BoundedJsonCase{"memberInsideAHundredAndOneObjects", nested(101, R"({"a":)", "1", "}"), kTooDeep},
                    BoundedJsonCase{"numberOutOfRange", R"({"mtu":1e999})", "with a number out of range"},
                    BoundedJsonCase{"syntaxError", "{not json", "at byte 3"},
                    BoundedJsonCase{"textAfterTheValue", "{} x", "at byte 4"},
                    BoundedJsonCase{"empty", "", "at byte 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedJson, KeepsTheOrderOfMembersWhenAskedTo) {
    const auto result = parseBoundedJson<nlohmann::ordered_json>(R"({"b":1,"a":[true,null,"x",-3,2.5]})");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->dump(), R"({"b":1,"a":[true,null,"x",-3,2.5]})");
}

// A profile with tens of thousands of outbounds is one long array of objects.
TEST(BoundedJson, ReadsEveryObjectOfALongArrayInOrder) {
    constexpr int kOutbounds = 30000;
    std::string text = R"({"outbounds":[)";
    for (int index = 0; index < kOutbounds; ++index)
        text += (index ? "," : "") + std::string(R"({"tag":"node-)") + std::to_string(index) + R"(","port":443})";
    text += "]}";
    const auto result = parseBoundedJson<nlohmann::ordered_json>(text);
    ASSERT_TRUE(result.has_value()) << result.error();
    const auto& outbounds = (*result)["outbounds"];
    ASSERT_EQ(outbounds.size(), std::size_t(kOutbounds));
    EXPECT_EQ(outbounds.back()["tag"], "node-29999");
}

} // namespace
