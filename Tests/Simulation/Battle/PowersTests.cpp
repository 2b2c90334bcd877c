// Command powers and side experience under the v3 rules: the Barrage's random scatter, its
// landing, the Field Repair, the checks that refuse a power, and the stars earned by kills.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/CommandPowers.h"
#include "Contracts/GameCommand.h"
#include "Simulation/Determinism/DeterministicRng.h"
#include "Simulation/Determinism/IntMath.h"
#include "Simulation/Fixtures/MovementFixtures.h"
#include "Simulation/Fixtures/SimulationFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane
{
namespace
{

using Fixtures::AddUnit;
using Fixtures::Battle;
using Fixtures::Battlefield;
using Fixtures::LastEvents;
using Fixtures::StepTo;
using Fixtures::ViewOf;
using MovementFixtures::EntityOf;

constexpr int32_t MapWidthMm = 24000; // the fixture battlefield: 24 x 16 cells of 1 m
constexpr int32_t MapDepthMm = 16000;
// The centre lies 2500 mm from both the east edge and the far Z edge, less than the 3000 mm
// scatter radius, so a shell aimed here can also need clamping.
constexpr LogicalPoint OpponentCoreCentre{21500, 13500};

// The timeout has to lie beyond the latest tick these tests step to, which is 5400, or a battle
// could end before its power runs.
ScenarioDef V3Field()
{
    ScenarioDef s = Battlefield();
    s.RulesetId = "v3";
    s.TimeoutTicks = 24000;
    return s;
}

// The one tick fills both tick arguments of the command. A side other than Opponent is issued as
// the player.
std::shared_ptr<const GameCommand> UsePower(const std::string& id, Side side, int32_t tick, PowerKind power,
                                            LogicalPoint target)
{
    return GameCommand::UsePower(id, side == Side::Opponent ? Issuer::Opponent : Issuer::Player, tick, tick,
                                 power, target);
}

// Only the events of the latest step are searched, so a caller has to look after each Step. Their
// order is kept, and the result is empty when nothing matches.
std::vector<SimEvent> EventsOf(const Simulation& sim, SimEventType type)
{
    std::vector<SimEvent> kept;
    for (const SimEvent& e : LastEvents(sim))
    {
        if (e.Type == type)
        {
            kept.push_back(e);
        }
    }
    return kept;
}

// Where the six shells of a Barrage aimed at `target` land when its draws come from `rng`: an
// angle, then a squared radius, per shell.
std::vector<LogicalPoint> ScatterFrom(DeterministicRng& rng, LogicalPoint target)
{
    std::vector<LogicalPoint> points;
    for (int32_t k = 0; k < 6; ++k)
    {
        // The angle has to be drawn before the radius. Each draw advances the generator, so
        // swapping the two would give other points for the same seed.
        const int32_t angle = rng.NextInt(6283);
        // Drawing the square of the radius and taking its root spreads the shells evenly over the
        // disc's area. Half the draws fall below 4500000, which is a radius of about 2121, and
        // that inner circle holds half the area. Drawing the radius directly would crowd the
        // centre.
        const int64_t radius = IntMath::Sqrt(rng.NextInt(9000001));
        int32_t cos = 0;
        int32_t sin = 0;
        IntMath::CosSinMicro(angle, cos, sin);
        // The radius is 64-bit because 3000 x 1000000 does not fit in 32 bits. The division
        // truncates toward zero, so offsets shrink toward the target on both sides: 1500 x 707106
        // gives 1060, and the negative cosine gives -1060.
        const int64_t x = target.X + radius * cos / 1000000;
        const int64_t z = target.Z + radius * sin / 1000000;
        // The clamp works on the 64-bit value before it is narrowed, and stops at the last
        // millimetre inside the map: an x of 24100 becomes 23999, and -40 becomes 0.
        points.emplace_back(static_cast<int32_t>(std::clamp<int64_t>(x, 0, MapWidthMm - 1)),
                            static_cast<int32_t>(std::clamp<int64_t>(z, 0, MapDepthMm - 1)));
    }
    return points;
}

// Both state words must match. Because every draw moves the generator on, a match after the same
// seed shows that the battle drew as often as the reference did.
bool SameState(DeterministicRng& a, Simulation& sim)
{
    return a.State0() == sim.Rng().State0() && a.State1() == sim.Rng().State1();
}

// --- The Barrage --------------------------------------------------------------------------------

TEST(Barrage, QueuesSixShellsFromTwelveDrawsInOrderAndStartsItsCooldown)
{
    constexpr uint32_t Seed = 12345;
    const auto sim = Battle(V3Field(), Seed);
    // Submitting at tick 0 only queues the command. Whether the Barrage is ready is decided when
    // tick 2400 executes, which is its first ready tick.
    ASSERT_EQ(sim->Submit(UsePower("p-b", Side::Player, 2400, PowerKind::Barrage, OpponentCoreCentre)),
              RejectReason::None);
    // This stops with tick 2400 still to run, so the generator can be compared just before the
    // power draws from it.
    StepTo(*sim, 2400);
    DeterministicRng reference(Seed);
    ASSERT_TRUE(SameState(reference, *sim)); // nothing else has drawn
    sim->Step();

    const std::vector<SimEvent> events = LastEvents(*sim);
    // The two indexed reads below need this to be fatal, since a shorter list would be read out of
    // range.
    ASSERT_GE(events.size(), 2u);
    // Entity id 0 marks an event about no entity, and Skimmer is merely the type such events
    // carry.
    EXPECT_EQ(events[0], SimEvent(SimEventType::CommandAccepted, 2400, "p-b", 0, 0, 0, EntityType::Skimmer,
                                  Side::Player, {}, 0, RejectReason::None, PowerKind::None));
    // The amount is the scatter radius, 3000, and the point is the target as ordered, not where a
    // shell will land.
    EXPECT_EQ(events[1],
              SimEvent(SimEventType::PowerActivated, 2400, "p-b", 0, 0, 0, EntityType::Skimmer, Side::Player,
                       OpponentCoreCentre, 3000, RejectReason::None, PowerKind::Barrage));

    // The reference still stands where the battle stood before the step, so it now predicts the
    // battle's own draws.
    const std::vector<LogicalPoint> points = ScatterFrom(reference, OpponentCoreCentre);
    EXPECT_TRUE(SameState(reference, *sim)); // exactly twelve draws
    ASSERT_EQ(sim->ImpactCount(), 6);
    for (int32_t k = 0; k < 6; ++k)
    {
        // Shells land eight ticks apart, the first 40 ticks after launch: 2440, 2448, 2456, 2464,
        // 2472 and 2480. The queue holds them in the order they were drawn.
        EXPECT_EQ(sim->GetImpact(k), ImpactView(2400, 2440 + 8 * k, points[static_cast<size_t>(k)], 1500,
                                                Side::Player, 0, EntityType::Skimmer, 0, PowerKind::Barrage))
            << k;
        // This holds for clamped shells too, because the target is on the map and clamping can
        // only bring a point nearer to it.
        EXPECT_LE(points[static_cast<size_t>(k)].DistanceSquared(OpponentCoreCentre), 3000LL * 3000);
    }
    // The cooldown counts from the tick of execution, 2400 + 3000. The opponent's own ready tick
    // must not move with it.
    EXPECT_EQ(sim->GetPowerReadyTick(Side::Player, PowerKind::Barrage), 5400);
    EXPECT_EQ(sim->GetPowerReadyTick(Side::Opponent, PowerKind::Barrage), 2400);
}

// Aiming at a corner sends many shells off the map, so clamping is really exercised. The expected
// points come from the same seed, which also shows that a clamped shell uses its two draws and is
// not drawn again.
TEST(Barrage, ShellsAimedAtTheMapEdgeAreClampedOntoTheMapAsTheSeedDecides)
{
    // The far corners use width and depth minus one, because a coordinate equal to the width is
    // already out of bounds and would be refused.
    const std::array<LogicalPoint, 4> corners{{
        {0, 0},
        {MapWidthMm - 1, MapDepthMm - 1},
        {0, MapDepthMm - 1},
        {MapWidthMm - 1, 0},
    }};
    for (const uint32_t seed : {1u, 2u, 99u})
    {
        const auto sim = Battle(V3Field(), seed);
        StepTo(*sim, 2400);
        // One Barrage per side and one corner each, at the first ready tick.
        ASSERT_EQ(sim->Submit(UsePower("p-b", Side::Player, 2400, PowerKind::Barrage, corners[0])),
                  RejectReason::None);
        ASSERT_EQ(sim->Submit(UsePower("o-b", Side::Opponent, 2400, PowerKind::Barrage, corners[1])),
                  RejectReason::None);
        sim->Step();
        ASSERT_EQ(sim->ImpactCount(), 12);

        // One generator runs through both Barrages, so the player's corner has to be scattered
        // first. A fresh generator for the second would repeat the first one's draws.
        DeterministicRng reference(seed);
        std::vector<LogicalPoint> expected = ScatterFrom(reference, corners[0]);
        const std::vector<LogicalPoint> second = ScatterFrom(reference, corners[1]);
        expected.insert(expected.end(), second.begin(), second.end());
        int32_t onTheEdge = 0;
        for (int32_t k = 0; k < 12; ++k)
        {
            const LogicalPoint p = sim->GetImpact(k).Point;
            EXPECT_EQ(p, expected[static_cast<size_t>(k)]) << "seed " << seed << " shell " << k;
            EXPECT_TRUE(p.X >= 0 && p.X < MapWidthMm && p.Z >= 0 && p.Z < MapDepthMm);
            // Counts the shells lying on an edge line of the map. Without at least one, the seed
            // would have passed without testing the clamp.
            onTheEdge += (p.X == 0 || p.Z == 0 || p.X == MapWidthMm - 1 || p.Z == MapDepthMm - 1) ? 1 : 0;
        }
        EXPECT_GT(onTheEdge, 0) << "seed " << seed; // some shells did fall beyond the edge
    }
    // The other two corners, one side each, on another battle.
    const auto sim = Battle(V3Field(), 5);
    StepTo(*sim, 2400);
    ASSERT_EQ(sim->Submit(UsePower("p-b", Side::Player, 2400, PowerKind::Barrage, corners[2])),
              RejectReason::None);
    ASSERT_EQ(sim->Submit(UsePower("o-b", Side::Opponent, 2400, PowerKind::Barrage, corners[3])),
              RejectReason::None);
    sim->Step();
    DeterministicRng reference(5);
    const std::vector<LogicalPoint> first = ScatterFrom(reference, corners[2]);
    const std::vector<LogicalPoint> second = ScatterFrom(reference, corners[3]);
    for (int32_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ(sim->GetImpact(k).Point, first[static_cast<size_t>(k)]);
        // The player's six shells fill indices 0 to 5 and the opponent's follow at 6 to 11, as
        // both are queued on the same tick.
        EXPECT_EQ(sim->GetImpact(k + 6).Point, second[static_cast<size_t>(k)]);
        EXPECT_EQ(sim->GetImpact(k).Side, Side::Player);
        EXPECT_EQ(sim->GetImpact(k + 6).Side, Side::Opponent);
    }
}

// Both sides draw from one shared generator, so the order of execution decides which scatter each
// side gets. Submission order must have no influence, or the same commands could give different
// battles.
TEST(Barrage, TwoBarragesOfOneTickDrawInTheOrderTheirCommandsExecute)
{
    // The opponent's command is submitted first, but the player's key comes first on the tick.
    const LogicalPoint a{8000, 8000};
    const LogicalPoint b{16000, 8000};
    const auto sim = Battle(V3Field(), 77);
    StepTo(*sim, 2400);
    ASSERT_EQ(sim->Submit(UsePower("o-b", Side::Opponent, 2400, PowerKind::Barrage, b)), RejectReason::None);
    ASSERT_EQ(sim->Submit(UsePower("p-b", Side::Player, 2400, PowerKind::Barrage, a)), RejectReason::None);
    sim->Step();

    std::vector<std::string> order;
    for (const SimEvent& e : LastEvents(*sim))
    {
        order.push_back(e.ToString());
    }
    // The whole list is compared, so the first Barrage has to be accepted and activated before the
    // second is touched, and no other event may appear on this tick.
    EXPECT_EQ(order,
              (std::vector<std::string>{"CommandAccepted@2400 cmd=p-b", "PowerActivated@2400 cmd=p-b",
                                        "CommandAccepted@2400 cmd=o-b", "PowerActivated@2400 cmd=o-b"}));
    // Scattering b before a here would give each target the other's draws, and the comparison
    // below would fail.
    DeterministicRng reference(77);
    const std::vector<LogicalPoint> first = ScatterFrom(reference, a);
    const std::vector<LogicalPoint> second = ScatterFrom(reference, b);
    for (int32_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ(sim->GetImpact(k).Point, first[static_cast<size_t>(k)]);
        EXPECT_EQ(sim->GetImpact(k + 6).Point, second[static_cast<size_t>(k)]);
    }
}

TEST(Barrage, ShellsLandOnTheirTicksAndHurtOnlyTheOtherSide)
{
    ScenarioDef s = V3Field();
    // The unit stands 2300 mm from the target, inside the scatter disc, so its full health at the
    // end shows that a side's own shells spare it.
    AddUnit(s, Side::Player, EntityType::Wright, {21500, 11200}); // id 2, by the target
    const auto sim = Battle(s, 3);                                // opponent Core: id 3
    ASSERT_EQ(sim->Submit(UsePower("p-b", Side::Player, 2400, PowerKind::Barrage, OpponentCoreCentre)),
              RejectReason::None);
    // Tick 2400 has now run and the shells are queued. They are copied here because a landed shell
    // leaves the queue and the indices no longer match.
    StepTo(*sim, 2401);
    std::vector<ImpactView> shells;
    for (int32_t k = 0; k < sim->ImpactCount(); ++k)
    {
        shells.push_back(sim->GetImpact(k));
    }
    ASSERT_EQ(shells.size(), 6u);

    // Rockets against structure armour: 35000 x 1500 permille per shell, no falloff.
    const int32_t perShell = 52500;
    const EntityView core = ViewOf(*sim, 3);
    int32_t landed = 0;
    // Tick() names the next tick to run, so the loop still steps when it reads 2480, which is the
    // landing tick of the sixth shell.
    while (sim->Tick() <= 2480)
    {
        sim->Step();
        // Step has already moved the clock on, so the events just read belong to the tick before.
        const int32_t t = sim->Tick() - 1;
        const std::vector<SimEvent> impacts = EventsOf(*sim, SimEventType::Impact);
        const std::vector<SimEvent> damaged = EventsOf(*sim, SimEventType::Damaged);
        // The lower bound is needed besides the remainder: tick 2432 gives -8 % 8 = 0 and would
        // pass for a landing. At 2447 the remainder is 7, so nothing may land.
        if (t < 2440 || (t - 2440) % 8 != 0)
        {
            EXPECT_TRUE(impacts.empty()) << t;
            EXPECT_TRUE(damaged.empty()) << t;
            continue;
        }
        // Taking the copies one by one relies on queue order being landing order, which the next
        // check confirms.
        const ImpactView& shell = shells[static_cast<size_t>(landed++)];
        ASSERT_EQ(shell.LandTick, t);
        // Landing events carry no command id, unlike the activation, and name the power as their
        // source instead.
        EXPECT_EQ(impacts, std::vector<SimEvent>{SimEvent(SimEventType::Impact, t, std::nullopt, 0, 0, 0,
                                                          EntityType::Skimmer, Side::Player, shell.Point,
                                                          1500, RejectReason::None, PowerKind::Barrage)});
        EXPECT_EQ(damaged, std::vector<SimEvent>{SimEvent(SimEventType::Damaged, t, std::nullopt, 3, 0, 0,
                                                          EntityType::Core, Side::Opponent, core.Position,
                                                          perShell, RejectReason::None, PowerKind::Barrage)});
        EXPECT_EQ(sim->ImpactCount(), 6 - landed);
    }
    EXPECT_EQ(landed, 6);
    EXPECT_EQ(ViewOf(*sim, 3).HealthMilli, core.MaxHealthMilli - 6 * perShell);
    EXPECT_EQ(ViewOf(*sim, 2).HealthMilli, ViewOf(*sim, 2).MaxHealthMilli);
    EXPECT_EQ(sim->GetSideXpMilli(Side::Player), 0); // nothing died
}

// --- Checks -------------------------------------------------------------------------------------

TEST(PowerChecks, RefusalsNameTheFirstFailingCheckAndChangeNothing)
{
    struct Case
    {
        const char* Name;
        int32_t Tick;
        PowerKind Power;
        LogicalPoint Target;
        RejectReason Reason;
    };
    // The order of checks shows in the last two cases. The repair at Z -1 also lacks a star, and
    // the Barrage at tick 0 is also not ready, yet both report OutOfBounds. MapWidthMm is the
    // first X outside the map.
    const std::array<Case, 7> cases{{
        {"barrage one tick early", 2399, PowerKind::Barrage, {8000, 8000}, RejectReason::PowerNotReady},
        {"barrage at its ready tick", 2400, PowerKind::Barrage, {8000, 8000}, RejectReason::None},
        {"repair with one star", 0, PowerKind::FieldRepair, {8000, 8000}, RejectReason::NotEnoughStars},
        {"repair with one star later",
         3000,
         PowerKind::FieldRepair,
         {8000, 8000},
         RejectReason::NotEnoughStars},
        {"east of the map", 2400, PowerKind::Barrage, {MapWidthMm, 8000}, RejectReason::OutOfBounds},
        {"south of the map", 2400, PowerKind::FieldRepair, {8000, -1}, RejectReason::OutOfBounds},
        {"off the map before ready", 0, PowerKind::Barrage, {-1, 8000}, RejectReason::OutOfBounds},
    }};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Each case gets its own battle, so a cooldown or shell from the accepted case cannot
        // reach the next one.
        const auto sim = Battle(V3Field(), 4);
        StepTo(*sim, c.Tick);
        // The query made before the tick has to give the same answer as the execution that
        // follows.
        EXPECT_EQ(sim->CheckPower(Side::Player, c.Power, c.Target), c.Reason);
        const uint64_t rngBefore = sim->Rng().State0();
        // Submit takes the command even when the power will be refused. The refusal comes as an
        // event when the tick runs.
        ASSERT_EQ(sim->Submit(UsePower("p-x", Side::Player, c.Tick, c.Power, c.Target)), RejectReason::None);
        sim->Step();

        const std::vector<SimEvent> events = LastEvents(*sim);
        ASSERT_FALSE(events.empty());
        if (c.Reason == RejectReason::None)
        {
            EXPECT_EQ(events[0].Type, SimEventType::CommandAccepted);
            EXPECT_EQ(EventsOf(*sim, SimEventType::PowerActivated).size(), 1u);
            continue;
        }
        EXPECT_EQ(events, std::vector<SimEvent>{SimEvent(SimEventType::CommandRejected, c.Tick, "p-x", 0, 0,
                                                         0, EntityType::Skimmer, Side::Player, {}, 0,
                                                         c.Reason, PowerKind::None)});
        // A refusal leaves the starting ready ticks as they were: 2400 for the Barrage and 0 for
        // the Field Repair.
        EXPECT_EQ(sim->GetPowerReadyTick(Side::Player, c.Power), c.Power == PowerKind::Barrage ? 2400 : 0);
        // A refused Barrage must not draw, or it would shift the later random results of the
        // battle.
        EXPECT_EQ(sim->Rng().State0(), rngBefore);
        EXPECT_EQ(sim->ImpactCount(), 0);
    }
}

// Twenty player Howlers (ids 2..21) in a 5 x 4 block, all 4..8.2 m from one unarmed opponent
// Wright (id 23). They hold fire until told, so the test decides how many shells are in flight.
constexpr int32_t FirstHowler = 2;
constexpr int32_t HowlerCount = 20;

// The Howlers have to be added first, since the ids counted from FirstHowler depend on the order
// of adding.
std::unique_ptr<Simulation> ArtilleryField()
{
    ScenarioDef s = V3Field();
    for (int32_t row = 0; row < 4; ++row)
    {
        for (int32_t col = 0; col < 5; ++col)
        {
            AddUnit(s, Side::Player, EntityType::Howler, {8000 + 1000 * col, 2500 + 1000 * row});
        }
    }
    AddUnit(s, Side::Opponent, EntityType::Wright, {16000, 4000});
    auto sim = Battle(s, 6);
    for (int32_t id = FirstHowler; id < FirstHowler + HowlerCount; ++id)
    {
        // An attack tick that is never reached keeps the Howler silent until FillQueueBy sets it
        // to 0.
        EntityOf(*sim, id).NextAttackTick = std::numeric_limits<int32_t>::max();
    }
    return sim;
}

// Fires volleys of at most twenty shells on the ticks up to lastTick, the smallest volley
// first; every shell is still in flight for twenty ticks after the last volley.
void FillQueueBy(Simulation& sim, int32_t shells, int32_t lastTick)
{
    // Rounds up: 59 shells give 78 / 20 = 3 volleys, 64 give 4, and 0 shells give 19 / 20 = 0.
    const int32_t volleys = (shells + HowlerCount - 1) / HowlerCount;
    // The start is chosen so that the last volley fires on lastTick itself. With 59 shells and
    // lastTick 2399 the volleys go on 2397, 2398 and 2399, and the clock ends at 2400. With no
    // shells it simply steps to 2400.
    StepTo(sim, lastTick - volleys + 1);
    int32_t left = shells;
    while (left > 0)
    {
        // The remainder goes first and full volleys follow: 59 is fired as 19, 20, 20. A multiple
        // of twenty has remainder 0 and must count as a full volley, or the loop would never end.
        const int32_t volley = left % HowlerCount == 0 ? HowlerCount : left % HowlerCount;
        for (int32_t id = FirstHowler; id < FirstHowler + volley; ++id)
        {
            EntityOf(sim, id).NextAttackTick = 0;
        }
        sim.Step();
        // A fatal check inside a helper leaves only the helper, so the caller checks the tick and
        // the queue count again.
        ASSERT_EQ(EventsOf(sim, SimEventType::ShotFired).size(), static_cast<size_t>(volley));
        left -= volley;
    }
}

TEST(PowerChecks, ABarrageNeedsRoomForAllSixShellsAndReadinessIsCheckedFirst)
{
    struct Case
    {
        int32_t InFlight;
        int32_t Tick;
        RejectReason Reason;
    };
    // The queue holds 64 shells: 58 + 6 just fits and 59 + 6 = 65 does not. The last case fails
    // both checks, a tick early with a full queue, and has to report the readiness.
    const std::array<Case, 5> cases{{
        {0, 2400, RejectReason::None},
        {58, 2400, RejectReason::None},
        {59, 2400, RejectReason::QueueFull},
        {64, 2400, RejectReason::QueueFull},
        {59, 2399, RejectReason::PowerNotReady},
    }};
    const LogicalPoint target{8000, 12000};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.InFlight << " in flight at " << c.Tick);
        const auto sim = ArtilleryField();
        // The last volley goes one tick before the command, so the queue holds the wanted count
        // when the power is checked.
        FillQueueBy(*sim, c.InFlight, c.Tick - 1);
        ASSERT_EQ(sim->Tick(), c.Tick);
        ASSERT_EQ(sim->ImpactCount(), c.InFlight);
        EXPECT_EQ(sim->CheckPower(Side::Player, PowerKind::Barrage, target), c.Reason);
        // The Field Repair does not use the queue; it still lacks the second star.
        EXPECT_EQ(sim->CheckPower(Side::Player, PowerKind::FieldRepair, target),
                  RejectReason::NotEnoughStars);

        ASSERT_EQ(sim->Submit(UsePower("p-b", Side::Player, c.Tick, PowerKind::Barrage, target)),
                  RejectReason::None);
        sim->Step();
        if (c.Reason == RejectReason::None)
        {
            EXPECT_EQ(EventsOf(*sim, SimEventType::PowerActivated).size(), 1u);
            // The exact sum also shows that none of the Howlers' shells landed during this step.
            EXPECT_EQ(sim->ImpactCount(), c.InFlight + 6);
            EXPECT_EQ(sim->GetPowerReadyTick(Side::Player, PowerKind::Barrage), c.Tick + 3000);
            continue;
        }
        const std::vector<SimEvent> rejected = EventsOf(*sim, SimEventType::CommandRejected);
        ASSERT_EQ(rejected.size(), 1u);
        EXPECT_EQ(rejected[0].Reason, c.Reason);
        EXPECT_TRUE(EventsOf(*sim, SimEventType::PowerActivated).empty());
        EXPECT_EQ(sim->ImpactCount(), c.InFlight);
        EXPECT_EQ(sim->GetPowerReadyTick(Side::Player, PowerKind::Barrage), 2400);
    }
}

TEST(PowerChecks, APowerIsReadyAgainExactlyAtTheEndOfItsCooldownForThatSideOnly)
{
    const auto sim = Battle(V3Field(), 4);
    StepTo(*sim, 2400);
    ASSERT_EQ(sim->Submit(UsePower("p-1", Side::Player, 2400, PowerKind::Barrage, {8000, 8000})),
              RejectReason::None);
    sim->Step();
    EXPECT_EQ(sim->CheckPower(Side::Player, PowerKind::Barrage, {8000, 8000}), RejectReason::PowerNotReady);
    // Cooldowns are kept per side, so the player's Barrage leaves the opponent's ready.
    EXPECT_EQ(sim->CheckPower(Side::Opponent, PowerKind::Barrage, {8000, 8000}), RejectReason::None);

    ASSERT_EQ(sim->Submit(UsePower("p-2", Side::Player, 2401, PowerKind::Barrage, {8000, 8000})),
              RejectReason::None);
    sim->Step();
    // Using at() turns a missing rejection into an exception, and so a failed test, where an index
    // would read past the end.
    EXPECT_EQ(EventsOf(*sim, SimEventType::CommandRejected).at(0).Reason, RejectReason::PowerNotReady);

    StepTo(*sim, 5399);
    EXPECT_EQ(sim->CheckPower(Side::Player, PowerKind::Barrage, {8000, 8000}), RejectReason::PowerNotReady);
    // One step from 5399 reaches 5400 = 2400 + 3000, the first tick on which the power is ready
    // again.
    sim->Step();
    EXPECT_EQ(sim->CheckPower(Side::Player, PowerKind::Barrage, {8000, 8000}), RejectReason::None);
    ASSERT_EQ(sim->Submit(UsePower("p-3", Side::Player, 5400, PowerKind::Barrage, {8000, 8000})),
              RejectReason::None);
    sim->Step();
    EXPECT_EQ(EventsOf(*sim, SimEventType::PowerActivated).size(), 1u);
    // The new cooldown runs from the second use, 5400 + 3000. The refused attempt at 2401 added
    // nothing.
    EXPECT_EQ(sim->GetPowerReadyTick(Side::Player, PowerKind::Barrage), 8400);
}

TEST(PowerChecks, WithoutPowersEveryPowerIsMalformed)
{
    ScenarioDef lite = V3Field();
    lite.RulesetId = "v3-lite";
    const auto sim = Battle(lite);
    // At tick 2400 the Barrage would be ready under v3, so an early tick cannot be the cause of
    // the refusal.
    StepTo(*sim, 2400);
    EXPECT_EQ(sim->CheckPower(Side::Player, PowerKind::Barrage, {8000, 8000}),
              RejectReason::MalformedCommand);
    // Here Submit itself refuses, whereas a power that is merely not ready is queued and rejected
    // when its tick runs.
    EXPECT_EQ(sim->Submit(UsePower("p-1", Side::Player, 2400, PowerKind::Barrage, {8000, 8000})),
              RejectReason::MalformedCommand);
    EXPECT_EQ(sim->GetCommandStars(Side::Player), 0);

    const auto v3 = Battle(V3Field());
    EXPECT_EQ(v3->CheckPower(Side::Player, PowerKind::None, {8000, 8000}), RejectReason::MalformedCommand);
    // The cast makes a value that names no power, which must be refused just as None is.
    EXPECT_EQ(v3->CheckPower(Side::Player, static_cast<PowerKind>(7), {8000, 8000}),
              RejectReason::MalformedCommand);
    EXPECT_EQ(v3->GetPowerReadyTick(Side::Player, PowerKind::None), 0);
    EXPECT_EQ(v3->GetCommandStars(Side::Player), 1);
    EXPECT_EQ(v3->GetCommandStars(Side::Opponent), 1);
}

// --- Side experience and the Field Repair -------------------------------------------------------

// Four player Lancers (ids 2..5) in a column at x = 13000 with thirteen unarmed opponent Wrights
// (ids 8..20) within reach to the east, and a player Wright (id 6) standing well to the west. The
// Lancers' kills earn the player the second star; the opponent may then shell the Lancers.
constexpr LogicalPoint LancerCentre{13000, 3650};
// The repair disc has a radius of 4000. The outermost Lancers start 3500 mm east and 1650 mm to
// the side, a squared distance of 14972500 against 16000000, so the whole column begins inside it.
constexpr LogicalPoint RepairPoint{9500, 3650};

// The order of adding fixes the ids that the tests use, so a new unit must not be put in between.
ScenarioDef StarField()
{
    ScenarioDef s = V3Field();
    for (const int32_t z : {2000, 3100, 4200, 5300})
    {
        AddUnit(s, Side::Player, EntityType::Lancer, {13000, z});
    }
    AddUnit(s, Side::Player, EntityType::Wright, {6500, 3650}); // 3000 from the repair point
    s.Player->StartAlloyMilli = 0;
    int32_t placed = 0;
    for (const int32_t z : {2000, 3100, 4200, 5300})
    {
        for (const int32_t x : {14100, 15200, 16300, 17300})
        {
            // The grid has sixteen places and only thirteen are filled: three full rows and one
            // Wright at {14100, 5300}.
            if (placed++ < 13)
            {
                AddUnit(s, Side::Opponent, EntityType::Wright, {x, z});
            }
        }
    }
    return s;
}

// Each Wright is worth 50000, so the twelfth kill reaches 600000 and gives the second star. The
// thirteenth brings 650000 and shows that the star is not announced again.
TEST(SideExperience, KillsEarnTheVictimsCostAndTheSecondStarIsAnnouncedOnce)
{
    const auto sim = Battle(StarField(), 9);
    // Confirms that id 8 is the first opponent Wright before the test relies on the field's
    // layout.
    ASSERT_EQ(ViewOf(*sim, 8).Type, EntityType::Wright);
    ASSERT_EQ(ViewOf(*sim, 8).Side, Side::Opponent);
    EXPECT_EQ(sim->GetCommandStars(Side::Player), 1);

    int32_t kills = 0;
    int32_t starEvents = 0;
    // The tick limit ends the test if the kills stop coming, and the count after the loop then
    // fails.
    while (kills < 13 && sim->Tick() < 2000)
    {
        sim->Step();
        for (const SimEvent& e : EventsOf(*sim, SimEventType::EntityDestroyed))
        {
            ASSERT_EQ(e.Side, Side::Opponent);
            ++kills;
        }
        EXPECT_EQ(sim->GetSideXpMilli(Side::Player), kills * 50000) << sim->Tick();
        for (const SimEvent& e : EventsOf(*sim, SimEventType::CommandStarsChanged))
        {
            ++starEvents;
            // The kill that crosses the threshold brings the total to exactly 600000.
            EXPECT_EQ(e, SimEvent(SimEventType::CommandStarsChanged, sim->Tick() - 1, std::nullopt, 0, 600000,
                                  0, EntityType::Skimmer, Side::Player, {}, 2, RejectReason::None,
                                  PowerKind::None));
            // The thirteenth Wright may die on the same tick as the twelfth, and the kills of a
            // whole tick are counted before this point, so 13 is allowed too.
            EXPECT_GE(kills, 12);
        }
        EXPECT_EQ(sim->GetCommandStars(Side::Player), kills >= 12 ? 2 : 1);
    }
    EXPECT_EQ(kills, 13);
    EXPECT_EQ(starEvents, 1);
    EXPECT_EQ(sim->GetSideXpMilli(Side::Opponent), 0);
    EXPECT_EQ(sim->GetCommandStars(Side::Opponent), 1);
    // The same check answers NotEnoughStars with one star, so the earned star is what opens the
    // Field Repair.
    EXPECT_EQ(sim->CheckPower(Side::Player, PowerKind::FieldRepair, RepairPoint), RejectReason::None);
}

TEST(FieldRepair, HealsTheSidesDamagedUnitsInItsDiscByHalfTheirMaximum)
{
    const auto sim = Battle(StarField(), 9);
    // The last of these shells lands on 2480, ten ticks before the repair.
    ASSERT_EQ(sim->Submit(UsePower("o-b", Side::Opponent, 2400, PowerKind::Barrage, LancerCentre)),
              RejectReason::None);
    StepTo(*sim, 2490); // the Wrights are long gone and every shell has landed
    ASSERT_EQ(sim->GetCommandStars(Side::Player), 2);

    // The state is copied before the step, because the heal is worked out from the health each
    // unit had when the power ran.
    std::map<int32_t, EntityView> before;
    for (int32_t i = 0; i < sim->EntityCount(); ++i)
    {
        const EntityView v = sim->GetEntityByIndex(i);
        before[v.Id] = v;
    }
    ASSERT_EQ(sim->Submit(UsePower("p-r", Side::Player, 2490, PowerKind::FieldRepair, RepairPoint)),
              RejectReason::None);
    sim->Step();

    const std::vector<SimEvent> activated = EventsOf(*sim, SimEventType::PowerActivated);
    EXPECT_EQ(activated, std::vector<SimEvent>{SimEvent(SimEventType::PowerActivated, 2490, "p-r", 0, 0, 0,
                                                        EntityType::Skimmer, Side::Player, RepairPoint, 4000,
                                                        RejectReason::None, PowerKind::FieldRepair)});
    std::map<int32_t, SimEvent> healed;
    for (const SimEvent& e : EventsOf(*sim, SimEventType::Healed))
    {
        // emplace reports false for an id already present, so a unit healed twice by one power is
        // caught.
        EXPECT_TRUE(healed.emplace(e.EntityId, e).second) << "healed twice: " << e.EntityId;
    }
    int32_t expectedHeals = 0;
    for (const auto& [id, v] : before)
    {
        // The limit is 4000 squared, and a unit exactly on the rim counts as inside.
        const bool inDisc = v.Position.DistanceSquared(RepairPoint) <= 16000000;
        const bool wants = v.IsUnit() && v.Side == Side::Player && v.HealthMilli > 0 &&
                           v.HealthMilli < v.MaxHealthMilli && inDisc;
        if (!wants)
        {
            EXPECT_EQ(healed.count(id), 0u) << id;
            continue;
        }
        ++expectedHeals;
        ASSERT_EQ(healed.count(id), 1u) << id;
        // A heal is half the maximum but never passes it: with a maximum of 100000, health 20000
        // gains 50000 and health 70000 gains only 30000. The event must carry the real gain.
        const int32_t gain = std::min(v.MaxHealthMilli / 2, v.MaxHealthMilli - v.HealthMilli);
        EXPECT_EQ(healed.at(id), SimEvent(SimEventType::Healed, 2490, "p-r", id, 0, 0, v.Type, Side::Player,
                                          v.Position, gain, RejectReason::None, PowerKind::FieldRepair));
    }
    EXPECT_GT(expectedHeals, 0); // the Barrage did hurt some Lancers
    // The Wright far from the shells stands in the disc at full health and is left alone.
    ASSERT_EQ(before.at(6).HealthMilli, before.at(6).MaxHealthMilli);
    EXPECT_EQ(healed.count(6), 0u);
    EXPECT_EQ(sim->GetPowerReadyTick(Side::Player, PowerKind::FieldRepair), 2490 + 2400);
}

TEST(FieldRepair, RunsAlikeTwiceWithTheSameSeed)
{
    // Each call builds a new battle, so nothing carries over from the first run to the second.
    const auto run = []
    {
        const auto sim = Battle(StarField(), 9);
        sim->Submit(UsePower("o-b", Side::Opponent, 2400, PowerKind::Barrage, LancerCentre));
        // This is queued at tick 0, when the player has one star. That is accepted because stars
        // are checked only when tick 2490 runs.
        sim->Submit(UsePower("p-r", Side::Player, 2490, PowerKind::FieldRepair, RepairPoint));
        std::vector<SimEvent> events;
        // The run ends after tick 2499, so it takes in the Lancers' fight, all the shell landings
        // and the repair tick.
        while (sim->Tick() < 2500)
        {
            sim->Step();
            const std::vector<SimEvent> tick = LastEvents(*sim);
            events.insert(events.end(), tick.begin(), tick.end());
        }
        return events;
    };
    const std::vector<SimEvent> first = run();
    // Two empty runs would also be equal, so the comparison needs this check first.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run(), first);
}

} // namespace
} // namespace Duskvane
