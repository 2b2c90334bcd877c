/*
 * Checks how enumeration values turn into text and which numbers count as members. A member prints
 * as its own name and any other number as decimal digits, so ToString gives a usable answer even
 * for a value read from damaged data. IsDefined is the way to tell the two apart before relying on
 * a value.
 */
#include "Contracts/Enums.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Duskvane;

// Every enumeration is one byte wide, as stored in files, events and digests.
static_assert(sizeof(EntityType) == 1 && sizeof(RejectReason) == 1 && sizeof(SimEventType) == 1);

// A sample from each of these enumerations; the expected text is the exact spelling, so renaming a
// member changes what is printed.
TEST(Enums, NamesAreTheMemberNames)
{
    EXPECT_EQ("Opponent", ToString(Side::Opponent));
    EXPECT_EQ("Harpooners", ToString(EntityType::Harpooners));
    EXPECT_EQ("Test", ToString(Issuer::Test));
    EXPECT_EQ("SetRally", ToString(CommandAction::SetRally));
    EXPECT_EQ("PlayerLostRelay", ToString(MatchResult::PlayerLostRelay));
    EXPECT_EQ("WaitingForSpawn", ToString(ReservationState::WaitingForSpawn));
    EXPECT_EQ("Bridge", ToString(TerrainKind::Bridge));
    EXPECT_EQ("R2Pairwise", ToString(DamageModel::R2Pairwise));
    EXPECT_EQ("Harpoons", ToString(WeaponClass::Harpoons));
    EXPECT_EQ("Derrick", ToString(ObjectiveKind::Derrick));
    EXPECT_EQ("FieldRepair", ToString(PowerKind::FieldRepair));
    EXPECT_EQ("NotABuilder", ToString(RejectReason::NotABuilder));
    EXPECT_EQ("PlacementOutOfBuildRange", ToString(RejectReason::PlacementOutOfBuildRange));
    EXPECT_EQ("RallySet", ToString(SimEventType::RallySet));
    EXPECT_EQ("CommandStarsChanged", ToString(SimEventType::CommandStarsChanged));
}

TEST(Enums, ValuesOutsideTheMemberListPrintAsNumbersAndAreNotDefined)
{
    // The underlying type is one byte, which a stream could print as a character; the digits "13"
    // are required instead.
    EXPECT_EQ("13", ToString(static_cast<EntityType>(13)));
    EXPECT_EQ("255", ToString(static_cast<Side>(255)));
    EXPECT_EQ("26", ToString(static_cast<RejectReason>(26)));
    EXPECT_EQ("33", ToString(static_cast<SimEventType>(33)));
    EXPECT_EQ("3", ToString(static_cast<PowerKind>(3)));

    // Tests both sides of the boundary: Harpooners is accepted and 13 is refused.
    EXPECT_TRUE(IsDefined(EntityType::Harpooners));
    EXPECT_FALSE(IsDefined(static_cast<EntityType>(13)));
    EXPECT_TRUE(IsDefined(RejectReason::NotABuilder));
    EXPECT_FALSE(IsDefined(static_cast<RejectReason>(26)));
    EXPECT_TRUE(IsDefined(SimEventType::RallySet));
    EXPECT_FALSE(IsDefined(static_cast<SimEventType>(33)));
    EXPECT_FALSE(IsDefined(static_cast<Difficulty>(2)));
    EXPECT_FALSE(IsDefined(static_cast<ObjectiveKind>(1)));
}
