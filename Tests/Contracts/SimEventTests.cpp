/*
 * Checks the event record that a simulation step reports: its zero state, the argument order of
 * its full constructor, equality, and the short text form. The text is built from just five of the
 * twelve fields, so two unequal events can print alike. Code that needs to tell events apart has
 * to compare them directly and not by their text.
 */
#include "Contracts/SimEvent.h"

#include <gtest/gtest.h>

using namespace Duskvane;

TEST(SimEvent, StartsWithEveryFieldAtItsZeroValue)
{
    const SimEvent e;
    EXPECT_EQ(SimEventType::CommandAccepted, e.Type);
    EXPECT_EQ(0, e.Tick);
    EXPECT_FALSE(e.CommandId.has_value());
    EXPECT_EQ(0, e.EntityId);
    EXPECT_EQ(0, e.OtherEntityId);
    EXPECT_EQ(0, e.ReservationId);
    // Skimmer and Player are simply the zero values here, so seeing them in an event does not
    // prove that the event concerns such an entity.
    EXPECT_EQ(EntityType::Skimmer, e.EntityType);
    EXPECT_EQ(Side::Player, e.Side);
    EXPECT_EQ(LogicalPoint::Zero, e.Position);
    EXPECT_EQ(0, e.Value);
    EXPECT_EQ(RejectReason::None, e.Reason);
    EXPECT_EQ(PowerKind::None, e.Power);
}

TEST(SimEvent, ConstructorTakesTheTwelveFieldsInOrder)
{
    // Neighbouring arguments of the same type get different values, such as 12, 13 and 14 for the
    // three ids, because the compiler would accept them in swapped order.
    const SimEvent e(SimEventType::Damaged, 41, std::string("p-9"), 12, 13, 14, EntityType::Howler,
                     Side::Opponent, LogicalPoint(1500, -20), 35000, RejectReason::TargetInvalid,
                     PowerKind::Barrage);
    EXPECT_EQ(SimEventType::Damaged, e.Type);
    EXPECT_EQ(41, e.Tick);
    EXPECT_EQ(std::optional<std::string>("p-9"), e.CommandId);
    EXPECT_EQ(12, e.EntityId);
    EXPECT_EQ(13, e.OtherEntityId);
    EXPECT_EQ(14, e.ReservationId);
    EXPECT_EQ(EntityType::Howler, e.EntityType);
    EXPECT_EQ(Side::Opponent, e.Side);
    EXPECT_EQ(LogicalPoint(1500, -20), e.Position);
    EXPECT_EQ(35000, e.Value);
    EXPECT_EQ(RejectReason::TargetInvalid, e.Reason);
    EXPECT_EQ(PowerKind::Barrage, e.Power);

    SimEvent copy = e;
    EXPECT_EQ(e, copy);
    // Changing one field is enough to break equality, and an absent command id differs from a
    // present one.
    copy.CommandId.reset();
    EXPECT_NE(e, copy);
}

TEST(SimEvent, ToStringNamesOnlyWhatTheEventCarries)
{
    struct Case
    {
        SimEventType Type;
        int32_t Tick;
        const char* CommandId; // null: no command involved
        int32_t EntityId;
        RejectReason Reason;
        const char* Expected;
    };
    // The form is type@tick, then the command, the entity and the reason, each only when set.
    // Entity 0 and reason None count as unset, but a negative id such as -3 is printed.
    // Enumeration values without a name appear as their number, as in 40@1 30.
    const Case cases[] = {
        {SimEventType::CommandRejected, 12, "p-4", 0, RejectReason::NotOwned,
         "CommandRejected@12 cmd=p-4 NotOwned"},
        {SimEventType::MatchEnded, 9599, nullptr, 0, RejectReason::None, "MatchEnded@9599"},
        {SimEventType::UnitSpawned, 3, nullptr, 17, RejectReason::None, "UnitSpawned@3 e17"},
        {SimEventType::CommandAccepted, 0, "ai-12", 0, RejectReason::None, "CommandAccepted@0 cmd=ai-12"},
        {SimEventType::CommandRejected, 5, "ai-2", 4, RejectReason::PlacementBlocksRoute,
         "CommandRejected@5 cmd=ai-2 e4 PlacementBlocksRoute"},
        {SimEventType::Damaged, 7, nullptr, -3, RejectReason::None, "Damaged@7 e-3"},
        {static_cast<SimEventType>(40), 1, nullptr, 0, static_cast<RejectReason>(30), "40@1 30"},
    };
    for (const Case& c : cases)
    {
        // The fields the text leaves out are set too, to prove they stay out.
        SimEvent event;
        event.Type = c.Type;
        event.Tick = c.Tick;
        // The null check is needed because building a std::string from a null pointer is
        // undefined; skipping the assignment leaves the optional empty.
        if (c.CommandId != nullptr)
        {
            event.CommandId = c.CommandId;
        }
        event.EntityId = c.EntityId;
        event.OtherEntityId = 99;
        event.ReservationId = 98;
        event.EntityType = EntityType::Core;
        event.Side = Side::Opponent;
        event.Position = LogicalPoint(5, 6);
        event.Value = 97;
        event.Reason = c.Reason;
        event.Power = PowerKind::FieldRepair;
        EXPECT_EQ(c.Expected, event.ToString());
    }
}
