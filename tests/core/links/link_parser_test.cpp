#include "core/links/link_parser.h"
#include "core/links/masked_link.h"
#include "core/links/uri_reference.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace zelno;

namespace {

struct ParseCase {
    const char* name;
    QString text;
    std::optional<ParsedLink> expected;
};

class LinkParserParse : public testing::TestWithParam<ParseCase> {};

TEST_P(LinkParserParse, FindsTheSubscriptionLinkAndName) {
    const auto actual = LinkParser::parse(GetParam().text);
    ASSERT_EQ(actual.has_value(), GetParam().expected.has_value()) << qPrintable(GetParam().text);
    if (actual) {
        EXPECT_EQ(actual->url, GetParam().expected->url);
        EXPECT_EQ(actual->name, GetParam().expected->name);
    }
}

ParsedLink link(const QString& name, const QString& url) {
    return ParsedLink{name, url};
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkParserParse,
    testing::Values(
        // Web links
        ParseCase{"WebLinkTrimmedWithEscapedName", "  https://example.com/sub?token=abc&name=My%20Profile \n",
                  link("My Profile", "https://example.com/sub?token=abc&name=My%20Profile")},
        ParseCase{"WebLinkCapitalsLowered", "HTTPS://Example.COM/Sub?name=x",
                  link("x", "https://example.com/Sub?name=x")},
        ParseCase{"WebLinkNormalForm", "http://example.com:80/a/./b/../c?name=a+b",
                  link("a b", "http://example.com/a/c?name=a+b")},
        ParseCase{"WebLinkOtherPortKept", "https://example.com:8443/sub", link("", "https://example.com:8443/sub")},
        ParseCase{"WebLinkUserInfoKept", "https://user:p%40ss@example.com/sub",
                  link("", "https://user:p%40ss@example.com/sub")},
        ParseCase{"WebLinkBlanksEscaped", "https://example.com/a b", link("", "https://example.com/a%20b")},
        ParseCase{"FtpLink", "ftp://files.example.org/sub.txt", link("", "ftp://files.example.org/sub.txt")},
        ParseCase{"SingleLabelHostIsNoLink", "https://localhost/sub", std::nullopt},

        // The app's own scheme
        ParseCase{"OwnSchemePathAndDecodedFragment", "zelno://import/https://example.com/sub?token=1#My%20Sub+1",
                  link("My Sub+1", "https://example.com/sub?token=1")},
        ParseCase{"OwnSchemeFragmentKeepsWhatIsNoEscape", "zelno://import/https://example.com/sub#Quartz%20Lane%FF%zz",
                  link("Quartz Lane%FF%zz", "https://example.com/sub")},
        ParseCase{"OwnSchemePathWithoutQueryOrFragment", "zelno://import/https://example.com/sub",
                  link("", "https://example.com/sub")},
        ParseCase{"OwnSchemeEscapedParameters",
                  "zelno://install-config?url=https%3A%2F%2Fexample.com%2Fsub%3Ftoken%3D1&name=Work%20VPN",
                  link("Work VPN", "https://example.com/sub?token=1")},
        ParseCase{"OwnSchemeCapitals", "ZELNO://import/https://example.com/sub#A",
                  link("A", "https://example.com/sub")},
        ParseCase{"OwnSchemeAuthorityAlone", "zelno://import", std::nullopt},
        ParseCase{"OwnSchemeWithoutSlashes", "zelno:import/https://example.com/sub", std::nullopt},

        // Other clients' schemes
        ParseCase{"V2ray", "v2ray://install-sub?url=https%3A%2F%2Fexample.com%2Fa", link("", "https://example.com/a")},
        ParseCase{"V2rayn", "v2rayn://install-sub?url=https%3A%2F%2Fexample.com%2Fa",
                  link("", "https://example.com/a")},
        ParseCase{"V2rayng", "v2rayng://install-sub?url=https%3A%2F%2Fexample.com%2Fa",
                  link("", "https://example.com/a")},
        ParseCase{"Clash", "clash://install-config?url=https%3A%2F%2Fexample.com%2Fc.yaml",
                  link("", "https://example.com/c.yaml")},
        ParseCase{"Clashmeta", "clashmeta://install-config?url=https%3A%2F%2Fexample.com%2Fa",
                  link("", "https://example.com/a")},
        ParseCase{"SingBoxWithName", "sing-box://import-remote-profile?url=https%3A%2F%2Fexample.com%2Fa&name=Box#x",
                  link("Box", "https://example.com/a")},
        ParseCase{"OtherSchemeWithoutUrl", "clash://install-config?name=x", std::nullopt},
        ParseCase{"OtherSchemeWithoutSlashes", "clash:install-config?url=https%3A%2F%2Fexample.com", std::nullopt},
        ParseCase{"UnknownScheme", "foo://import?url=https%3A%2F%2Fexample.com%2Fa", std::nullopt},

        // Reading query parameters
        ParseCase{"LastValueWins", "clash://x?url=first&url=second", link("", "second")},
        ParseCase{"PartStartingWithEqualsSkipped", "clash://x?=https://ignored&url=https://example.com/a",
                  link("", "https://example.com/a")},
        ParseCase{"KeyWithoutValue", "clash://x?url", link("", "")},
        ParseCase{"FormDecoding", "clash://x?url=a%2Bb+c&name=%D0%9C%D0%BE%D0%B9",
                  link(u"\u041c\u043e\u0439"_qs, "a+b c")},

        // Not links
        ParseCase{"PlainText", "hello world", std::nullopt},
        ParseCase{"Base64Content", "dm1lc3M6Ly9hYmM=", std::nullopt}, ParseCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShareCase {
    const char* name;
    QString url;
    QString profileName;
    QString expected;
};

class LinkParserShare : public testing::TestWithParam<ShareCase> {};

TEST_P(LinkParserShare, KeepsSchemeHostPathAndQuery) {
    EXPECT_EQ(LinkParser::generateSubShareLink(GetParam().url, GetParam().profileName), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkParserShare,
    testing::Values(ShareCase{"DropsUserInfoAndPort", "https://user:pass@example.com:8443/sub/path?token=abc", "My Sub",
                              "https://example.com/sub/path?token=abc#My%20Sub"},
                    ShareCase{"NoQuery", "https://example.com/sub", "Home", "https://example.com/sub#Home"},
                    ShareCase{"ReplacesFragment", "https://example.com/sub?a=1#old", "new",
                              "https://example.com/sub?a=1#new"},
                    ShareCase{"Empty", "", "x", ""}, ShareCase{"Unparsable", "http://[::1", "x", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UriReferencePercentDecoded, DecodesEveryUtf8CharacterAndKeepsWhatIsNone) {
    const std::vector<std::pair<QString, QString>> cases{
        {"Quartz%20Lane", "Quartz Lane"},
        {"%D0%9C%D0%BE%D0%B9", u"\u041c\u043e\u0439"_qs},
        {"%e2%82%ac%21", u"\u20ac!"_qs},
        {u"\u041c%21"_qs, u"\u041c!"_qs},
        {"a+b", "a+b"},
        {"100%", "100%"},
        {"%25zz", "%zz"},
        {"%zz%2", "%zz%2"},
        {"%FF%20x", "%FF x"},
        {"%D0", "%D0"},
        {"%D0%20", "%D0 "},
        {"%D0%9", "%D0%9"},
        // Overlong, a surrogate and beyond U+10FFFF: no UTF-8 characters.
        {"%C0%AF", "%C0%AF"},
        {"%ED%A0%80", "%ED%A0%80"},
        {"%F4%90%80%80", "%F4%90%80%80"},
        {"", ""},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(UriReference::percentDecoded(text), decoded) << text.toStdString();
}

TEST(LinksMaskedLink, HidesUserInfoAndQuery) {
    const std::vector<std::pair<QString, QString>> cases{
        {"https://u:p@host.example/sub?token=1#x", "https://***@host.example/sub?***#x"},
        {"https://host.example/sub#x", "https://host.example/sub#x"},
        {"https://host.example/sub#a?b", "https://host.example/sub#a?b"},
        // Base64 user information may hold "/".
        {"ss://YWVz/LTI1Ni1nY20=@host.example:8388#Name", "ss://***@host.example:8388#Name"},
        {"vless://id@host:443?security=tls#Name", "vless://***@host:443?***#Name"},
    };
    for (const auto& [link, masked] : cases)
        EXPECT_EQ(maskedLink(link), masked) << link.toStdString();
}

TEST(LinksMaskedLink, MasksEachLinkInAText) {
    const std::vector<std::pair<QString, QString>> cases{
        {"request to Method [GET] Host [a.example] with URL [http://a.example/api?key=s3cret]",
         "request to Method [GET] Host [a.example] with URL [http://a.example/api?***]"},
        {"failed to fetch \"https://u:p@sub.example/x?token=1\" and vless://id@host:443?sni=a#N, then stopped",
         "failed to fetch \"https://***@sub.example/x?***\" and vless://***@host:443?***#N, then stopped"},
        {"from 127.0.0.1:50000 accepted tcp:a.example:443 [socks -> select]",
         "from 127.0.0.1:50000 accepted tcp:a.example:443 [socks -> select]"},
        {"line\nhttp://h.example/?t=1", "line\nhttp://h.example/?***"},
        {"", ""},
    };
    for (const auto& [text, masked] : cases)
        EXPECT_EQ(maskedLinksIn(text), masked) << text.toStdString();
}

TEST(LinksParsedLink, TextFormMasksTheLink) {
    EXPECT_EQ(textOf(ParsedLink{"Home", "https://example.com/sub?token=1"}),
              "ParsedLink(name: Home, url: https://example.com/sub?***)");
}

} // namespace
