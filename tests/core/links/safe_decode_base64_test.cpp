#include "core/links/safe_decode_base64.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace zelno;

namespace {

struct DecodeCase {
    const char* name;
    QString text;
    QString expected;
};

class LinksSafeDecodeBase64 : public testing::TestWithParam<DecodeCase> {};

TEST_P(LinksSafeDecodeBase64, DecodesOnlyPaddedBase64OfUtf8) {
    EXPECT_EQ(safeDecodeBase64(GetParam().text), GetParam().expected);
}

const QString kRussian = u"\u041f\u0440\u0438\u0432\u0435\u0442"_qs;

INSTANTIATE_TEST_SUITE_P(
    Links, LinksSafeDecodeBase64,
    testing::Values(DecodeCase{"Ascii", "aGVsbG8gd29ybGQ=", "hello world"},
                    DecodeCase{"Utf8StandardAlphabet", "0J/RgNC40LLQtdGC", kRussian},
                    DecodeCase{"Utf8UrlSafeAlphabet", "0J_RgNC40LLQtdGC", kRussian},
                    DecodeCase{"TwoPaddingCharacters", "YQ==", "a"},
                    DecodeCase{"LengthNotMultipleOfFour", "aGVsbG8", "aGVsbG8"},
                    DecodeCase{"MissingPadding", "aGVsbG8gd29ybGQ", "aGVsbG8gd29ybGQ"},
                    DecodeCase{"PaddingInside", "aG=sbG8=", "aG=sbG8="}, DecodeCase{"Blank", "aGV sbG8", "aGV sbG8"},
                    DecodeCase{"LineBreak", "aGVs\nbG8g", "aGVs\nbG8g"}, DecodeCase{"InvalidUtf8", "/w==", "/w=="},
                    DecodeCase{"CutUtf8Sequence", "0A==", "0A=="},
                    DecodeCase{"ShareLink", "vless://id@host:443", "vless://id@host:443"}, DecodeCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
