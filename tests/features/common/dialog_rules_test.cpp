/*
 * Checks the rules behind the setting dialogs, the rows of the outbound details and the theme
 * colours, all without a window. The dialog rules are called with typed text or slider positions,
 * together with small validators and converters made in the tests. The outbound tests fill a
 * message, turn it into rows and compare the labels with their values. Whether the message carries
 * a test time decides which of its rows appear, so the tests set that field on purpose.
 */
#include "core/localization/translations.h"
#include "features/common/model/outbound_info_rows.h"
#include "features/common/model/setting_dialog_rules.h"
#include "ui/theme/app_theme.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

struct SuggestionCase {
    const char* typed;
    QStringList offered;
};

class SuggestionTest : public testing::TestWithParam<SuggestionCase> {};

TEST_P(SuggestionTest, FollowsTheContainsRule) {
    const QStringList possible{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    EXPECT_EQ(SettingDialogRules::suggestions(QString::fromUtf8(GetParam().typed), possible), GetParam().offered);
}

// All three values stay on offer in each case, so typing filters nothing out. The typed text goes
// in front for "et", "beta" and "AL", which some of the values do not contain. It is left out for
// "a" and for empty text, which all three contain. "beta" moves to the front and is not listed
// twice.
INSTANTIATE_TEST_SUITE_P(Cases, SuggestionTest,
                         testing::Values(SuggestionCase{"a", {"alpha", "beta", "gamma"}},
                                         SuggestionCase{"et", {"et", "alpha", "beta", "gamma"}},
                                         SuggestionCase{"beta", {"beta", "alpha", "gamma"}},
                                         SuggestionCase{"AL", {"AL", "alpha", "beta", "gamma"}},
                                         SuggestionCase{"", {"alpha", "beta", "gamma"}}));

TEST(SettingInputOkRuleTest, RefusedMappedTextAndOtherTypes) {
    // The flag is needed because toInt gives 0 both for text that is not a number and for a real
    // zero. The accepted range is 1 to 65535.
    const auto isPort = [](const QString& text) {
        bool ok = false;
        const int port = text.toInt(&ok);
        return ok && port > 0 && port < 65536;
    };
    const std::function<qint64(const QString&)> toNumber = [](const QString& text) { return text.toLongLong(); };
    // 70000 would convert to a qint64 without trouble, so the empty result comes from the
    // validator.
    EXPECT_EQ(SettingDialogRules::okResult<qint64>(QStringLiteral("70000"), isPort, toNumber), std::nullopt);
    EXPECT_EQ(SettingDialogRules::okResult<qint64>(QStringLiteral("2080"), isPort, toNumber), 2080);
    // Without a converter typed text cannot become a number, so there is no result. When the
    // result type is text it is returned as typed, with its blanks.
    EXPECT_EQ(SettingDialogRules::okResult<qint64>(QStringLiteral("2080"), {}, {}), std::nullopt);
    EXPECT_EQ(SettingDialogRules::okResult<QString>(QStringLiteral(" a "), {}, {}), QStringLiteral(" a "));
    const std::function<std::optional<QString>(const qint64&)> none = [](const qint64&) { return std::nullopt; };
    // When the converter to text gives nothing, the value itself is written out.
    EXPECT_EQ(SettingDialogRules::initialText<qint64>(7, none), QStringLiteral("7"));
}

TEST(SettingTextRuleTest, EmptyIsRefusedBlanksPass) {
    const auto validator = [](const QString& text) -> std::optional<QString> {
        return text == QStringLiteral("bad") ? std::optional<QString>(QStringLiteral("Bad")) : std::nullopt;
    };
    const QString empty = QStringLiteral("Can not be empty");
    // The validator has no objection to empty text, so the error comes from the separate check for
    // emptiness.
    EXPECT_EQ(SettingDialogRules::textError(QString(), empty, validator), empty);
    // Text is not trimmed before the check, so three blanks count as filled in.
    EXPECT_EQ(SettingDialogRules::textError(QStringLiteral("   "), empty, validator), std::nullopt);
    EXPECT_EQ(SettingDialogRules::textError(QStringLiteral("bad"), empty, validator), QStringLiteral("Bad"));
}

// Sixty divisions give 61 stops, from 0 to 60, over a span of 59. One step is therefore 59/60 and
// not a whole minute: stop 1 lies at about 1.98.
TEST(SliderRuleTest, SixtyDivisionsFromOneToSixty) {
    EXPECT_DOUBLE_EQ(SettingDialogRules::sliderValue(1, 60, 60, 0), 1.0);
    EXPECT_DOUBLE_EQ(SettingDialogRules::sliderValue(1, 60, 60, 1), 1.0 + 59.0 / 60.0);
    EXPECT_DOUBLE_EQ(SettingDialogRules::sliderValue(1, 60, 60, 60), 60.0);
    // Every whole minute starts at a stop that reads as that minute, truncated, as the label shows it.
    for (int minutes = 1; minutes <= 60; ++minutes) {
        const int stop = SettingDialogRules::sliderStop(1, 60, 60, minutes);
        EXPECT_EQ(static_cast<int>(SettingDialogRules::sliderValue(1, 60, 60, stop)), minutes) << minutes;
    }
    // Minute 10 lies 9 × 60/59, or about 9.15, steps from the start. Rounding to the nearest stop
    // would give 9, at 9.85, which reads as 9 minutes. Stop 10 lies at about 10.83 and reads as
    // 10.
    EXPECT_EQ(SettingDialogRules::sliderStop(1, 60, 60, 10), 10);
    // A value that lies exactly on a stop must return that stop and not be pushed on to the next
    // one by a rounding error.
    EXPECT_EQ(SettingDialogRules::sliderStop(1, 60, 60, 1.0 + 59.0 / 60.0), 1);
    // The code is taken from the brackets at the end, and text without brackets has none.
    EXPECT_EQ(SettingDialogRules::flagCode(QStringLiteral("Germany (de)")), QStringLiteral("de"));
    EXPECT_EQ(SettingDialogRules::flagCode(QStringLiteral("Auto")), std::nullopt);
}

TEST(OutboundInfoTest, BytesInTheirOwnUnits) {
    EXPECT_EQ(OutboundInfoRows::formatBytes(0), QStringLiteral("0 B"));
    EXPECT_EQ(OutboundInfoRows::formatBytes(1023), QStringLiteral("1023 B"));
    // The number of decimals depends on the unit: none for KB, so 1.5 is shown as 2, one for MB,
    // and three for GB and TB.
    EXPECT_EQ(OutboundInfoRows::formatBytes(1536), QStringLiteral("2 KB"));
    EXPECT_EQ(OutboundInfoRows::formatBytes(1536 * 1024), QStringLiteral("1.5 MB"));
    EXPECT_EQ(OutboundInfoRows::formatBytes(qint64(1536) * 1024 * 1024), QStringLiteral("1.500 GB"));
    // TB is the largest unit, so 2048 of them are not turned into a bigger one. The cast on the
    // first factor makes the whole product 64 bits wide, as it would overflow an int.
    EXPECT_EQ(OutboundInfoRows::formatBytes(qint64(2048) * 1024 * 1024 * 1024 * 1024), QStringLiteral("2048.000 TB"));
}

TEST(OutboundInfoTest, EmptyRowsAreLeftOutButZeroDelayAndZeroBytesStay) {
    qcore::OutboundInfo outbound;
    outbound.set_tag("proxy-a");
    outbound.set_type("vless");
    outbound.set_host("h.example");
    // The time marks the outbound as tested. The delay is never set and reads as 0, and because of
    // this mark it is still shown as a result.
    outbound.mutable_urltesttime()->set_seconds(1797380401);
    const Translations t;
    QStringList shown;
    for (const auto& row : OutboundInfoRows::rows(outbound, t))
        shown << row.label + u' ' + row.value;
    EXPECT_TRUE(shown.contains(QStringLiteral("Test delay: 0 ms")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Upload: 0 B")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Is selected: ❌")));
    // Port, ASN, location and address were not filled in, so no row may start with one of these
    // labels. Each line is the label, a blank and the value, which is why the blank is part of the
    // search.
    for (const QString& left :
         {QStringLiteral("Port:"), QStringLiteral("ASN:"), QStringLiteral("Location:"), QStringLiteral("IP:")}) {
        for (const QString& line : shown)
            EXPECT_FALSE(line.startsWith(left + u' ')) << line.toStdString();
    }
    outbound.mutable_ipinfo()->set_latitude(35.6892);
    outbound.mutable_ipinfo()->set_longitude(51.389);
    // The rows are built anew, since those made above do not contain the coordinates added since.
    const auto rows = OutboundInfoRows::rows(outbound, t);
    // The location is found by its link and not by its label, so this also shows that the link is
    // there.
    const auto location = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return !row.link.isEmpty(); });
    // The search may end without a hit, and the end iterator must not be dereferenced below.
    ASSERT_NE(location, rows.end());
    EXPECT_EQ(location->value, QStringLiteral("35.6892, 51.389"));
    // Compares just the end of the link, which leaves the map service open. The coordinates in the
    // link have no blank after the comma, unlike the text of the row.
    EXPECT_TRUE(location->link.endsWith(QStringLiteral("?ll=35.6892,51.389")));
}

// What no test measured is not shown as a result: no 1970 test time, no 65535 ms, no "Is secure ❌"; why the core
// cannot use the outbound is.
TEST(OutboundInfoTest, AnOutboundNeverTestedShowsNoResultsAndWhyItIsLeftOut) {
    qcore::OutboundInfo outbound;
    outbound.set_tag("grpc-beta");
    outbound.set_type("vless");
    // A delay is present but no test time, so the delay alone must not make the outbound look
    // tested.
    outbound.set_urltestdelay(65535);
    const Translations t;
    QStringList shown;
    for (const auto& row :
         OutboundInfoRows::rows(outbound, t, QStringLiteral("transport grpc is not supported by the engine")))
        shown << row.label + u' ' + row.value;
    // Compares the whole list, so an extra row fails as well. The byte counts stay at 0 B, because
    // they are counters and not results of a test.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Full tag: grpc-beta"), QStringLiteral("Type: vless"),
                                  QStringLiteral("Not usable: transport grpc is not supported by the engine"),
                                  QStringLiteral("Upload: 0 B"), QStringLiteral("Download: 0 B"),
                                  QStringLiteral("Is selected: ❌"), QStringLiteral("Is group ❌")}));

    // Adding the time to the same outbound brings back the two rows that were held back. That
    // shows the time decides, not the value 65535.
    outbound.mutable_urltesttime()->set_seconds(1797380401);
    shown.clear();
    for (const auto& row : OutboundInfoRows::rows(outbound, t))
        shown << row.label + u' ' + row.value;
    EXPECT_TRUE(shown.contains(QStringLiteral("Test delay: 65535 ms")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Is secure: ❌")));
}

TEST(ThemeTest, BlackDiffersFromDarkOnlyInPageAndAppBar) {
    ThemeSpec dark = ThemeSpec::dark(AppThemeMode::dark, QStringLiteral("Emoji"));
    ThemeSpec black = ThemeSpec::dark(AppThemeMode::black, QStringLiteral("Emoji"));
    EXPECT_EQ(dark.pageBackground, QColor(0x1C, 0x1C, 0x1C));
    EXPECT_EQ(dark.appBarBackground, QColor(0x1C, 0x1C, 0x1C));
    EXPECT_EQ(black.pageBackground, QColor(0, 0, 0));
    EXPECT_EQ(black.appBarBackground, QColor(0, 0, 0));
    // Once the two page colours are made equal, comparing the whole objects shows that the themes
    // differ in nothing else the comparison covers.
    black.pageBackground = dark.pageBackground;
    black.appBarBackground = dark.appBarBackground;
    EXPECT_EQ(black, dark);
    EXPECT_EQ(AppTheme::fontFamilyFor(AppLocale::fa), QStringLiteral("Shabnam"));
    EXPECT_EQ(AppTheme::fontFamilyFor(AppLocale::ar), QStringLiteral("Emoji"));
    // In system mode the argument decides: false gives the light theme and true the dark one.
    EXPECT_FALSE(AppTheme(AppThemeMode::system, QStringLiteral("Emoji")).active(false).isDark);
    EXPECT_TRUE(AppTheme(AppThemeMode::system, QStringLiteral("Emoji")).active(true).isDark);
    const ConnectionButtonTheme button;
    EXPECT_EQ(button.connected, QColor(0x00, 0xC8, 0x53));
    EXPECT_EQ(button.connecting, QColor(0xFF, 0xD5, 0x4F));
    EXPECT_EQ(button.disconnected, QColor(0xB3, 0xB3, 0xB3));
}

} // namespace
} // namespace zelno
