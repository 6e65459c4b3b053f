#include "core/localization/translations.h"
#include "core/utils/optional_range.h"
#include "core/utils/optional_range_json_converter.h"
#include "core/utils/region.h"

#include <gtest/gtest.h>

using namespace zelno;

namespace {

const Translations& english() {
    static const Translations translations;
    return translations;
}

struct ParseCase {
    const char* name;
    QString text;
    bool allowEmpty;
    std::expected<OptionalRange, QString> expected;
};

class UtilsOptionalRangeParse : public testing::TestWithParam<ParseCase> {};

TEST_P(UtilsOptionalRangeParse, SplitsAtEveryHyphen) {
    const ParseCase& c = GetParam();
    const auto range = OptionalRange::parse(c.text, c.allowEmpty);
    EXPECT_EQ(range.has_value(), c.expected.has_value());
    if (c.expected) {
        EXPECT_EQ(range, c.expected);
        EXPECT_EQ(OptionalRange::tryParse(c.text, c.allowEmpty), *c.expected);
    } else {
        EXPECT_EQ(OptionalRange::tryParse(c.text, c.allowEmpty), std::nullopt);
    }
}

std::unexpected<QString> failure(const char* message = "") {
    return std::unexpected(QString::fromLatin1(message));
}

INSTANTIATE_TEST_SUITE_P(Utils, UtilsOptionalRangeParse,
                         testing::Values(ParseCase{"EmptyAllowed", "", true, OptionalRange{}},
                                         ParseCase{"EmptyRefused", "", false, failure()},
                                         ParseCase{"OneNumber", "100", false, OptionalRange{100, std::nullopt}},
                                         ParseCase{"TwoNumbers", "10-30", false, OptionalRange{10, 30}},
                                         ParseCase{"TwoNumbersDescending", "30-10", false, OptionalRange{30, 10}},
                                         ParseCase{"BlanksAroundNumbers", " 7 - 9 ", false, OptionalRange{7, 9}},
                                         ParseCase{"MissingMax", "10-", true, failure()},
                                         ParseCase{"MissingMin", "-5", true, failure()},
                                         ParseCase{"ThreeParts", "1-2-3", true, failure()},
                                         ParseCase{"NotANumber", "ten", true, failure()},
                                         ParseCase{"DecimalNumber", "1.5", true, failure()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UtilsOptionalRange, MoreThanTwoPartsNameTheWholeText) {
    EXPECT_EQ(OptionalRange::parse(QStringLiteral("1-2-3")).error(), QStringLiteral("Invalid range: 1-2-3"));
}

TEST(UtilsOptionalRange, FormatPresentAndJson) {
    const Translations& t = english();
    EXPECT_EQ(OptionalRange{}.format(), QString());
    EXPECT_EQ(OptionalRange{}.present(t), QStringLiteral("Not set"));
    EXPECT_EQ((OptionalRange{10, 30}.format()), QStringLiteral("10-30"));
    EXPECT_EQ((OptionalRange{10, 30}.present(t)), QStringLiteral("10-30"));

    const OptionalRange onlyMax{std::nullopt, 5};
    EXPECT_EQ(OptionalRangeJsonConverter::toJson(onlyMax), QStringLiteral("5"));
    EXPECT_EQ(OptionalRangeJsonConverter::fromJson(QStringLiteral("5")), (OptionalRange{5, std::nullopt}));
    EXPECT_EQ(OptionalRangeJsonConverter::fromJson(QString()), OptionalRange{});

    EXPECT_EQ(textOf(OptionalRange{10, std::nullopt}), QStringLiteral("OptionalRange(min: 10, max: null)"));
    EXPECT_EQ(qHash(OptionalRange{1, 2}), qHash(OptionalRange{1, 2}));
    EXPECT_NE(qHash(OptionalRange{1, std::nullopt}), qHash(OptionalRange{std::nullopt, 1}));
}

TEST(UtilsRegion, NamesOrderAndTexts) {
    QStringList names;
    QStringList texts;
    for (const Region region : kRegions) {
        names << regionName(region);
        texts << present(region, english());
        EXPECT_EQ(regionFromName(regionName(region)), region);
    }
    EXPECT_EQ(names.join(u','), QStringLiteral("ir,cn,ru,af,id,tr,br,other"));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Iran (ir)"), QStringLiteral("China (cn)"),
                                  QStringLiteral("Russia (ru)"), QStringLiteral("Afghanistan (af)"),
                                  QStringLiteral("Indonesia (id)"), QString::fromUtf16(u"T\u00fcrkiye (tr)"),
                                  QStringLiteral("Brazil (br)"), QStringLiteral("Other")}));
    EXPECT_EQ(regionFromName(QStringLiteral("IR")), std::nullopt);
    EXPECT_EQ(textOf(Region::af), QStringLiteral("Region.af"));
}

} // namespace
