// The four scenarios packed with the application, read from the checkout's Resources folder by
// the program's own reader: each must load without a single problem, say what the scenario
// table says it is, pass the full validation and start a battle under every rule set it is
// played with, leave each side the room to build that its opening and the opponent AIs depend
// on, and let the two tutorials be played through step by step.

#include "Contracts/Catalog.h"
#include "Contracts/EntityView.h"
#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/ScenarioTable.h"
#include "Simulation/Battle/Simulation.h"
#include "Simulation/Content/ScenarioLoader.h"
#include "Simulation/Content/ScenarioValidator.h"
#include "Simulation/Navigation/BridgeMap.h"
#include "Simulation/Navigation/NavGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane
{
namespace
{

std::string PackedPath(std::string_view id)
{
    return std::string(DUSKVANE_SOURCE_DIR) + "/Resources/Scenarios/" + std::string(id) + ".json";
}

// The file's bytes exactly as packed (binary, so a stray CR or byte-order mark shows).
std::string ReadPacked(std::string_view id)
{
    std::ifstream in(PackedPath(id), std::ios::binary);
    if (!in)
    {
        ADD_FAILURE() << "cannot open " << PackedPath(id);
        return {};
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string OnePerLine(const std::vector<std::string>& problems)
{
    std::ostringstream out;
    for (const std::string& p : problems)
    {
        out << "\n  " << p;
    }
    return out.str();
}

// The scenario as the battle gets it, or nothing (with the reader's problems reported).
std::shared_ptr<const ScenarioDef> LoadPacked(std::string_view id)
{
    const std::string bytes = ReadPacked(id);
    if (bytes.empty())
    {
        return nullptr;
    }
    const ScenarioLoadResult result = ScenarioLoader::Load(bytes);
    EXPECT_TRUE(result.Errors().empty()) << id << ":" << OnePerLine(result.Errors());
    return result.Scenario();
}

// Every rule set a packed scenario is played under: its own, and for a v3 scenario the v3-lite
// copy that the game uses while the full rules are off.
std::vector<std::shared_ptr<const ScenarioDef>> PlayedAs(const std::shared_ptr<const ScenarioDef>& s)
{
    std::vector<std::shared_ptr<const ScenarioDef>> out{s};
    if (s->RulesetId == Ruleset::V3Id)
    {
        out.push_back(s->WithRuleset(Ruleset::V3LiteId));
    }
    return out;
}

GridCell MirrorCell(const ScenarioDef& s, GridCell c, int32_t size)
{
    return {s.GridWidth - size - c.X, s.GridDepth - size - c.Z};
}

int64_t DistanceSq(LogicalPoint a, LogicalPoint b)
{
    const int64_t dx = static_cast<int64_t>(a.X) - b.X;
    const int64_t dz = static_cast<int64_t>(a.Z) - b.Z;
    return dx * dx + dz * dz;
}

const SideStart& SideOf(const ScenarioDef& s, Side side)
{
    return side == Side::Player ? *s.Player : *s.Opponent;
}

// Deposits on which the side could raise an Extractor at the very start.
int32_t ExtractorSitesNow(const Simulation& sim, Side side)
{
    int32_t sites = 0;
    for (const GridCell& d : *sim.Scenario()->Deposits)
    {
        if (sim.CheckPlacement(side, EntityType::Extractor, d) == RejectReason::None)
        {
            ++sites;
        }
    }
    return sites;
}

// Foundry sites open to the side at the very start, over the whole grid.
int32_t FoundrySitesNow(const Simulation& sim, Side side)
{
    const ScenarioDef& s = *sim.Scenario();
    int32_t sites = 0;
    for (int32_t z = 0; z + 3 <= s.GridDepth; ++z)
    {
        for (int32_t x = 0; x + 3 <= s.GridWidth; ++x)
        {
            if (sim.CheckPlacement(side, EntityType::Foundry, GridCell{x, z}) == RejectReason::None)
            {
                ++sites;
            }
        }
    }
    return sites;
}

// The point `distance` from `from` toward `to` (the target itself when nearer), as the tutorial
// places its marks.
LogicalPoint Toward(LogicalPoint from, LogicalPoint to, int64_t distance)
{
    const int64_t dx = static_cast<int64_t>(to.X) - from.X;
    const int64_t dz = static_cast<int64_t>(to.Z) - from.Z;
    const auto length = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dz * dz)));
    if (length == 0)
    {
        return from;
    }
    const int64_t d = std::min(length, distance);
    return {static_cast<int32_t>(from.X + dx * d / length), static_cast<int32_t>(from.Z + dz * d / length)};
}

// The first unit of a type and side in entity order, 0 when there is none.
int32_t FirstUnit(const Simulation& sim, Side side, EntityType type)
{
    for (int32_t i = 0; i < sim.EntityCount(); ++i)
    {
        const EntityView e = sim.GetEntityByIndex(i);
        if (e.Side == side && e.Type == type)
        {
            return e.Id;
        }
    }
    return 0;
}

void StepTicks(Simulation& sim, int32_t ticks)
{
    for (int32_t t = 0; t < ticks && sim.Phase() == MatchPhase::Running; ++t)
    {
        sim.Step();
    }
}

// Steps until the unit has no order left (or the tick budget is spent).
void StepUntilIdle(Simulation& sim, int32_t unit, int32_t ticks)
{
    for (int32_t t = 0; t < ticks && sim.Phase() == MatchPhase::Running; ++t)
    {
        sim.Step();
        EntityView view;
        if (t > 0 && sim.TryGetEntity(unit, view) && view.Order == OrderKind::Idle)
        {
            return;
        }
    }
}

// The player's commands, numbered in submission order and due at once.
class Orders
{
public:
    explicit Orders(Simulation& sim) : _sim(sim) {}

    RejectReason Move(const std::vector<int32_t>& units, LogicalPoint destination)
    {
        return _sim.Submit(
            GameCommand::Move(NextId(), Issuer::Player, _sequence, _sim.Tick(), units, destination));
    }
    RejectReason Attack(const std::vector<int32_t>& units, int32_t target)
    {
        return _sim.Submit(
            GameCommand::Attack(NextId(), Issuer::Player, _sequence, _sim.Tick(), units, target));
    }
    RejectReason Build(EntityType structure, GridCell cell, int32_t builder)
    {
        return _sim.Submit(
            GameCommand::Build(NextId(), Issuer::Player, _sequence, _sim.Tick(), structure, cell, builder));
    }
    RejectReason Produce(int32_t producer, EntityType unit)
    {
        return _sim.Submit(
            GameCommand::Produce(NextId(), Issuer::Player, _sequence, _sim.Tick(), producer, unit));
    }
    RejectReason Rally(int32_t producer, LogicalPoint point)
    {
        return _sim.Submit(
            GameCommand::SetRally(NextId(), Issuer::Player, _sequence, _sim.Tick(), producer, point));
    }

private:
    std::string NextId()
    {
        ++_sequence;
        return "packed-" + std::to_string(_sequence);
    }

    Simulation& _sim;
    int32_t _sequence = 0;
};

// --- Every packed scenario -----------------------------------------------------------------------

// Parameterised by the entry's index in the scenario table.
class PackedScenario : public ::testing::TestWithParam<int32_t>
{
protected:
    static const ScenarioEntry& Entry() { return ScenarioTable::At(GetParam()); }
};

TEST_P(PackedScenario, IsStableTextThatLoadsCleanAsItsTableEntry)
{
    const ScenarioEntry& entry = Entry();
    const std::string bytes = ReadPacked(entry.Id);
    ASSERT_FALSE(bytes.empty());
    // Gifts and baked charts pin the file's SHA-256, so the bytes must not depend on the editor.
    EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0U) << "byte-order mark";
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << "CR line ending";
    EXPECT_EQ(bytes.back(), '\n');

    const ScenarioLoadResult result = ScenarioLoader::Load(bytes);
    EXPECT_TRUE(result.Errors().empty()) << OnePerLine(result.Errors());
    ASSERT_TRUE(result.Success());
    const ScenarioDef& s = *result.Scenario();
    EXPECT_EQ(s.Id, entry.Id);
    EXPECT_EQ(s.RulesetId, entry.RulesetId);
    if (entry.Role == ScenarioRole::Match)
    {
        EXPECT_TRUE(s.Opponent.has_value());
        EXPECT_TRUE(s.OpponentAiEnabled);
    }
    else
    {
        // A tutorial never hosts the opponent AI: its waves would interrupt the lesson.
        EXPECT_FALSE(s.OpponentAiEnabled);
    }
}

TEST_P(PackedScenario, StartsABattleUnderEveryRulesetItIsPlayedWith)
{
    const auto loaded = LoadPacked(Entry().Id);
    ASSERT_NE(loaded, nullptr);
    for (const auto& s : PlayedAs(loaded))
    {
        SCOPED_TRACE(s->RulesetId);
        // The full validation, content checks (reachability, spacing, bridges, symmetry) included.
        const std::vector<std::string> problems = ScenarioValidator::Validate(*s);
        EXPECT_TRUE(problems.empty()) << OnePerLine(problems);
        for (const Difficulty difficulty : {Difficulty::Novice, Difficulty::Standard})
        {
            const auto sim = Simulation::Create(s, 7, difficulty);
            ASSERT_NE(sim, nullptr);
            StepTicks(*sim, 400);
            // Twenty seconds in, nothing can have decided the battle yet.
            EXPECT_EQ(sim->Phase(), MatchPhase::Running);
            EXPECT_EQ(sim->Tick(), 400);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bundled, PackedScenario, ::testing::Range(0, ScenarioTable::Count),
                         [](const ::testing::TestParamInfo<int32_t>& info)
                         {
                             std::string name;
                             for (const char c : ScenarioTable::At(info.param).Id)
                             {
                                 name += c == '-' ? '_' : c;
                             }
                             return name;
                         });

// --- What each map must leave room for -----------------------------------------------------------

// Range building (r2, and the opponent under v3-lite): the first-generation AI and the r2 opening
// hints need a deposit or two and a Foundry site within build range of each Core from the start.
TEST(PackedScenarioRoom, RangeBuildersFindExtractorAndFoundrySitesAtTheStart)
{
    struct Case
    {
        std::string_view Id;
        std::string_view RulesetId;
        std::vector<Side> Sides;
    };
    const Case cases[] = {
        {ScenarioTable::R2MatchId, Ruleset::R2Id, {Side::Player, Side::Opponent}},
        {ScenarioTable::V3MatchId, Ruleset::V3LiteId, {Side::Opponent}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Id);
        const auto loaded = LoadPacked(c.Id);
        ASSERT_NE(loaded, nullptr);
        const auto sim = Simulation::Create(loaded->WithRuleset(c.RulesetId), 1, Difficulty::Standard);
        for (const Side side : c.Sides)
        {
            ASSERT_EQ(sim->BuildModeOf(side), BuildMode::Range);
            EXPECT_GE(ExtractorSitesNow(*sim, side), 2) << ToString(side);
            EXPECT_GE(FoundrySitesNow(*sim, side), 8) << ToString(side);
        }
    }
}

// Builder mode (v3): the hinted Foundry spots and the expansion deposits are read from the
// player's seat and mirrored for the opponent, so both readings must be open at the start.
TEST(PackedScenarioRoom, HarbourDeltaHintsAreBuildableFromBothSeats)
{
    const auto loaded = LoadPacked(ScenarioTable::V3MatchId);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->AiHints.has_value());
    const AiHintsDef& hints = *loaded->AiHints;
    ASSERT_GE(hints.BuildSpots->size(), 2U);
    ASSERT_FALSE(hints.Staging->empty());
    const auto sim = Simulation::Create(loaded, 1, Difficulty::Standard);
    ASSERT_EQ(sim->BuildModeOf(Side::Opponent), BuildMode::Builder);
    for (const Side side : {Side::Player, Side::Opponent})
    {
        SCOPED_TRACE(ToString(side));
        const bool mirrored = side == Side::Opponent;
        for (const GridCell& spot : *hints.BuildSpots)
        {
            const GridCell cell = mirrored ? MirrorCell(*loaded, spot, 3) : spot;
            EXPECT_EQ(sim->CheckPlacement(side, EntityType::Foundry, cell), RejectReason::None)
                << "Foundry spot " << cell.ToString();
        }
        for (const int32_t index : *hints.ExpansionOrder)
        {
            const GridCell deposit = (*loaded->Deposits)[static_cast<size_t>(index)];
            const GridCell cell = mirrored ? MirrorCell(*loaded, deposit, 2) : deposit;
            EXPECT_EQ(sim->CheckPlacement(side, EntityType::Extractor, cell), RejectReason::None)
                << "expansion deposit " << cell.ToString();
        }
    }
    // The hinted staging point lies between the player's base and the island, outside the
    // Uplink's disc.
    const LogicalPoint staging = hints.Staging->front();
    const LogicalPoint core = loaded->FootprintCenter(loaded->Player->CoreCell, 3);
    const int64_t radius = loaded->RelayRadiusMm;
    EXPECT_LT(DistanceSq(staging, loaded->Relay), DistanceSq(core, loaded->Relay));
    EXPECT_GT(DistanceSq(staging, loaded->Relay), radius * radius);
}

// The v3 match's Uplink sits on an island that only bridges reach, and it goes live after the
// start so that the "hold the island" alert has a moment to fire.
TEST(PackedScenarioRoom, HarbourDeltaIslandIsJoinedBySoundBridges)
{
    const auto s = LoadPacked(ScenarioTable::V3MatchId);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->RelayActiveFromTicks, 1);
    EXPECT_LT(s->RelayActiveFromTicks, s->TimeoutTicks);
    EXPECT_EQ(s->Relay, (LogicalPoint{s->WidthMm() / 2, s->DepthMm() / 2}));
    // A builder override would hand the v3-lite copy's first-generation opponent a build mode
    // it cannot serve.
    EXPECT_TRUE(s->OpponentBuildMode.empty());

    const auto bridges = BridgeMap::Build(*s);
    ASSERT_NE(bridges, nullptr);
    EXPECT_GE(bridges->Count(), 4);
    for (int32_t b = 0; b < bridges->Count(); ++b)
    {
        EXPECT_EQ(bridges->BankCount(b), 2) << "bridge " << b;
        EXPECT_TRUE(bridges->LandsBeyondWindow(b)) << "bridge " << b;
    }
    // The island is its own land: with every bridge cell blocked, a flood from the Uplink
    // reaches neither Core.
    NavGrid land(*s);
    for (int32_t z = 0; z < s->GridDepth; ++z)
    {
        for (int32_t x = 0; x < s->GridWidth; ++x)
        {
            if (s->TerrainAt(GridCell{x, z}) == TerrainKind::Bridge)
            {
                land.Occupy(GridCell{x, z}, 1, 1);
            }
        }
    }
    const GridCell relay = s->CellOf(s->Relay);
    const int32_t seed = land.IndexOf(relay.X, relay.Z);
    land.Flood(std::span<const int32_t>(&seed, 1), 1, 1, 1, 0, 0);
    for (const Side side : {Side::Player, Side::Opponent})
    {
        EXPECT_FALSE(ScenarioValidator::AnyExitReached(land, SideOf(*s, side).CoreCell, 3)) << ToString(side);
    }
}

// The r2 drill, played through: the Skimmer runs to the two marks the game places at fixed
// points, parks on each without touching the relay, and then takes the relay in three seconds.
TEST(PackedScenarioPlay, TutorialCaptureDrillPlaysThrough)
{
    const auto s = LoadPacked(ScenarioTable::R2TutorialId);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->Opponent.has_value());
    EXPECT_EQ(s->RelayCaptureTicks, 60);
    const auto sim = Simulation::Create(s, 1, Difficulty::Novice);
    const int32_t skimmer = FirstUnit(*sim, Side::Player, EntityType::Skimmer);
    ASSERT_NE(skimmer, 0);

    Orders orders(*sim);
    for (const LogicalPoint mark : {LogicalPoint{20000, 3500}, LogicalPoint{5000, 4500}})
    {
        SCOPED_TRACE(mark.ToString());
        ASSERT_EQ(orders.Move({skimmer}, mark), RejectReason::None);
        StepUntilIdle(*sim, skimmer, 600);
        EntityView unit;
        ASSERT_TRUE(sim->TryGetEntity(skimmer, unit));
        EXPECT_LE(DistanceSq(unit.Position, mark), 1000 * 1000);
        // Parked on a mark, it must not be taking the relay.
        EXPECT_EQ(sim->RelayUncontestedTicks(), 0);
        EXPECT_EQ(sim->Phase(), MatchPhase::Running);
    }
    ASSERT_EQ(orders.Move({skimmer}, s->Relay), RejectReason::None);
    StepTicks(*sim, 600);
    EXPECT_EQ(sim->Result(), MatchResult::PlayerWonRelay);
}

// The v3 tour's battle half, played through under both rule sets it runs with: the army walks
// to the move mark (7 m toward the Uplink) without starting a capture, the Wright raises an
// Extractor on the nearest free deposit, the Foundry queues two Bulwarks with a rally mark 4 m
// toward the outpost, the unarmed outpost is still standing when the tour asks for the attack,
// and the attack destroys a piece of it.
TEST(PackedScenarioPlay, TutorialDeltaTourPlaysThrough)
{
    const auto loaded = LoadPacked(ScenarioTable::V3TutorialId);
    ASSERT_NE(loaded, nullptr);
    const ScenarioDef& s = *loaded;
    EXPECT_FALSE(s.OpponentAiEnabled);

    // The tour's points, as the tutorial computes them from the scenario.
    const LogicalPoint core = s.FootprintCenter(s.Player->CoreCell, 3);
    std::optional<GridCell> site;
    int64_t siteDistance = 0;
    for (const GridCell& d : *s.Deposits)
    {
        const bool taken = std::any_of(s.ExtraEntities->begin(), s.ExtraEntities->end(),
                                       [&](const auto& extra) { return extra->Cell == d; });
        const int64_t dsq = DistanceSq(s.FootprintCenter(d, 2), core);
        if (!taken && (!site || dsq < siteDistance))
        {
            site = d;
            siteDistance = dsq;
        }
    }
    ASSERT_TRUE(site.has_value()) << "no free deposit to build on";
    std::optional<LogicalPoint> foundry;
    std::optional<LogicalPoint> outpost;
    for (const auto& extra : *s.ExtraEntities)
    {
        const LogicalPoint centre =
            s.FootprintCenter(extra->Cell, Ruleset::V3.Structure(extra->Type).FootprintCells);
        if (extra->Side == Side::Player && extra->Type == EntityType::Foundry && !foundry)
        {
            foundry = centre;
        }
        if (extra->Side == Side::Opponent)
        {
            // An armed outpost would shoot the army the tour sends at it.
            EXPECT_FALSE(Ruleset::V3.Weapon(extra->Type).IsArmed()) << ToString(extra->Type);
            if (!outpost || DistanceSq(centre, core) < DistanceSq(*outpost, core))
            {
                outpost = centre;
            }
        }
    }
    ASSERT_TRUE(foundry.has_value()) << "no player Foundry to produce from";
    ASSERT_TRUE(outpost.has_value()) << "no enemy outpost";
    const LogicalPoint moveMark = Toward(core, s.Relay, 7000);
    const LogicalPoint rallyMark = Toward(*foundry, *outpost, 4000);

    for (const auto& played : PlayedAs(loaded))
    {
        SCOPED_TRACE(played->RulesetId);
        const auto sim = Simulation::Create(played, 1, Difficulty::Novice);
        Orders orders(*sim);
        std::vector<int32_t> army;
        int32_t wright = 0;
        int32_t foundryId = 0;
        std::vector<int32_t> outposts;
        for (int32_t i = 0; i < sim->EntityCount(); ++i)
        {
            const EntityView e = sim->GetEntityByIndex(i);
            if (e.Side == Side::Opponent)
            {
                outposts.push_back(e.Id);
            }
            else if (e.Type == EntityType::Wright)
            {
                wright = wright == 0 ? e.Id : wright;
            }
            else if (e.Type == EntityType::Foundry)
            {
                foundryId = foundryId == 0 ? e.Id : foundryId;
            }
            else if (Catalog::IsUnit(e.Type))
            {
                army.push_back(e.Id);
            }
        }
        ASSERT_NE(wright, 0);
        ASSERT_GE(army.size(), 2U);

        ASSERT_EQ(orders.Move(army, moveMark), RejectReason::None);
        StepTicks(*sim, 400);
        EXPECT_EQ(sim->RelayUncontestedTicks(), 0) << "the move mark lies in the Uplink's disc";

        ASSERT_EQ(orders.Build(EntityType::Extractor, *site, wright), RejectReason::None);
        ASSERT_EQ(orders.Produce(foundryId, EntityType::Bulwark), RejectReason::None);
        ASSERT_EQ(orders.Produce(foundryId, EntityType::Bulwark), RejectReason::None);
        ASSERT_EQ(orders.Rally(foundryId, rallyMark), RejectReason::None);
        StepTicks(*sim, 800);
        EXPECT_EQ(sim->GetStructureCount(Side::Player, EntityType::Extractor), 1);
        EXPECT_EQ(sim->GetUnitSlotsUsed(Side::Player), static_cast<int32_t>(army.size()) + 3);
        // Nothing waiting at the marks may have destroyed the outpost on its own.
        for (const int32_t id : outposts)
        {
            EntityView piece;
            ASSERT_TRUE(sim->TryGetEntity(id, piece)) << "outpost piece " << id << " fell before the attack";
            EXPECT_EQ(piece.HealthMilli, piece.MaxHealthMilli);
        }

        ASSERT_EQ(orders.Attack(army, outposts.front()), RejectReason::None);
        StepTicks(*sim, 2000);
        EntityView piece;
        EXPECT_FALSE(sim->TryGetEntity(outposts.front(), piece)) << "the attack did not destroy the outpost";
        EXPECT_EQ(sim->Phase(), MatchPhase::Running);
    }
}

} // namespace
} // namespace Duskvane
