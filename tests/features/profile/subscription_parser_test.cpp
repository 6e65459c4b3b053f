/*
 * Pins down how SubscriptionParser turns a provider's response into a profile: received bytes
 * become a header map, populateHeaders merges that map with header lines in the content, and parse
 * derives name, figures and update interval from the result. Most tests are tables that run one of
 * these steps, or two in a row, and compare a single derived value. The helpers build remote
 * profiles and parse them with a content callback that fails the test when called, since a remote
 * profile must be derived from its headers, override and URL alone. Local profiles are parsed
 * directly, as their name may need the content. The last tables cover protocol names, override
 * JSON and failures.
 */
#include "features/profile/model/subscription_parser.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

// Handed to parse in place of the current time, so lastUpdate can be compared exactly.
const QDateTime kParsedAt(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);

// Names are taken as Latin-1 and values as UTF-8, so a row can hold non-ASCII text only in a
// value. Names go in as written; the tables spell them in lower case, the form responseHeaders
// gives.
HeaderMap providerHeaders(std::initializer_list<std::pair<const char*, const char*>> entries) {
    HeaderMap map;
    for (const auto& [name, value] : entries)
        map.set(QString::fromLatin1(name), QString::fromUtf8(value));
    return map;
}

// The URL always matters here: without a user name or a naming header, the profile's name comes
// from it. Both optional arguments default to absent, so a row sets only the source it is about.
RemoteProfileEntity remoteProfile(QString url, HeaderMap populated = {},
                                  std::optional<UserOverride> user = std::nullopt) {
    return RemoteProfileEntity{.id = QStringLiteral("id"),
                               .active = true,
                               .url = std::move(url),
                               .populatedHeaders = std::move(populated),
                               .userOverride = std::move(user)};
}

// Parses a profile whose content must not be needed.
std::expected<ProfileEntity, ProfileFailure> parsedWithoutContent(const ProfileEntity& profile) {
    // The content is a callback, so parse can leave it unread. ADD_FAILURE records the failure
    // without leaving the lambda, and the empty string lets parse finish, so the caller still gets
    // a result to report.
    return SubscriptionParser::parse(profile, kParsedAt, [] {
        ADD_FAILURE() << "the content was read";
        return QString();
    });
}

// The profile as parse derives it; fails the test on a failure.
ProfileEntity derived(const ProfileEntity& profile) {
    const auto result = parsedWithoutContent(profile);
    // The streamed text is evaluated only when the expectation fails, so error() is not called on
    // a result that holds a profile.
    EXPECT_TRUE(result) << textOf(result.error()).toStdString();
    // An ASSERT macro can't be used in a function that returns a value, so after a failure the
    // input profile goes back and the caller's own checks run on it instead of on an empty result.
    return result ? *result : profile;
}

struct ResponseCase {
    // Becomes part of the test's name through the lambda at the end of the table. GoogleTest
    // accepts only letters, digits and underscores there, and each name must be unique within its
    // table.
    const char* name;
    // Raw bytes rather than strings, because choosing the encoding is part of what is tested.
    QList<std::pair<QByteArray, QByteArray>> received;
    const char* json;
};

class ResponseHeaders : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(ResponseHeaders, ByLowerCaseNameInTheOrderReceived) {
    // Comparing the dumped text checks the order of the names too, which a comparison by key would
    // miss.
    EXPECT_EQ(SubscriptionParser::responseHeaders(GetParam().received).toJson().dump(), GetParam().json);
}

// A repeated name keeps the place of its first appearance and turns into an array: X-A, B, x-a
// gives x-a with 1 and 3, then b. A name seen once stays a plain string. The last two rows reach
// the same text from different bytes: C3 A9 is é in UTF-8, while a lone E9 is not valid UTF-8 and
// is therefore read as Latin-1, where it is é as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseHeaders,
    ::testing::Values(
        ResponseCase{
            "namesLowered", {{"Profile-Title", "Home"}, {"X-Other", "1"}}, R"({"profile-title":"Home","x-other":"1"})"},
        ResponseCase{
            "repeatedNameKeepsEveryValue", {{"X-A", "1"}, {"B", "2"}, {"x-a", "3"}}, R"({"x-a":["1","3"],"b":"2"})"},
        ResponseCase{"utf8Value", {{"profile-title", "Caf\xc3\xa9"}}, "{\"profile-title\":\"Caf\xc3\xa9\"}"},
        ResponseCase{"otherBytesAreLatin1", {{"profile-title", "Caf\xe9"}}, "{\"profile-title\":\"Caf\xc3\xa9\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeaderCase {
    const char* name;
    QString content;
    // No value stands for content that came without any HTTP response headers, which is not the
    // same as a response with an empty header.
    std::optional<HeaderMap> http;
    QString title;
};

class HeaderPrecedence : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderPrecedence, NamesTheProfile) {
    const auto& c = GetParam();
    // Runs the two steps in sequence: what is kept here is all that parse sees of the content.
    const HeaderMap kept = SubscriptionParser::populateHeaders(c.content, c.http);
    // The URL ends in "fallback", so that title in a row means no usable profile-title was left
    // after merging.
    const auto profile = derived(remoteProfile(QStringLiteral("https://sub.example/fallback"), kept));
    EXPECT_EQ(profile.name(), c.title);
}

// Header lines count only within the first ten lines: the tenth gives Tenth, the eleventh is
// passed over. They may start with # or //, and the key is trimmed and lowered before it is
// matched. Content in Base64 is decoded before its lines are searched. An empty HTTP value still
// displaces the content's Main and is dropped afterwards, so that row ends at the URL's name;
// dropping empty values before the merge would give Main instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderPrecedence,
    ::testing::Values(
        HeaderCase{"httpHeaderWins", QStringLiteral("vless://a@b:1\n#profile-title: Main\n"),
                   providerHeaders({{"profile-title", "Other"}}), QStringLiteral("Other")},
        HeaderCase{"contentHeaderWithoutHttpOne", QStringLiteral("vless://a@b:1\n#profile-title: Main\n"), std::nullopt,
                   QStringLiteral("Main")},
        HeaderCase{"eleventhLineIsIgnored", QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n#profile-title: Late\n"),
                   std::nullopt, QStringLiteral("fallback")},
        HeaderCase{"tenthLineCounts", QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n#profile-title: Tenth\n"),
                   std::nullopt, QStringLiteral("Tenth")},
        HeaderCase{"mixedCaseKeyWithBlank", QStringLiteral("# Profile-Title : X\r\nvless://a@b:1"), std::nullopt,
                   QStringLiteral("X")},
        HeaderCase{"slashComment", QStringLiteral("//profile-title: Slashed\n"), std::nullopt,
                   QStringLiteral("Slashed")},
        HeaderCase{"laterLineReplacesEarlier", QStringLiteral("#profile-title: First\n#profile-title: Second\n"),
                   std::nullopt, QStringLiteral("Second")},
        // "#profile-title: Coded\nvless://a@b:1" as Base64.
        HeaderCase{"base64Content", QStringLiteral("I3Byb2ZpbGUtdGl0bGU6IENvZGVkCnZsZXNzOi8vYUBiOjE="), std::nullopt,
                   QStringLiteral("Coded")},
        HeaderCase{"emptyHttpValueIsDropped", QStringLiteral("#profile-title: Main\n"),
                   providerHeaders({{"profile-title", ""}}), QStringLiteral("fallback")},
        HeaderCase{"unknownHeaderIsDropped", QStringLiteral("#x-title: Main\n"), std::nullopt,
                   QStringLiteral("fallback")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PopulateHeaders, KeepsOnlyTheNineProviderHeadersHttpFirst) {
    const HeaderMap http = providerHeaders({{"content-type", "text/plain"},
                                            {"subscription-userinfo", "upload=1; download=2; total=3; expire=0"},
                                            {"profile-update-interval", "12"}});
    // The interval is in both sources and the HTTP value 12 beats the content's 24. The support
    // link exists only in the content, so it is added after the HTTP headers, while content-type
    // and secret are left out.
    const HeaderMap kept = SubscriptionParser::populateHeaders(
        QStringLiteral("#profile-update-interval: 24\n#support-url: https://help.example\n#secret: x\n"), http);
    EXPECT_EQ(kept.toJson().dump(), R"({"subscription-userinfo":"upload=1; download=2; total=3; expire=0",)"
                                    R"("profile-update-interval":"12","support-url":"https://help.example"})");
}

struct NameCase {
    const char* name;
    QString url;
    HeaderMap headers;
    std::optional<UserOverride> user;
    QString expected;
};

class ProfileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProfileName, ComesFromTheFirstSourceThatGivesOne) {
    const auto& c = GetParam();
    // All sources of a name go in together, so the row shows which of them wins and not just that
    // one can be read.
    EXPECT_EQ(derived(remoteProfile(c.url, c.headers, c.user)).name(), c.expected);
}

// A blank user name still ends the search and gives the default, although a title and a fragment
// are there. In a fragment %20 is decoded, but %FF, which is not valid UTF-8 on its own, a plus
// and a lone percent sign stay as they are. A file ending is cut from the URL's last piece
// together with the query behind it: list.txt?token=1 gives list, whereas sub?token=1 has no
// ending and keeps its query. A filename from content-disposition keeps its ending. A trailing
// slash leaves an empty last piece, hence the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileName,
    ::testing::Values(NameCase{"userNameWins", QStringLiteral("https://s.example/a#Frag"),
                               providerHeaders({{"profile-title", "T"}}), UserOverride{.name = QStringLiteral("Mine")},
                               QStringLiteral("Mine")},
                      NameCase{"blankUserNameGivesTheDefault", QStringLiteral("https://s.example/a#Frag"),
                               providerHeaders({{"profile-title", "T"}}), UserOverride{.name = QStringLiteral("   ")},
                               QStringLiteral("Remote Profile")},
                      NameCase{"titleTrimmed", QStringLiteral("https://s.example/a"),
                               providerHeaders({{"profile-title", "  Title  "}}), std::nullopt,
                               QStringLiteral("Title")},
                      // "Мой VPN" in UTF-8 and Base64; not trimmed.
                      NameCase{"base64Title", QStringLiteral("https://s.example/a"),
                               providerHeaders({{"profile-title", "base64:0JzQvtC5IFZQTiA="}}), std::nullopt,
                               QString::fromUtf8("Мой VPN ")},
                      NameCase{"contentDisposition", QStringLiteral("https://s.example/a"),
                               providerHeaders({{"content-disposition", R"(attachment; filename="family.yaml")"}}),
                               std::nullopt, QStringLiteral("family.yaml")},
                      NameCase{"fragmentDecoded",
                               QStringLiteral("https://s.example/a#Quartz%20Lane"),
                               {},
                               std::nullopt,
                               QStringLiteral("Quartz Lane")},
                      NameCase{"fragmentKeepsWhatIsNoEscape",
                               QStringLiteral("https://s.example/a#My%20Sub%FF+100%"),
                               {},
                               std::nullopt,
                               QStringLiteral("My Sub%FF+100%")},
                      NameCase{"lastPieceWithoutFileEnding",
                               QStringLiteral("https://s.example/get/list.txt?token=1"),
                               {},
                               std::nullopt,
                               QStringLiteral("list")},
                      NameCase{"queryStaysWithoutFileEnding",
                               QStringLiteral("https://s.example/sub?token=1"),
                               {},
                               std::nullopt,
                               QStringLiteral("sub?token=1")},
                      NameCase{"trailingSlash",
                               QStringLiteral("https://s.example/sub/"),
                               {},
                               std::nullopt,
                               QStringLiteral("Remote Profile")}),
    [](const auto& info) { return std::string(info.param.name); });

struct InfoCase {
    const char* name;
    QString text;
    // None: no figures; a failure is tested apart.
    std::optional<std::array<qint64, 4>> figures;
};

class SubscriptionUserinfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(SubscriptionUserinfo, GivesTheFigures) {
    const auto& c = GetParam();
    // The temporary byte array behind constData lives until the end of this whole statement, and
    // providerHeaders has turned it into a QString by then. Taking the pointer in a statement of
    // its own would leave it dangling.
    const auto profile =
        derived(remoteProfile(QStringLiteral("https://s.example/a"),
                              providerHeaders({{"subscription-userinfo", c.text.toUtf8().constData()}})));
    const auto& info = profile.remote()->subInfo;
    // From here on both are set or both are empty, so the check of info below also covers the
    // access to *c.figures. It has to be an ASSERT, as going on after a mismatch would read an
    // empty optional.
    ASSERT_EQ(info.has_value(), c.figures.has_value());
    if (!info)
        return;
    const auto& [upload, download, total, expire] = *c.figures;
    EXPECT_EQ(info->upload, upload);
    EXPECT_EQ(info->download, download);
    EXPECT_EQ(info->total, total);
    EXPECT_EQ(info->expire.toSecsSinceEpoch(), expire);
}

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kNever = SubscriptionInfo::neverExpiresSeconds;
constexpr qint64 kUnlimited = SubscriptionInfo::unlimitedTotal;

// All four keys must be present, but total and expire may be empty, which counts like 0: unlimited
// and never. Upload with the value x gives no figures, yet parse still succeeds. Reals lose their
// fraction, so 2.5e3 is 2500 and 10.99 is 10. Figures out of range are held at the limits of
// qint64, and expire at a lower one of its own. When a key comes twice the later part counts, so
// upload ends as 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubscriptionUserinfo,
    ::testing::Values(
        InfoCase{"integers", QStringLiteral("upload=100; download=200; total=1000; expire=1767225600"),
                 std::array<qint64, 4>{100, 200, 1000, 1767225600}},
        InfoCase{"zerosMeanUnlimitedAndNever", QStringLiteral("upload=100;download=200;total=0;expire=0"),
                 std::array<qint64, 4>{100, 200, kUnlimited, kNever}},
        InfoCase{"emptyValuesOfPresentKeys", QStringLiteral("upload=1;download=2;total=;expire="),
                 std::array<qint64, 4>{1, 2, kUnlimited, kNever}},
        InfoCase{"realsTruncated", QStringLiteral("upload=1.9;download=2.5e3;total=10.99;expire=1767225600.7"),
                 std::array<qint64, 4>{1, 2500, 10, 1767225600}},
        InfoCase{"hugeAndInfiniteFiguresHeld",
                 QStringLiteral("upload=1e300;download=-inf;total=99999999999999999999;expire=1e300"),
                 std::array<qint64, 4>{kMax, std::numeric_limits<qint64>::min(), kMax, 253402300799}},
        InfoCase{"onlyUploadAndDownload", QStringLiteral("upload=1;download=2"), std::nullopt},
        InfoCase{"uploadWithoutValue", QStringLiteral("upload=x;download=2;total=3;expire=4"), std::nullopt},
        InfoCase{"laterPartWins", QStringLiteral("upload=1;download=2;total=3;expire=4;upload=9"),
                 std::array<qint64, 4>{9, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the fixture's name, because the table's tests are registered under
// Cases/SubscriptionUserinfo.
TEST(SubscriptionUserinfo, ProviderLinksAreKeptOnlyWhenTheyAreLinks) {
    const auto profile =
        derived(remoteProfile(QStringLiteral("https://s.example/a"),
                              providerHeaders({{"subscription-userinfo", "upload=1;download=2;total=3;expire=4"},
                                               {"profile-web-page-url", "https://panel.example/me"},
                                               {"support-url", "tg:help"}})));
    EXPECT_EQ(profile.remote()->subInfo->webPageUrl, QStringLiteral("https://panel.example/me"));
    // A value that is no link is left out alone; the figures and the other link stay.
    EXPECT_EQ(profile.remote()->subInfo->supportUrl, std::nullopt);
    const auto withoutFigures = derived(remoteProfile(
        QStringLiteral("https://s.example/a"), providerHeaders({{"profile-web-page-url", "https://panel.example"}})));
    // The links live inside the subscription info, so without figures a valid link has nowhere to
    // go and does not create the info by itself.
    EXPECT_EQ(withoutFigures.remote()->subInfo, std::nullopt);
}

struct IntervalCase {
    const char* name;
    std::optional<UserOverride> user;
    // A null pointer means that the header is absent.
    const char* header;
    std::optional<Millis> interval;
};

class UpdateInterval : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(UpdateInterval, IsDerived) {
    const auto& c = GetParam();
    HeaderMap map;
    // The header is set only when the row has one, since building a string from the null pointer
    // would not give an absent header but an empty value.
    if (c.header)
        map.set(QStringLiteral("profile-update-interval"), QString::fromLatin1(c.header));
    const auto options = derived(remoteProfile(QStringLiteral("https://s.example/a"), map, c.user)).remote()->options;
    // Absent options and an absent interval are compared as the same thing. Options that exist
    // with an interval of zero would still fail a row that expects none.
    EXPECT_EQ(options ? std::optional(options->updateInterval) : std::nullopt, c.interval);
}

// Both the header and the user's value are in hours. The user's 3 beats the provider's 12, but a
// user's 0 counts as not set and leaves the 12. Disabling automatic updates outranks both, so no
// interval is left even when the user gave 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateInterval,
    ::testing::Values(
        IntervalCase{"provider", std::nullopt, "12", Millis(12h)},
        IntervalCase{"userWins", UserOverride{.updateInterval = 3}, "12", Millis(3h)},
        IntervalCase{"userZeroLeavesTheProvider", UserOverride{.updateInterval = 0}, "12", Millis(12h)},
        IntervalCase{"disabledDropsTheProvider", UserOverride{.isAutoUpdateDisable = true}, "12", std::nullopt},
        IntervalCase{"disabledDropsTheUsers", UserOverride{.isAutoUpdateDisable = true, .updateInterval = 5}, nullptr,
                     std::nullopt},
        IntervalCase{"none", std::nullopt, nullptr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProtocolCase {
    const char* name;
    const char* content;
    const char* protocol;
};

class ProtocolName : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(ProtocolName, OfTheFirstKnownLink) {
    EXPECT_EQ(SubscriptionParser::protocol(QString::fromUtf8(GetParam().content)),
              QString::fromUtf8(GetParam().protocol));
}

// The first line that is recognised decides, and its label goes before the name of its scheme;
// only vmess is named by its scheme despite a label. Labels are percent-decoded with plus left
// alone, and cut before an arrow, so "DE -> Relay" gives DE without the blank. Schemes match in
// any case. An https line is no known link and is skipped, and a WireGuard file is recognised
// although it holds no link at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolName,
    ::testing::Values(ProtocolCase{"vmessNeverLabelled", "vmess://abc#Label\nvless://x@h:1#Other", "VMess"},
                      ProtocolCase{"vlessLabelDecoded", "vless://x@h:1#My%20Node", "My Node"},
                      ProtocolCase{"labelCutAtArrow", "trojan://x@h:1#DE -> Relay", "DE"},
                      ProtocolCase{"plusStays", "ss://x@h:1#a+b", "a+b"},
                      ProtocolCase{"schemeWithoutLabel", "hy2://x@h:1", "Hysteria2"},
                      ProtocolCase{"upperCaseScheme", "TUIC://x@h:1", "TUIC"},
                      ProtocolCase{"wireGuardFile", "[Interface]\nPrivateKey = k\n", "WireGuard"},
                      ProtocolCase{"skipsOtherLines", "# comment\nhttps://x\nmieru://x@h:1", "Mieru"},
                      ProtocolCase{"unknown", "just text", "Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OverrideCase {
    const char* name;
    HeaderMap headers;
    std::optional<UserOverride> user;
    const char* text;
};

class OverrideText : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(OverrideText, IsCompactJson) {
    const auto& c = GetParam();
    // The comparison is on text, so key order and the lack of blanks are part of the expectation.
    EXPECT_EQ(SubscriptionParser::profileOverride(c.headers, c.user), QString::fromUtf8(c.text));
}

// A header switches a feature on only with the exact text true; TRUE and 1 leave the object empty.
// There is room for one mode under extra-security, so with both requested the user's Psiphon
// replaces the provider's Warp.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideText,
    ::testing::Values(
        OverrideCase{"nothingAsked", providerHeaders({{"profile-title", "T"}}), std::nullopt, "{}"},
        OverrideCase{"warpHeader", providerHeaders({{"enable-warp", "true"}}), std::nullopt,
                     R"({"chain-status":"extra_security","extra-security":{"mode":"warp"}})"},
        OverrideCase{"psiphonBeatsWarp", providerHeaders({{"enable-warp", "true"}}),
                     UserOverride{.enablePsiphon = true},
                     R"({"chain-status":"extra_security","extra-security":{"mode":"psiphon"}})"},
        OverrideCase{
            "fragmentFromUser", {}, UserOverride{.enableFragment = true}, R"({"tls-tricks":{"enable-fragment":true}})"},
        OverrideCase{"onlyExactTrue", providerHeaders({{"enable-warp", "TRUE"}, {"enable-fragment", "1"}}),
                     std::nullopt, "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads both inputs from their stored text form. The fragment setting comes from the headers and
// Warp from the user, which shows that the two sources are combined and that one does not replace
// the other. The name and the current time only fill required columns and do not appear in the
// result.
TEST(OverrideText, FromARecordsStoredColumns) {
    auto record = ProfileEntriesCompanion::insert(QStringLiteral("id"), ProfileType::local, true, QStringLiteral("n"),
                                                  QDateTime::currentDateTime());
    record.populatedHeaders = std::optional<QString>(QStringLiteral(R"({"enable-fragment":"true"})"));
    record.userOverride = std::optional<QString>(UserOverride{.enableWarp = true}.toStr());
    EXPECT_EQ(SubscriptionParser::profileOverrideHelper(record),
              QStringLiteral(R"({"chain-status":"extra_security","extra-security":{"mode":"warp"},)"
                             R"("tls-tricks":{"enable-fragment":true}})"));
}

struct FailureCase {
    const char* name;
    const char* header;
    const char* value;
};

class FailedParse : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedParse, IsTheUnexpectedFailure) {
    const auto& c = GetParam();
    // The failure comes back as a value and must not leave parse as an exception. The callback
    // also checks that the content is not read on the way to it.
    const auto result = parsedWithoutContent(
        remoteProfile(QStringLiteral("https://s.example/a"), providerHeaders({{c.header, c.value}})));
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<ProfileUnexpectedFailure>(result.error()));
}

// A closing semicolon leaves an empty last part, which has no equals sign and fails the parse just
// like a bare "download". This is stricter than an unreadable number in upload, which only costs
// the figures. The interval must be a whole number, so 12.5 fails although the figures accept
// reals.
INSTANTIATE_TEST_SUITE_P(Cases, FailedParse,
                         ::testing::Values(FailureCase{"badBase64Title", "profile-title", "base64:%%"},
                                           FailureCase{"userinfoEndingInASemicolon", "subscription-userinfo",
                                                       "upload=1;download=2;total=3;expire=4;"},
                                           FailureCase{"userinfoPartWithoutEquals", "subscription-userinfo",
                                                       "upload=1;download"},
                                           FailureCase{"nonIntegerInterval", "profile-update-interval", "12.5"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LocalCase {
    const char* name;
    HeaderMap headers;
    QString expected;
    // Whether parse is expected to call the content callback, which tells a name found in the
    // headers from one found in the content.
    bool contentRead;
};

class LocalProfileName : public ::testing::TestWithParam<LocalCase> {};

TEST_P(LocalProfileName, ReadsTheContentOnlyWithoutAnotherName) {
    const auto& c = GetParam();
    bool read = false;
    const auto result = SubscriptionParser::parse(
        LocalProfileEntity{.id = QStringLiteral("id"), .populatedHeaders = c.headers}, kParsedAt, [&read] {
            // Captured by reference, so the flag tells after parse returns whether the content was
            // asked for.
            read = true;
            return QStringLiteral("vless://id@host:443#My%20Node\nvmess://x\n");
        });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name(), c.expected);
    EXPECT_EQ(read, c.contentRead);
}

// With a title the content stays unread. Without one the name is the protocol of the content's
// first link, here its decoded label My Node, and the vmess line after it plays no part.
INSTANTIATE_TEST_SUITE_P(Cases, LocalProfileName,
                         ::testing::Values(LocalCase{"title", providerHeaders({{"profile-title", "Mine"}}),
                                                     QStringLiteral("Mine"), false},
                                           LocalCase{"protocolOfTheContent", {}, QStringLiteral("My Node"), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocalProfileName, AContentThatCannotBeReadFailsTheParse) {
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void and could not serve as the content callback.
    const auto result = SubscriptionParser::parse(LocalProfileEntity{.id = QStringLiteral("id")}, kParsedAt,
                                                  []() -> QString { throw std::runtime_error("unreadable"); });
    // The exception thrown by the callback is caught inside parse and turned into the same failure
    // as a malformed header.
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<ProfileUnexpectedFailure>(result.error()));
}

// Derivation must not use up its inputs: the headers and the override come out equal to what went
// in, beside the values derived from them.
TEST(Parse, TakesTheGivenTimeAndKeepsHeadersAndOverride) {
    const HeaderMap map = providerHeaders({{"profile-title", "T"}});
    const UserOverride user{.enableWarp = true};
    const auto profile = derived(remoteProfile(QStringLiteral("https://s.example/a"), map, user));
    EXPECT_EQ(profile.lastUpdate(), kParsedAt);
    EXPECT_EQ(profile.populatedHeaders(), map);
    EXPECT_EQ(profile.userOverride(), user);
}

} // namespace
} // namespace zelno::test
