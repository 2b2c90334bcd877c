/*
 * Checks what DeckSimExtras reads from real simulations of two scenarios. Under the smaller rule
 * set each query refuses or gives a neutral answer; under the larger one, powers, stars and ranks
 * come back filled. Outputs are often preset to odd values, so that a query which refuses without
 * writing them would be noticed.
 */
#include "Interaction/Deck/DeckSimExtras.h"

#include "Simulation/Fixtures/ReferenceRunFixtures.h"

#include <gtest/gtest.h>

#include <array>

using namespace Duskvane;
using namespace Duskvane::Interaction;

TEST(DeckSimExtras, TheSmallerRuleSetHasNoneOfThem)
{
    const auto sim = Simulation::Create(Fixtures::LoadPackedScenario("last-harbor"), 1, Difficulty::Standard);
    const DeckSimExtras& extras = DeckSimExtras::Default;
    VeterancyRank rank = VeterancyRank::Elite;
    EXPECT_FALSE(extras.TryGetVeterancy(*sim, 2, rank));
    EXPECT_EQ(VeterancyRank::None, rank);
    EXPECT_EQ(0, extras.GetExtraIncomeMilliPerTick(*sim, Side::Player));
    EntityView extractor;
    extractor.Type = EntityType::Extractor;
    // A real deposit's cell, so the answer does not come from a missing deposit.
    extractor.FootprintCell = sim->Scenario()->Deposits->at(0);
    EXPECT_FALSE(extras.IsExtractorDry(*sim, extractor));
    std::array<DeckPowerSlot, 2> slots{};
    int32_t stars = 9;
    EXPECT_FALSE(extras.TryGetPowers(*sim, Side::Player, slots, stars));
    EXPECT_EQ(0, stars);
    EXPECT_EQ(DeckPower::None, slots[0].Kind);
}

TEST(DeckSimExtras, TheLargerRuleSetsPowersAndDeposits)
{
    const auto sim = Simulation::Create(Fixtures::LoadPackedScenario("harbour-delta"), 1, Difficulty::Standard);
    const DeckSimExtras& extras = DeckSimExtras::Default;
    std::array<DeckPowerSlot, 2> slots{};
    int32_t stars = 0;
    ASSERT_TRUE(extras.TryGetPowers(*sim, Side::Player, slots, stars));
    EXPECT_EQ(1, stars);
    // Barrage: ready at tick 2400 of a 3000-tick cooldown, so 600 ticks have run.
    EXPECT_EQ(DeckPower::Barrage, slots[0].Kind);
    EXPECT_EQ(1, slots[0].StarsRequired);
    EXPECT_TRUE(slots[0].Unlocked);
    // The share run is (3000 - 2400) / 3000 = 0.2.
    EXPECT_NEAR(0.2, slots[0].Ready01, 1e-12);
    EXPECT_FALSE(slots[0].ReadyNow);
    EXPECT_EQ(DeckPower::FieldRepair, slots[1].Kind);
    EXPECT_FALSE(slots[1].Unlocked);
    EXPECT_FALSE(slots[1].ReadyNow);
    // The two powers don't fit in one slot, so the call refuses.
    std::array<DeckPowerSlot, 1> tooFew{};
    EXPECT_FALSE(extras.TryGetPowers(*sim, Side::Player, tooFew, stars));

    // Deposits start full, so an extractor on one is not dry; one on no deposit never is.
    EntityView extractor;
    extractor.Type = EntityType::Extractor;
    extractor.FootprintCell = sim->Scenario()->Deposits->at(0);
    EXPECT_FALSE(extras.IsExtractorDry(*sim, extractor));
    // A cell outside the grid, where no deposit can lie.
    extractor.FootprintCell = GridCell(-5, -5);
    EXPECT_FALSE(extras.IsExtractorDry(*sim, extractor));
    VeterancyRank rank = VeterancyRank::Elite;
    // True with rank None means that the unit can hold a rank but has none yet, while false means
    // that ranks don't apply.
    EXPECT_TRUE(extras.TryGetVeterancy(*sim, 3, rank));
    EXPECT_EQ(VeterancyRank::None, rank);
}
