/*
 * Checks the lookup from an organisation name to an optional badge made of a key, a mark and a
 * colour. The parameterised cases compare the key alone, and a plain test then compares marks and
 * colours for a few names.
 */
#include "features/common/model/organisation_badge.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

struct BadgeCase {
    const char* organisation;
    // An empty key stands for a name that gets no badge.
    const char* key;
};

void PrintTo(const BadgeCase& value, std::ostream* out) {
    *out << '"' << value.organisation << '"';
}

class OrganisationBadgeTest : public testing::TestWithParam<BadgeCase> {};

TEST_P(OrganisationBadgeTest, TheFirstKeyOfTheTableInTheNameInAnyCaseWins) {
    const auto badge = organisationBadgeOf(QString::fromUtf8(GetParam().organisation));
    EXPECT_EQ(badge ? badge->key.toStdString() : "", GetParam().key);
}

// The second case expects cloudflare although Google stands earlier in the name.
INSTANTIATE_TEST_SUITE_P(Cases, OrganisationBadgeTest,
                         testing::Values(BadgeCase{"AS24940 HETZNER Online GmbH", "hetzner"},
                                         BadgeCase{"Google LLC via Cloudflare, Inc.", "cloudflare"},
                                         BadgeCase{"Amazon.com, Inc. (Oracle peering)", "amazon"},
                                         BadgeCase{"Alibaba US Technology", "alibaba"},
                                         BadgeCase{"SpaceX Services, Inc. Starlink", "starlink"},
                                         BadgeCase{"Deutsche Telekom AG", ""}, BadgeCase{"", ""}));

TEST(OrganisationBadgeTest, MarksAndColoursFollowTheTable) {
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_EQ(organisationBadgeOf("hetzner"), (OrganisationBadge{"hetzner", OrganisationBadge::Mark::brand, 0xD50C2D}));
    EXPECT_EQ(organisationBadgeOf("microsoft azure")->mark, OrganisationBadge::Mark::cloud);
    EXPECT_EQ(organisationBadgeOf("starlink")->rgb, 0x000000u);
}

} // namespace
} // namespace zelno
