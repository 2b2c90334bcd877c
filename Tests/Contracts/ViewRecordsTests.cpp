/*
 * Checks that the positional constructors of six record types put each argument in the field of
 * the same place, and that default-built records hold zero values. The constructor checks pass
 * rising, distinct numbers and read the fields back by name, so two integer neighbours that trade
 * places give a mismatch. Defaults are checked field by field for one type and by equality with a
 * record built from explicit zeros for most of the others. The two small derived answers, whether
 * an entity is a unit and how many unit slots are taken, get tests of their own. No state passes
 * between the tests.
 */
#include "Contracts/EntityView.h"
#include "Contracts/ImpactView.h"
#include "Contracts/ObjectiveView.h"
#include "Contracts/ProductionItemView.h"
#include "Contracts/ReservationView.h"
#include "Contracts/SideCapsView.h"

#include <gtest/gtest.h>

using namespace Duskvane;

TEST(EntityView, DefaultIsAllZeroAndConstructorKeepsFieldOrder)
{
    // Built without arguments, so what is read below comes from the type's own defaults.
    const EntityView zero;
    EXPECT_EQ(0, zero.Id);
    EXPECT_EQ(Side::Player, zero.Side);
    EXPECT_EQ(EntityType::Skimmer, zero.Type);
    EXPECT_EQ(OrderKind::Idle, zero.Order);
    // No command is an empty optional, which differs from an optional that holds an empty string.
    EXPECT_FALSE(zero.OrderCommandId.has_value());
    EXPECT_FALSE(zero.UnderConstruction);
    EXPECT_EQ(GridCell(0, 0), zero.FootprintCell);
    EXPECT_EQ(0, zero.FootprintCells);

    // The numbers run from 1 to 19 in parameter order, with points and cells taking two each and
    // the command id taking 11, so an expected number tells its place in the list. The enums and
    // the flag differ from the defaults above, so an argument that is dropped cannot pass for one
    // that was stored.
    const EntityView v(1, Side::Opponent, EntityType::Foundry, {2, 3}, {4, 5}, 6, 7, 8, 9, true, 10,
                       OrderKind::Repair, std::string("p-11"), {12, 13}, 14, 15, {16, 17}, 18, 19);
    EXPECT_EQ(1, v.Id);
    EXPECT_EQ(Side::Opponent, v.Side);
    EXPECT_EQ(EntityType::Foundry, v.Type);
    EXPECT_EQ(LogicalPoint(2, 3), v.Position);
    EXPECT_EQ(LogicalPoint(4, 5), v.PreviousPosition);
    EXPECT_EQ(6, v.FacingMilliRad);
    EXPECT_EQ(7, v.PreviousFacingMilliRad);
    EXPECT_EQ(8, v.HealthMilli);
    EXPECT_EQ(9, v.MaxHealthMilli);
    EXPECT_TRUE(v.UnderConstruction);
    EXPECT_EQ(10, v.BuildProgressPermille);
    EXPECT_EQ(OrderKind::Repair, v.Order);
    EXPECT_EQ(std::optional<std::string>("p-11"), v.OrderCommandId);
    EXPECT_EQ(LogicalPoint(12, 13), v.OrderDestination);
    EXPECT_EQ(14, v.OrderTargetId);
    EXPECT_EQ(15, v.CurrentTargetId);
    EXPECT_EQ(GridCell(16, 17), v.FootprintCell);
    EXPECT_EQ(18, v.FootprintCells);
    EXPECT_EQ(19, v.WorkerId);
}

// One view is reused and only its type changes, so the answer must follow from the type alone.
TEST(EntityView, IsUnitFollowsTheCatalogue)
{
    EntityView view;
    // The last two rows cast raw numbers to the enum: for these the answer must be a plain false,
    // not an error.
    const std::pair<EntityType, bool> cases[] = {
        {EntityType::Skimmer, true},          {EntityType::Wright, true},
        {EntityType::Harpooners, true},       {EntityType::Core, false},
        {EntityType::Battery, false},         {EntityType::Muster, false},
        {static_cast<EntityType>(13), false}, {static_cast<EntityType>(255), false},
    };
    for (const auto& [type, isUnit] : cases)
    {
        view.Type = type;
        EXPECT_EQ(isUnit, view.IsUnit()) << ToString(type);
    }
}

TEST(ViewRecords, ConstructorsKeepFieldOrder)
{
    // Seven integers share this list with enums and a flag; a swap of two integers would still
    // compile, and only the distinct values reveal it.
    const ReservationView r(1, Side::Opponent, 2, EntityType::Lancer, 3, 4, 5, 6,
                            ReservationState::WaitingForSpawn, 7, true);
    EXPECT_EQ(1, r.Id);
    EXPECT_EQ(Side::Opponent, r.Side);
    EXPECT_EQ(2, r.ProducerId);
    EXPECT_EQ(EntityType::Lancer, r.ItemType);
    EXPECT_EQ(3, r.AlloyMilli);
    EXPECT_EQ(4, r.ReservedUnitSlots);
    EXPECT_EQ(5, r.StartTick);
    EXPECT_EQ(6, r.FinishTick);
    EXPECT_EQ(ReservationState::WaitingForSpawn, r.State);
    EXPECT_EQ(7, r.QueueIndex);
    EXPECT_TRUE(r.IsConstruction);

    // The braces build the impact point, so 3 and 4 belong together and the splash radius is 5.
    const ImpactView i(1, 2, {3, 4}, 5, Side::Opponent, 6, EntityType::Howler, 7, PowerKind::Barrage);
    EXPECT_EQ(1, i.LaunchTick);
    EXPECT_EQ(2, i.LandTick);
    EXPECT_EQ(LogicalPoint(3, 4), i.Point);
    EXPECT_EQ(5, i.SplashRadiusMm);
    EXPECT_EQ(Side::Opponent, i.Side);
    EXPECT_EQ(6, i.SourceId);
    EXPECT_EQ(EntityType::Howler, i.SourceType);
    EXPECT_EQ(7, i.TargetId);
    EXPECT_EQ(PowerKind::Barrage, i.Power);

    const ObjectiveView o(1, ObjectiveKind::Derrick, {2, 3}, 4, 5, true, Side::Opponent, 6, Side::Opponent);
    EXPECT_EQ(1, o.Index);
    EXPECT_EQ(ObjectiveKind::Derrick, o.Kind);
    EXPECT_EQ(LogicalPoint(2, 3), o.Position);
    EXPECT_EQ(4, o.RadiusMm);
    EXPECT_EQ(5, o.CaptureTicks);
    EXPECT_TRUE(o.HasOwner);
    EXPECT_EQ(Side::Opponent, o.Owner);
    EXPECT_EQ(6, o.ProgressTicks);
    EXPECT_EQ(Side::Opponent, o.CapturingSide);

    const ProductionItemView p(1, 2, EntityType::Bulwark, ReservationState::Building, 3, 4, 5, 6, 7);
    EXPECT_EQ(1, p.ReservationId);
    EXPECT_EQ(2, p.ProducerId);
    EXPECT_EQ(EntityType::Bulwark, p.ItemType);
    EXPECT_EQ(ReservationState::Building, p.State);
    EXPECT_EQ(3, p.QueueIndex);
    EXPECT_EQ(4, p.ProgressPermille);
    EXPECT_EQ(5, p.RemainingTicks);
    EXPECT_EQ(6, p.CostMilli);
    EXPECT_EQ(7, p.CancelRefundMilli);

    // Five integers in a row: nothing but their order tells them apart.
    const SideCapsView c(1, 2, 3, 4, 5);
    EXPECT_EQ(1, c.Units);
    EXPECT_EQ(2, c.ReservedUnitSlots);
    EXPECT_EQ(3, c.UnitCap);
    EXPECT_EQ(4, c.Structures);
    EXPECT_EQ(5, c.StructureCap);
}

TEST(ViewRecords, DefaultsAreZeroAndUnitSlotsUsedCountsReservations)
{
    // These comparisons rely on each type's equality operator and cover the fields that it
    // compares.
    EXPECT_EQ(ReservationView(0, Side::Player, 0, EntityType::Skimmer, 0, 0, 0, 0, ReservationState::Queued,
                              0, false),
              ReservationView());
    EXPECT_EQ(ImpactView(0, 0, {}, 0, Side::Player, 0, EntityType::Skimmer, 0, PowerKind::None),
              ImpactView());
    EXPECT_EQ(ObjectiveView(0, ObjectiveKind::Derrick, {}, 0, 0, false, Side::Player, 0, Side::Player),
              ObjectiveView());
    EXPECT_EQ(ProductionItemView(0, 0, EntityType::Skimmer, ReservationState::Queued, 0, 0, 0, 0, 0),
              ProductionItemView());
    EXPECT_EQ(0, SideCapsView().UnitSlotsUsed());
    // 7 units plus 4 reserved slots make 11; the unit cap of 30 and the structure numbers 2 and 16
    // must not enter the sum.
    EXPECT_EQ(11, SideCapsView(7, 4, 30, 2, 16).UnitSlotsUsed());
}
