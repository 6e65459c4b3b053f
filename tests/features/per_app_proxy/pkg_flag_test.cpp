/*
 * Checks the package flag bits (1 user selection, 2 force deselection, 4 auto selection) by
 * running all eight combinations through the operations, then tests removal and the text form on
 * their own.
 */
#include "features/per_app_proxy/model/pkg_flag.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

struct FlagCase {
    qint64 flags;
    // Bit 2 wins over bit 1, so 3 gives false; with neither bit there is no value.
    std::optional<bool> checkbox;
    // Adding the user or force bit clears the other and keeps 4: 7 becomes 5 or 6.
    qint64 withUser;
    qint64 withForce;
    qint64 withAuto;
};

// Every stored value the operations can leave, and 0 for completeness.
const FlagCase kFlagCases[] = {
    {0, std::nullopt, 1, 2, 4}, {1, true, 1, 2, 5}, {2, false, 1, 2, 6}, {3, false, 1, 2, 7},
    {4, std::nullopt, 5, 6, 4}, {5, true, 5, 6, 5}, {6, false, 5, 6, 6}, {7, false, 5, 6, 7},
};

TEST(PkgFlagTest, CheckboxAndAdditionsFollowTheBits) {
    for (const FlagCase& c : kFlagCases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(checkboxValue(c.flags), c.checkbox);
        EXPECT_EQ(addFlag(PkgFlag::userSelection, c.flags), c.withUser);
        EXPECT_EQ(addFlag(PkgFlag::forceDeselection, c.flags), c.withForce);
        EXPECT_EQ(addFlag(PkgFlag::autoSelection, c.flags), c.withAuto);
        EXPECT_EQ(isForceDeselected(c.flags), c.flags == 2 || c.flags == 3 || c.flags == 6 || c.flags == 7);
    }
}

TEST(PkgFlagTest, RemovingClearsOnlyItsBit) {
    EXPECT_EQ(removeFlag(PkgFlag::userSelection, 7), 6);
    EXPECT_EQ(removeFlag(PkgFlag::forceDeselection, 7), 5);
    EXPECT_EQ(removeFlag(PkgFlag::autoSelection, 7), 3);
    // Removing an absent bit changes nothing, where flipping it would give 7.
    EXPECT_EQ(removeFlag(PkgFlag::autoSelection, 3), 3);
    EXPECT_EQ(textOf(PkgFlag::forceDeselection), QStringLiteral("PkgFlag.forceDeselection"));
}

} // namespace
} // namespace zelno
