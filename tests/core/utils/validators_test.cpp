#include "core/utils/ecma_regex.h"
#include "core/utils/validators.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace zelno;

namespace {

struct ValidatorCase {
    const char* name;
    std::function<bool(const QString&)> validator;
    QString text;
    bool accepted;
};

class UtilsValidators : public testing::TestWithParam<ValidatorCase> {};

TEST_P(UtilsValidators, AcceptsExactlyTheWholeText) {
    EXPECT_EQ(GetParam().validator(GetParam().text), GetParam().accepted) << qPrintable(GetParam().text);
}

QString u(const char16_t* text) {
    return QString::fromUtf16(text);
}

INSTANTIATE_TEST_SUITE_P(
    Utils, UtilsValidators,
    testing::Values(
        ValidatorCase{"PortLowest", isPort, "1", true}, ValidatorCase{"PortHighest", isPort, "65535", true},
        ValidatorCase{"PortZero", isPort, "0", false}, ValidatorCase{"PortTooHigh", isPort, "65536", false},
        ValidatorCase{"PortLeadingZero", isPort, "080", false}, ValidatorCase{"PortLeadingBlank", isPort, " 80", false},
        ValidatorCase{"PortTrailingNewline", isPort, "80\n", false}, ValidatorCase{"PortEmpty", isPort, "", false},

        ValidatorCase{"RangeSinglePort", isPortOrPortRange, "80", true},
        ValidatorCase{"RangeHighestPort", isPortOrPortRange, "65000", true},
        ValidatorCase{"RangeFull", isPortOrPortRange, "1:65000", true},
        ValidatorCase{"RangeDescending", isPortOrPortRange, "9000:80", true},
        ValidatorCase{"RangeAboveCap", isPortOrPortRange, "65001", false},
        ValidatorCase{"RangeWithHyphen", isPortOrPortRange, "1-65000", false},
        ValidatorCase{"RangeColonAlone", isPortOrPortRange, "80:", false},
        ValidatorCase{"RangeZero", isPortOrPortRange, "0", false},
        ValidatorCase{"RangeTrailingNewline", isPortOrPortRange, "80:90\n", false},

        ValidatorCase{"UrlTrimmedAndLowerCased", isUrl, "  HTTPS://Example.COM/Path  ", true},
        ValidatorCase{"UrlFtp", isUrl, "ftp://files.example.org", true},
        ValidatorCase{"UrlUserPortPathFragment", isUrl, "http://user:pa55@sub.example.co:8080/x?y=1#z", true},
        ValidatorCase{"UrlNumericHost", isUrl, "https://192.168.1.1/sub", true},
        ValidatorCase{"UrlUnicodeLabels", isUrl, u(u"https://\u4f8b\u5b50.\u6d4b\u8bd5"), true},
        ValidatorCase{"UrlFollowedByWords", isUrl, "https://example.com/ and more words", true},
        ValidatorCase{"UrlSingleLabelHost", isUrl, "https://localhost", false},
        ValidatorCase{"UrlLastLabelStartsWithDigit", isUrl, "https://example.1com", false},
        ValidatorCase{"UrlOtherScheme", isUrl, "mailto:someone@example.com", false},
        ValidatorCase{"UrlLineBreakInside", isUrl, "https://example.com/a\nb", false},
        ValidatorCase{"UrlLineSeparatorInside", isUrl, u(u"https://example.com/a\u2028b"), false},
        ValidatorCase{"UrlAfterUserInformation", isUrl, "http://user@1.2.3.4", true},
        ValidatorCase{"UrlLastAtMakesTheHost", isUrl, "http://a@b@example.com", true},
        ValidatorCase{"UrlWhiteSpaceBeforeAt", isUrl, "http://a b@example", false},
        ValidatorCase{"UrlFourDigitGroup", isUrl, "http://1234.1.1.1", false},
        ValidatorCase{"UrlDoubleHyphenLabel", isUrl, "http://a--b.com", false},
        ValidatorCase{"UrlOneLetterAfterTheLastDot", isUrl, "http://example.c", false},
        ValidatorCase{"UrlLongRunOfLetters", isUrl, "http://" + QString(2000, u'a') + ".a", false},

        ValidatorCase{"DomainOneLetterLabel", isDomain, "a.bc", true},
        ValidatorCase{"DomainUpperCase", isDomain, "SUB.Example.COM", true},
        ValidatorCase{"DomainHyphenEdges", isDomain, "-a-.b-c", true},
        ValidatorCase{"DomainSingleLabel", isDomain, "com", false},
        ValidatorCase{"DomainOneLetterLast", isDomain, "a.b", false},
        ValidatorCase{"DomainTrailingNewline", isDomain, "example.com\n", false},
        ValidatorCase{"DomainKelvinSign", isDomain, u(u"\u212aey.com"), false},
        ValidatorCase{"DomainLongS", isDomain, u(u"\u017fite.com"), false},

        ValidatorCase{"SuffixTwoLetters", isDomainSuffix, ".ir", true},
        ValidatorCase{"SuffixUpperCase", isDomainSuffix, ".COM", true},
        ValidatorCase{"SuffixTwoLabels", isDomainSuffix, ".co.uk", false},
        ValidatorCase{"SuffixWithoutDot", isDomainSuffix, "com", false},
        ValidatorCase{"SuffixTrailingNewline", isDomainSuffix, ".com\n", false},

        ValidatorCase{"CidrNetwork", isIpCidr, "192.168.1.0/24", true},
        ValidatorCase{"CidrPlainAddress", isIpCidr, "10.0.0.1", true},
        ValidatorCase{"CidrTwoDigitLeadingZero", isIpCidr, "01.02.03.04/32", true},
        ValidatorCase{"CidrPartTooHigh", isIpCidr, "256.1.1.1", false},
        ValidatorCase{"CidrThreeDigitLeadingZero", isIpCidr, "001.0.0.0", false},
        ValidatorCase{"CidrPrefixTooLong", isIpCidr, "10.0.0.0/33", false},
        ValidatorCase{"CidrThreeParts", isIpCidr, "10.0.0/8", false},
        ValidatorCase{"CidrTrailingNewline", isIpCidr, "10.0.0.1\n", false},

        ValidatorCase{"PathWindowsCapitalExtension", isProcessPath, R"(C:\Program Files\App\APP.EXE)", true},
        ValidatorCase{"PathWindowsDottedFolder", isProcessPath, R"(d:\a.b\run.cmd)", true},
        ValidatorCase{"PathWindowsDoubleBackslash", isProcessPath, R"(C:\Program Files\\app.exe)", false},
        ValidatorCase{"PathWindowsBlankBeforeExtension", isProcessPath, R"(C:\tools\app .exe)", false},
        ValidatorCase{"PathWindowsTrailingNewline", isProcessPath, "C:\\tools\\app.exe\n", false},
        ValidatorCase{"PathAbsoluteSlashes", isProcessPath, "/usr/bin/curl", true},
        ValidatorCase{"PathDoubleSlash", isProcessPath, "/usr//bin/curl", false},
        ValidatorCase{"PathRelative", isProcessPath, "usr/bin/curl", false},
        ValidatorCase{"PathTrailingSlash", isProcessPath, "/usr/bin/", false},

        ValidatorCase{"NameWord", isProcessName, "chrome", true},
        ValidatorCase{"NameTwoWords", isProcessName, "Google Chrome", true},
        ValidatorCase{"NameProgram", isProcessName, "app.exe", true},
        ValidatorCase{"NameEmpty", isProcessName, "", false},
        ValidatorCase{"NameBackslash", isProcessName, R"(tools\app.exe)", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The link pattern the validator follows, as a regular expression: the oracle for short texts, where its
// backtracking stays cheap.
bool matchesLinkPattern(const QString& text) {
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral(
        R"(^(?:(?:https?|ftp):\/\/)(?:\S+(?::\S*)?@)?(?:(?:[0-9]{1,3}\.){3}[0-9]{1,3}|(?:(?:[a-z\u00a1-\uffff0-9]+-?)*[a-z\u00a1-\uffff0-9]+)(?:\.(?:[a-z\u00a1-\uffff0-9]+-?)*[a-z\u00a1-\uffff0-9]+)*(?:\.(?:[a-z\u00a1-\uffff]{2,})))(?::\d{2,5})?(?:\/[^\s]*)?#?.*$)"));
    return pattern.match(text.trimmed().toLower()).hasMatch();
}

TEST(UtilsValidators, UrlAgreesWithTheLinkPatternOnManyShortTexts) {
    const QStringList schemes{"http://", "https://", "ftp://", "HTTP://", "htp://", ""};
    const QStringList pieces{"a",
                             "b",
                             "Z",
                             "1",
                             "42",
                             ".",
                             "-",
                             "@",
                             ":",
                             "/",
                             " ",
                             "\n",
                             "#",
                             "ab",
                             "io",
                             "1.2",
                             "ab.",
                             ".io",
                             "x@",
                             "x.",
                             ".co",
                             "--",
                             "u@",
                             ":8",
                             "\r",
                             u(u"\u00e9"),
                             u(u"\u2028"),
                             u(u"\u3000"),
                             u(u"\U0001d400"),
                             u(u"\u4f8b")};
    std::mt19937 random(20'240'611);
    int accepted = 0;
    for (int round = 0; round < 40'000; ++round) {
        QString text = schemes[static_cast<qsizetype>(random() % schemes.size())];
        const int length = static_cast<int>(random() % 10);
        for (int i = 0; i < length; ++i)
            text += pieces[static_cast<qsizetype>(random() % pieces.size())];
        const bool valid = matchesLinkPattern(text);
        ASSERT_EQ(isUrl(text), valid) << text.toStdString();
        accepted += valid ? 1 : 0;
    }
    // Both answers are well represented.
    EXPECT_GT(accepted, 1'000);
    EXPECT_LT(accepted, 39'000);
}

struct ObscureCase {
    const char* name;
    QString address;
    QString shown;
};

class UtilsObscureIp : public testing::TestWithParam<ObscureCase> {};

TEST_P(UtilsObscureIp, MasksTheMiddle) {
    EXPECT_EQ(obscureIp(GetParam().address), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Utils, UtilsObscureIp,
                         testing::Values(ObscureCase{"Ipv4", "192.168.1.20", "192.*.*.20"},
                                         ObscureCase{"Ipv6", "2001:db8:85a3::7334", "2001:***:****::****"},
                                         ObscureCase{"Ipv6Loopback", "::1", "::*"},
                                         ObscureCase{"NoSeparator", "localhost", "*.*.*.*"},
                                         ObscureCase{"Empty", "", "*.*.*.*"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
