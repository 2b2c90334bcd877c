/*
 * Drives a DeckModel through Update and checks the snapshot it leaves behind: cameos, block
 * reasons, economy, powers, selection panel, queue rows and the open tab. Some tests run a real
 * Simulation loaded from a packed scenario, and others fill a FakeSimulationView by hand to reach
 * states that are hard to play into. The model rebuilds its snapshot from the view on each Update,
 * so a test changes the view, the selection or the tab, calls Update again and then reads. The
 * tab, the page and the alert belong to the model itself and carry over between updates.
 */
#include "Interaction/Deck/DeckModel.h"

#include "Contracts/Ruleset.h"
#include "Interaction/Deck/DeckSimExtras.h"
#include "Interaction/FakeSimulationView.h"
#include "Simulation/Fixtures/ReferenceRunFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::FakeSimulationView;

namespace
{

// Null rules leave the choice to the view: the same call yields R2 for last-harbor and v3 for
// harbour-delta. Tests on the fake pass V3 explicitly when they want Builder mode. The result goes
// straight into Update within one expression, so a temporary selection vector is still alive while
// the model reads it.
DeckInput Input(const ISimulationView* sim, const std::vector<int32_t>& selection = {},
                const Ruleset* rules = nullptr)
{
    return DeckInput(sim, selection, false, LogicalPoint(), Side::Player, rules);
}

// Folds a missing reason into an empty string, so it can't tell the two apart. Tests that need a
// cameo to have no reason at all check has_value() on the optional instead.
std::string ReasonOf(const DeckCameo& cameo)
{
    return std::string(cameo.Reason.value_or(""));
}

// Extras that call chosen extractors dry and add objective income.
class DryExtras final : public IDeckSimExtras
{
public:
    // Matched by entity id alone, so a test lists exactly the extractors that should stop earning.
    std::set<int32_t> Dry;
    // Returned unchanged for either side, in thousandths of an Alloy per tick.
    int32_t ExtraIncome = 0;

    // Writes the output before refusing, so a caller that ignores the false still reads None and
    // not an old rank.
    bool TryGetVeterancy(const ISimulationView&, int32_t, VeterancyRank& rank) const override
    {
        rank = VeterancyRank::None;
        return false;
    }
    int32_t GetExtraIncomeMilliPerTick(const ISimulationView&, Side) const override { return ExtraIncome; }
    bool IsExtractorDry(const ISimulationView&, const EntityView& e) const override { return Dry.count(e.Id) > 0; }
    // Refuses with zero stars and leaves the slots as the caller passed them.
    bool TryGetPowers(const ISimulationView&, Side, std::span<DeckPowerSlot>, int32_t& stars) const override
    {
        stars = 0;
        return false;
    }
};

// Builds a reservation for the player's side, with the fields these tests don't vary held fixed.
// The default start of -1 stands for work that has not begun, which DeckModel::Progress reads as
// no progress.
ReservationView Production(int32_t id, int32_t producer, EntityType type, ReservationState state, int32_t queueIndex,
                           int32_t start = -1, int32_t finish = 0)
{
    return ReservationView(id, Side::Player, producer, type, 0, 1, start, finish, state, queueIndex, false);
}

} // namespace

TEST(DeckModel, StartOfTheSmallerRuleSetsMatch)
{
    const auto sim = Simulation::Create(Fixtures::LoadPackedScenario("last-harbor"), 1, Difficulty::Standard);
    DeckModel model;
    // No Step has run yet, so the snapshot shows the scenario's opening state at tick 0.
    model.Update(Input(sim.get()));
    EXPECT_EQ(0, model.Tick);
    // Compares addresses, not contents: the model must point at the shared rule set itself.
    EXPECT_EQ(&Ruleset::R2, model.Rules);
    EXPECT_EQ(BuildMode::Range, model.BuildMode);
    ASSERT_EQ(2, model.CameoCount);
    const DeckCameo foundry = model.GetCameo(0);
    EXPECT_EQ(DeckKey::Cameo0, foundry.Key);
    EXPECT_EQ(EntityType::Foundry, foundry.Type);
    EXPECT_TRUE(foundry.Enabled);
    EXPECT_FALSE(foundry.Reason.has_value());
    EXPECT_EQ(80, foundry.Cost());
    EXPECT_EQ("foundry", foundry.CameoId);
    EXPECT_EQ(EntityType::Extractor, model.GetCameo(DeckKey::Cameo1).Type);
    // A slot past CameoCount can still be read. It comes back hidden but keeps its own key, so a
    // view can walk a fixed row of buttons without checking the count.
    EXPECT_FALSE(model.GetCameo(2).Shown);
    EXPECT_EQ(DeckKey::Cameo2, model.GetCameo(2).Key);

    const DeckEconomy& economy = model.Economy();
    EXPECT_EQ(160, economy.Alloy());
    EXPECT_EQ(50, economy.IncomeMilliPerTick) << "the Core's income";
    // The two units agree at 20 ticks a second: 50 thousandths x 20 = 1000 thousandths, which is 1
    // Alloy or 10 tenths.
    EXPECT_EQ(10, economy.IncomeTenthsPerSecond());
    EXPECT_EQ(4, economy.UnitsUsed);
    EXPECT_EQ(12, economy.UnitCap);
    EXPECT_EQ(1, economy.StructuresUsed);
    EXPECT_FALSE(model.PowersVisible());
    EXPECT_EQ(0, model.CommandStars());

    // The Army tab before any Foundry: every unit needs one.
    model.SetTab(DeckTab::Army);
    // The new tab's cameos are read after another Update, because that is where they are built.
    model.Update(Input(sim.get()));
    ASSERT_EQ(3, model.CameoCount);
    for (int slot = 0; slot < 3; ++slot)
    {
        const DeckCameo cameo = model.GetCameo(slot);
        EXPECT_EQ(DeckBlock::Prerequisite, cameo.Block);
        EXPECT_EQ("Needs a Foundry", ReasonOf(cameo));
        EXPECT_EQ(EntityType::Foundry, cameo.Requires);
        // An actor id of 0 means that no entity could carry out the order.
        EXPECT_EQ(0, cameo.ActorId);
    }
    EXPECT_EQ(EntityType::Skimmer, model.GetCameo(0).Type);

    // Selecting the Core (a producer of nothing on this tab) keeps the tab; its panel reads whole.
    model.Update(Input(sim.get(), {1, 999}));
    EXPECT_EQ(DeckTab::Army, model.Tab);
    // Id 999 names no entity, so it drops out and the Core alone is counted.
    EXPECT_EQ(1, model.Selection().Count);
    EXPECT_EQ(EntityType::Core, model.Selection().PortraitType);
    EXPECT_EQ(1000, model.Selection().HealthPermille);
    EXPECT_EQ(DeckJob::Idle, model.Selection().Job);
    EXPECT_FALSE(model.Selection().ShowVeterancy);
}

TEST(DeckModel, StartOfTheLargerRuleSetsMatch)
{
    const auto sim = Simulation::Create(Fixtures::LoadPackedScenario("harbour-delta"), 1, Difficulty::Standard);
    DeckModel model;
    model.Update(Input(sim.get()));
    EXPECT_EQ(BuildMode::Builder, model.BuildMode);
    EXPECT_EQ(std::string_view("v3"), model.Rules->Id());
    ASSERT_EQ(3, model.CameoCount);
    // In Builder mode a structure needs a Wright to raise it, so each cameo names the Wright as
    // both its requirement and its actor.
    for (int slot = 0; slot < 3; ++slot)
    {
        const DeckCameo cameo = model.GetCameo(slot);
        EXPECT_TRUE(cameo.Enabled) << ToString(cameo.Type);
        EXPECT_EQ(2, cameo.ActorId) << "the one idle Wright";
        EXPECT_EQ(EntityType::Wright, cameo.Requires);
    }
    EXPECT_TRUE(model.PowersVisible());
    EXPECT_EQ(1, model.CommandStars());
    const DeckPowerSlot barrage = model.GetPower(0);
    EXPECT_EQ(DeckPower::Barrage, barrage.Kind);
    EXPECT_TRUE(barrage.Unlocked);
    EXPECT_FALSE(barrage.ReadyNow);
    // 600 of the 3000 cooldown ticks have run at the start, and 600 / 3000 = 0.2. Being unlocked
    // is separate from being ready, so Barrage is unlocked here but can't be fired yet.
    EXPECT_NEAR(0.2, barrage.Ready01, 1e-12);
    const DeckPowerSlot repair = model.GetPower(1);
    EXPECT_EQ(DeckPower::FieldRepair, repair.Kind);
    EXPECT_FALSE(repair.Unlocked);
    // There are two power slots, and an index past them gives an empty one.
    EXPECT_EQ(DeckPower::None, model.GetPower(2).Kind);

    // Selecting the Wright shows its panel with a rank and keeps the Base tab; the Core, which
    // produces Wrights here, turns to the Army tab.
    model.Update(Input(sim.get(), {2}));
    EXPECT_EQ(DeckTab::Base, model.Tab);
    EXPECT_TRUE(model.Selection().ShowVeterancy);
    EXPECT_EQ(VeterancyRank::None, model.Selection().Veterancy);
    model.Update(Input(sim.get(), {1}));
    EXPECT_EQ(DeckTab::Army, model.Tab);
    ASSERT_EQ(5, model.CameoCount);
    const DeckCameo wright = model.GetCameo(0);
    EXPECT_EQ(EntityType::Wright, wright.Type);
    EXPECT_TRUE(wright.Enabled);
    EXPECT_EQ(1, wright.ActorId);
    EXPECT_EQ(1, model.Selection().ProducerId);
    EXPECT_EQ("Needs a Foundry", ReasonOf(model.GetCameo(1)));

    // Once the Wright builds a Foundry the site shows its progress as a share, and a unit cameo
    // waits for the Foundry to be ready.
    const auto& scenario = *sim->Scenario();
    GridCell site;
    bool found = false;
    // Walks the left third of the grid row by row and keeps the first cell that takes a Foundry.
    // Both loops test found, because otherwise the outer loop would go on and replace the site
    // with a later one. The last argument names Wright 2 as the builder, as the Build command
    // below does.
    for (int32_t z = 0; z < scenario.GridDepth && !found; ++z)
    {
        for (int32_t x = 0; x < scenario.GridWidth / 3 && !found; ++x)
        {
            if (sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell(x, z), 2) == RejectReason::None)
            {
                site = GridCell(x, z);
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    // The command is stamped for the next tick, so it has no effect until the Step calls below.
    ASSERT_EQ(RejectReason::None,
              sim->Submit(GameCommand::Build("p-1", Issuer::Player, 1, sim->Tick() + 1, EntityType::Foundry, site, 2)));
    int32_t foundry = 0;
    // Steps until the site has passed 100 permille, so its share is clearly above 0 but
    // construction is still running. The limit of 2000 steps ends the loop if no Foundry appears,
    // and the assertion after it then reports the failure.
    for (int i = 0; i < 2000 && foundry == 0; ++i)
    {
        sim->Step();
        for (int32_t k = 0; k < sim->EntityCount(); ++k)
        {
            const EntityView e = sim->GetEntityByIndex(k);
            if (e.Side == Side::Player && e.Type == EntityType::Foundry && e.BuildProgressPermille > 100)
            {
                foundry = e.Id;
            }
        }
    }
    ASSERT_NE(0, foundry);
    // Reads the site again after the loop, so the expected share comes from the same tick that the
    // model sees.
    EntityView view;
    ASSERT_TRUE(sim->TryGetEntity(foundry, view));
    ASSERT_TRUE(view.UnderConstruction);
    model.Update(Input(sim.get(), {1}));
    EXPECT_EQ("Foundry not ready", ReasonOf(model.GetCameo(1)));
    EXPECT_EQ(DeckBlock::ProducerNotReady, model.GetCameo(1).Block);
    // The selection is still the Core, which was selected before, so the automatic tab does not
    // undo this choice on the next Update.
    model.SetTab(DeckTab::Base);
    model.Update(Input(sim.get(), {1}));
    const DeckCameo building = model.GetCameo(0);
    EXPECT_TRUE(building.InProgress);
    EXPECT_EQ(1, building.QueueCount);
    // The site is past 100 permille, so even with a tolerance of 0.06 the cameo must show more
    // than 0.04.
    EXPECT_NEAR(view.BuildProgressPermille / 1000.0, building.Progress01, 0.06);
    EXPECT_GT(building.Progress01, 0.0) << "a partial site is not shown as 0";
    EXPECT_EQ(2, model.Economy().StructuresUsed) << "the site counts";
}

TEST(DeckModel, WithoutABattleEverythingIsHiddenButTabAndAlertStay)
{
    FakeSimulationView sim;
    sim.Add(1, Side::Player, EntityType::Core, LogicalPoint(1000, 1000));
    DeckModel model;
    model.Update(Input(&sim));
    ASSERT_EQ(2, model.CameoCount);
    model.SetTab(DeckTab::Army);
    // The alert is stored with its tick outside the snapshot, which is why the update without a
    // simulation below does not clear it.
    model.NoteAlert(LogicalPoint(5, 6), 40);
    model.Update(Input(nullptr));
    EXPECT_EQ(0, model.CameoCount);
    // Tick is -1 without a battle, so it can't be mistaken for the first tick, 0.
    EXPECT_EQ(-1, model.Tick);
    EXPECT_FALSE(model.GetCameo(0).Shown);
    EXPECT_EQ(DeckKey::Cameo0, model.GetCameo(0).Key);
    EXPECT_EQ(DeckTab::Army, model.Tab);
    EXPECT_TRUE(model.HasAlert);
    EXPECT_EQ(40, model.AlertTick);
    // Reset goes further than an update without a simulation: it drops the alert and returns to
    // the Base tab.
    model.Reset();
    EXPECT_FALSE(model.HasAlert);
    EXPECT_EQ(DeckTab::Base, model.Tab);
    // A power's key passed where a cameo's is expected still gives an answer, with a cost of zero.
    EXPECT_EQ(0, model.GetCameo(DeckKey::Power0).CostMilli);
}

TEST(DeckModel, RangeModeBlocksInTheirOrder)
{
    FakeSimulationView sim;
    // Stock is held in thousandths, so this is 70 Alloy: 10 short of the 80 for a Foundry, yet
    // enough for the Extractor in slot 1. Index 0 is the player's side.
    sim.Alloy[0] = 70000;
    sim.Add(1, Side::Player, EntityType::Core, LogicalPoint(1000, 1000));
    DeckModel model;
    model.Update(Input(&sim));
    EXPECT_EQ(DeckBlock::Alloy, model.GetCameo(0).Block);
    EXPECT_EQ("Not enough Alloy", ReasonOf(model.GetCameo(0)));
    EXPECT_TRUE(model.GetCameo(1).Enabled);

    // The Foundry limit (one per side) is named even while Alloy is short.
    sim.Add(2, Side::Player, EntityType::Foundry, LogicalPoint(3000, 1000));
    model.Update(Input(&sim));
    EXPECT_EQ("Limit reached", ReasonOf(model.GetCameo(0)));

    // While a construction runs every structure cameo reads "Already building".
    sim.ConstructorBusy[0] = true;
    model.Update(Input(&sim));
    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_EQ(DeckBlock::ConstructorBusy, model.GetCameo(slot).Block);
        EXPECT_EQ("Already building", ReasonOf(model.GetCameo(slot)));
    }
}

TEST(DeckModel, SitesShowTheirProgressAsAShareAndDryExtractorsEarnNothing)
{
    FakeSimulationView sim;
    sim.Alloy[0] = 500000;
    sim.Add(1, Side::Player, EntityType::Core, LogicalPoint(1000, 1000));
    // Add returns a reference to the fake's own entity, so writing through it changes what the
    // model sees. Each site is filled in before the next Add, so no reference is used after the
    // list has grown.
    EntityView& site = sim.Add(2, Side::Player, EntityType::Extractor, LogicalPoint(3000, 1000));
    site.UnderConstruction = true;
    site.BuildProgressPermille = 450;
    EntityView& other = sim.Add(3, Side::Player, EntityType::Extractor, LogicalPoint(5000, 1000));
    other.UnderConstruction = true;
    other.BuildProgressPermille = 120;
    sim.Add(4, Side::Player, EntityType::Extractor, LogicalPoint(7000, 1000));
    sim.Add(5, Side::Player, EntityType::Extractor, LogicalPoint(9000, 1000));
    sim.Add(6, Side::Opponent, EntityType::Extractor, LogicalPoint(9000, 9000));
    DryExtras extras;
    extras.Dry.insert(5);
    extras.ExtraIncome = 7;
    // The model is given a pointer to extras, which is declared first and so is destroyed after
    // it.
    DeckModel model(&extras);
    model.Update(Input(&sim));
    const DeckCameo extractor = model.GetCameo(1);
    EXPECT_TRUE(extractor.InProgress);
    EXPECT_EQ(2, extractor.QueueCount);
    // With sites at 450 and 120 permille the cameo shows the first one's 0.45, not their mean of
    // 0.285 or their sum of 0.57. The count of 2 still covers both.
    EXPECT_DOUBLE_EQ(0.45, extractor.Progress01);
    // Of the five Extractors on the map only number 4 earns: 2 and 3 are unfinished, 5 is dry and
    // 6 is the opponent's. That gives 50 + 100 + 7 = 157.
    EXPECT_EQ(50 + 100 + 7, model.Economy().IncomeMilliPerTick) << "Core, one wet Extractor, objectives";
    // The Core, two sites and two finished Extractors. A dry Extractor still takes up a structure
    // place.
    EXPECT_EQ(5, model.Economy().StructuresUsed);
}

TEST(DeckModel, ArmyProducersQueueAndCaps)
{
    FakeSimulationView sim;
    sim.Alloy[0] = 500000;
    sim.Add(1, Side::Player, EntityType::Core, LogicalPoint(1000, 1000));
    sim.Add(2, Side::Player, EntityType::Foundry, LogicalPoint(3000, 1000));
    sim.Add(3, Side::Player, EntityType::Foundry, LogicalPoint(6000, 1000));
    // The selected Foundry 2 has a full queue; 3 has room.
    const int32_t max = Ruleset::R2.ProductionQueueMax();
    // Fills the queue of Foundry 2 exactly, with the front entry building and the rest waiting.
    // They all carry the span 0 to 100, so any difference in progress comes from the state and not
    // from the ticks.
    for (int32_t i = 0; i < max; ++i)
    {
        sim.Reservations.push_back(Production(10 + i, 2, EntityType::Lancer,
                                              i == 0 ? ReservationState::Building : ReservationState::Queued, i, 0, 100));
    }
    sim.TickValue = 25;
    DeckModel model;
    model.SetTab(DeckTab::Army);
    // Keeps the changing selections below from moving the tab, so the cameo slots mean the same
    // units throughout.
    model.AutoTab = false;
    model.Update(Input(&sim, {2}));
    const DeckCameo skimmer = model.GetCameo(0);
    EXPECT_TRUE(skimmer.Enabled);
    EXPECT_EQ(3, skimmer.ActorId) << "the unselected Foundry with room";
    const DeckCameo lancer = model.GetCameo(2);
    EXPECT_EQ(max, lancer.QueueCount);
    EXPECT_TRUE(lancer.InProgress);
    // At tick 25 of the span 0 to 100 the front entry stands at 25 / 100. The cameo takes this
    // from the entry being built, not from the queued ones.
    EXPECT_DOUBLE_EQ(0.25, lancer.Progress01);
    // The cameo would order from Foundry 3, but the panel goes on describing the Foundry that is
    // selected.
    EXPECT_EQ(2, model.Selection().ProducerId);
    EXPECT_EQ(max, model.QueueEntryCount());
    EXPECT_EQ(DeckJob::Producing, model.Selection().Job);
    EXPECT_DOUBLE_EQ(0.25, model.GetQueueEntry(0).Progress01);
    // A queued entry reads 0 even though its stored span would give 0.25 at this tick.
    EXPECT_EQ(0.0, model.GetQueueEntry(1).Progress01);
    EXPECT_EQ("lancer", model.GetQueueEntry(1).CameoId);

    // Queue rows at positions 0 and 2 of one selected Foundry: three rows, two used.
    sim.Reservations = {Production(30, 3, EntityType::Skimmer, ReservationState::WaitingForSpawn, 0),
                        Production(31, 3, EntityType::Bulwark, ReservationState::Queued, 2),
                        Production(32, 3, EntityType::Bulwark, ReservationState::Complete, 1)};
    model.Update(Input(&sim, {3}));
    // The row count is the highest position in use plus one, here 2 + 1, while QueueCount counts
    // the entries themselves. The completed reservation at position 1 is ignored, so that row
    // stays empty with id 0.
    EXPECT_EQ(3, model.QueueEntryCount());
    EXPECT_EQ(2, model.Selection().QueueCount);
    EXPECT_EQ(0, model.GetQueueEntry(1).ReservationId);
    // A finished unit waiting for room to spawn counts as full progress, although its start is -1.
    EXPECT_DOUBLE_EQ(1.0, model.GetQueueEntry(0).Progress01);
    EXPECT_EQ(0, model.GetQueueEntry(3).ReservationId);

    // Both full: the selected one is still named, with its queue full.
    for (int32_t i = 0; i < max; ++i)
    {
        sim.Reservations.push_back(Production(40 + i, 2, EntityType::Lancer, ReservationState::Queued, i));
        // Foundry 3 still holds entries at positions 0 and 2, so the new ones start at 3 and no
        // two live entries share a row.
        sim.Reservations.push_back(Production(50 + i, 3, EntityType::Lancer, ReservationState::Queued, i + 3));
    }
    model.Update(Input(&sim, {2}));
    EXPECT_EQ(DeckBlock::QueueFull, model.GetCameo(0).Block);
    EXPECT_EQ("Queue full", ReasonOf(model.GetCameo(0)));
    EXPECT_NE(0, model.GetCameo(0).ActorId);

    // The queues are emptied first, so the unit cap is the one thing left to block the cameo.
    sim.Reservations.clear();
    sim.UnitSlots[0] = Ruleset::R2.UnitCapPerSide();
    model.Update(Input(&sim));
    EXPECT_EQ("Unit cap reached", ReasonOf(model.GetCameo(0)));

    // A Foundry still under construction is not ready.
    FakeSimulationView early;
    early.Add(2, Side::Player, EntityType::Foundry, LogicalPoint(3000, 1000)).UnderConstruction = true;
    model.Update(Input(&early));
    EXPECT_EQ("Foundry not ready", ReasonOf(model.GetCameo(0)));
    // A full queue still names its Foundry, but an unfinished one is not offered as an actor.
    EXPECT_EQ(0, model.GetCameo(0).ActorId);
}

TEST(DeckModel, BuilderModeNamesTheWright)
{
    FakeSimulationView sim;
    sim.Alloy[0] = 500000;
    sim.Add(1, Side::Player, EntityType::Core, LogicalPoint(0, 0));
    DeckModel model;
    // The fake gives Range mode when no rules are passed, so V3 is named here to get Builder mode.
    model.Update(Input(&sim, {}, &Ruleset::V3));
    EXPECT_EQ(DeckBlock::NoBuilder, model.GetCameo(0).Block);
    EXPECT_EQ("No Wright", ReasonOf(model.GetCameo(0)));

    // Building and repairing both count as busy. With Wrights present but none idle, the reason
    // changes from a missing builder to busy ones.
    sim.Add(7, Side::Player, EntityType::Wright, LogicalPoint(4000, 0)).Order = OrderKind::Build;
    sim.Add(5, Side::Player, EntityType::Wright, LogicalPoint(0, 4000)).Order = OrderKind::Repair;
    model.Update(Input(&sim, {}, &Ruleset::V3));
    EXPECT_EQ(DeckBlock::BuildersBusy, model.GetCameo(0).Block);
    EXPECT_EQ("All Wrights busy", ReasonOf(model.GetCameo(0)));

    // Two idle Wrights at the same distance: the earlier in the list wins for the battle, the
    // lower id among the selection.
    sim.Add(9, Side::Player, EntityType::Wright, LogicalPoint(3000, 0));
    sim.Add(8, Side::Player, EntityType::Wright, LogicalPoint(0, 3000));
    model.Update(Input(&sim, {}, &Ruleset::V3));
    EXPECT_TRUE(model.GetCameo(0).Enabled);
    // Wrights 9 and 8 both stand 3000 from the origin, where the Core is. Wright 9 was added first
    // and wins, while the busy 7 and 5 are passed over despite coming earlier in the list.
    EXPECT_EQ(9, model.GetCameo(0).ActorId);
    model.Update(Input(&sim, {9, 8}, &Ruleset::V3));
    // The selection names 9 first, so the answer of 8 shows that neither its order nor the entity
    // list decides here.
    EXPECT_EQ(8, model.GetCameo(0).ActorId);
}

TEST(DeckModel, AutomaticTabFollowsThePlayersSelection)
{
    FakeSimulationView sim;
    sim.Add(1, Side::Player, EntityType::Core, LogicalPoint(0, 0));
    sim.Add(2, Side::Player, EntityType::Wright, LogicalPoint(100, 0));
    sim.Add(3, Side::Player, EntityType::Foundry, LogicalPoint(2000, 0));
    sim.Add(4, Side::Player, EntityType::Skimmer, LogicalPoint(3000, 0));
    sim.Add(5, Side::Player, EntityType::Skimmer, LogicalPoint(3100, 0));
    DeckModel model;
    const Ruleset* v3 = &Ruleset::V3;
    // A Foundry produces units, so selecting it alone opens the Army tab. A Wright builds
    // structures and opens the Base tab.
    model.Update(Input(&sim, {3}, v3));
    EXPECT_EQ(DeckTab::Army, model.Tab);
    model.Update(Input(&sim, {2}, v3));
    EXPECT_EQ(DeckTab::Base, model.Tab);
    model.Update(Input(&sim, {2, 3}, v3));
    EXPECT_EQ(DeckTab::Base, model.Tab) << "a mixed selection changes nothing";
    model.Update(Input(&sim, {3}, v3));
    EXPECT_EQ(DeckTab::Army, model.Tab);
    model.SetTab(DeckTab::Base);
    model.Update(Input(&sim, {3}, v3));
    EXPECT_EQ(DeckTab::Base, model.Tab) << "the same selection keeps a hand-chosen tab";

    // A selection that shrinks because its units died is no change of the player's.
    model.Update(Input(&sim, {4, 5, 3}, v3));
    model.SetTab(DeckTab::Base);
    // Removes the entities at index 3 and 4, which are Skimmers 4 and 5. The Foundry at index 2
    // survives.
    sim.Entities.erase(sim.Entities.begin() + 3, sim.Entities.begin() + 5);
    // The input still lists the dead ids, but what is left alive is the Foundry alone. Taken as a
    // new choice, that would open the Army tab, so the model has to tell deaths from deselection.
    model.Update(Input(&sim, {4, 5, 3}, v3));
    EXPECT_EQ(DeckTab::Base, model.Tab);
    // Deselecting a living one is.
    model.Update(Input(&sim, {2, 3}, v3));
    model.Update(Input(&sim, {3}, v3));
    EXPECT_EQ(DeckTab::Army, model.Tab);
}

TEST(DeckModel, SelectionPanelSumsHealthIn64Bits)
{
    FakeSimulationView sim;
    for (int32_t id = 1; id <= 3; ++id)
    {
        // Each Core stands at two thirds of its health. The reference is used before the next Add,
        // as the list may move when it grows.
        EntityView& core = sim.Add(id, Side::Player, EntityType::Core, LogicalPoint(1000 * id, 0));
        core.HealthMilli = 1000000;
        core.MaxHealthMilli = 1500000;
    }
    EntityView& ship = sim.Add(4, Side::Player, EntityType::Skimmer, LogicalPoint(0, 0));
    ship.Order = OrderKind::Move;
    sim.Add(5, Side::Opponent, EntityType::Skimmer, LogicalPoint(0, 0));
    // Health of 0 takes a unit out of the selection even while it is still in the entity list.
    sim.Add(6, Side::Player, EntityType::Skimmer, LogicalPoint(0, 0)).HealthMilli = 0;
    DeckModel model;
    model.Update(Input(&sim, {1, 2, 3, 5, 6, 77}));
    const DeckSelectionInfo& info = model.Selection();
    // Of the six ids, 5 belongs to the opponent, 6 has no health and 77 does not exist, which
    // leaves the three Cores.
    EXPECT_EQ(3, info.Count);
    // Summed health is 3,000,000 of 4,500,000. The permille step multiplies by 1000 first, giving
    // 3,000,000,000, which is above the signed 32-bit limit of 2,147,483,647. Dividing gives
    // 666.67, cut to 666.
    EXPECT_EQ(666, info.HealthPermille) << "3e9 passes 32 bits";
    EXPECT_EQ(3, info.PortraitCount);
    EXPECT_EQ("core", info.PortraitCameoId);
    EXPECT_FALSE(info.Mixed);
    EXPECT_EQ(0, info.ProducerId);

    model.Update(Input(&sim, {4, 1}));
    EXPECT_TRUE(model.Selection().Mixed);
    // The Skimmer is moving and the Core is idle, so no single job describes them both.
    EXPECT_EQ(DeckJob::Mixed, model.Selection().Job);
    EXPECT_EQ(EntityType::Skimmer, model.Selection().PortraitType) << "ties go to the lower type";
}

TEST(DeckModel, PagesAndTexts)
{
    DeckModel model;
    // The page count is held between 1 and 8, so 0 becomes 1 and 12 becomes 8. With a single page,
    // flipping stays on page 0.
    model.SetPages(0);
    EXPECT_EQ(1, model.Pages());
    EXPECT_EQ(0, model.FlipPage());
    EXPECT_EQ(0, model.FlipPage());
    model.SetPages(12);
    EXPECT_EQ(8, model.Pages());
    model.Page = 7;
    // Page 7 no longer exists once there are two pages, so the current page is pulled back to the
    // last one, index 1. FlipPage then wraps from 1 to 0 and returns the page it lands on.
    model.SetPages(2);
    EXPECT_EQ(1, model.Page);
    EXPECT_EQ(0, model.FlipPage());
    EXPECT_EQ(1, model.FlipPage());

    EXPECT_EQ("harpooners", DeckModel::CameoIdOf(EntityType::Harpooners));
    // A type value without a cameo id gives an empty string.
    EXPECT_EQ("", DeckModel::CameoIdOf(static_cast<EntityType>(13)));
    EXPECT_FALSE(DeckModel::ReasonText(DeckBlock::None, EntityType::Core).has_value());
    // A type the text has no name for still gives a full sentence, worded for the Skimmer.
    EXPECT_EQ("Needs a Skimmer", DeckModel::ReasonText(DeckBlock::Prerequisite, static_cast<EntityType>(40)).value());
    EXPECT_EQ("All Wrights busy", DeckModel::ReasonText(DeckBlock::BuildersBusy, EntityType::Wright).value());
    EXPECT_EQ("Structure cap reached", DeckModel::ReasonText(DeckBlock::StructureCap, EntityType::Core).value());

    EXPECT_DOUBLE_EQ(1.0, DeckModel::Progress(Production(1, 1, EntityType::Skimmer, ReservationState::WaitingForSpawn, 0), 0));
    // A start of -1 gives 0 even while building. Used as a real tick it would give (5 + 1) / (9 +
    // 1) = 0.6.
    EXPECT_DOUBLE_EQ(0.0, DeckModel::Progress(Production(1, 1, EntityType::Skimmer, ReservationState::Building, 0, -1, 9), 5));
    EXPECT_DOUBLE_EQ(0.5, DeckModel::Progress(Production(1, 1, EntityType::Skimmer, ReservationState::Building, 0, 10, 20), 15));
    // The plain share would be (99 - 10) / 10 = 8.9, so it is held to 1.
    EXPECT_DOUBLE_EQ(1.0, DeckModel::Progress(Production(1, 1, EntityType::Skimmer, ReservationState::Building, 0, 10, 20), 99));
    // A span of no ticks gives 0 and avoids dividing by zero.
    EXPECT_DOUBLE_EQ(0.0, DeckModel::Progress(Production(1, 1, EntityType::Skimmer, ReservationState::Building, 0, 10, 10), 15));
}

TEST(DeckModel, QueueRowsOfAProducingFoundryInTheSmallerRuleSetsMatch)
{
    const auto sim = Simulation::Create(Fixtures::LoadPackedScenario("last-harbor"), 1, Difficulty::Standard);
    const ScenarioDef& scenario = *sim->Scenario();
    GridCell site;
    bool found = false;
    for (int32_t z = 0; z < scenario.GridDepth && !found; ++z)
    {
        for (int32_t x = 0; x < scenario.GridWidth / 3 && !found; ++x)
        {
            // No builder is named here, unlike in the harbour-delta test, because Range mode
            // builds without a Wright.
            if (sim->CheckPlacement(Side::Player, EntityType::Foundry, GridCell(x, z)) == RejectReason::None)
            {
                site = GridCell(x, z);
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    int32_t sequence = 0;
    ASSERT_EQ(RejectReason::None, sim->Submit(GameCommand::Build("p-1", Issuer::Player, ++sequence, sim->Tick() + 1,
                                                                 EntityType::Foundry, site)));
    DeckModel model;
    model.AutoTab = false;
    int32_t foundry = 0;
    // Waits for a finished Foundry this time, since one under construction can't take production
    // orders. The step limit keeps a failed build from looping forever.
    for (int i = 0; i < 3000 && foundry == 0; ++i)
    {
        sim->Step();
        for (int32_t k = 0; k < sim->EntityCount(); ++k)
        {
            const EntityView e = sim->GetEntityByIndex(k);
            if (e.Side == Side::Player && e.Type == EntityType::Foundry && !e.UnderConstruction)
            {
                foundry = e.Id;
            }
        }
    }
    ASSERT_NE(0, foundry);
    // No Step runs between the two orders, so both are stamped for the same tick. Each still gets
    // its own sequence number and id, p-2 and p-3.
    for (int n = 0; n < 2; ++n)
    {
        ++sequence;
        ASSERT_EQ(RejectReason::None, sim->Submit(GameCommand::Produce("p-" + std::to_string(sequence), Issuer::Player,
                                                                       sequence, sim->Tick() + 1, foundry,
                                                                       EntityType::Skimmer)));
    }
    // The first step reaches the tick of the orders, and the others give the front Skimmer time to
    // show progress above 0.
    for (int i = 0; i < 5; ++i)
    {
        sim->Step();
    }
    model.SetTab(DeckTab::Army);
    model.Update(Input(sim.get(), {foundry}));
    const DeckSelectionInfo& info = model.Selection();
    EXPECT_EQ(foundry, info.ProducerId);
    EXPECT_EQ(DeckJob::Producing, info.Job);
    EXPECT_EQ(2, model.QueueEntryCount());
    EXPECT_EQ(2, info.QueueCount);
    EXPECT_EQ(Ruleset::R2.ProductionQueueMax(), info.QueueMax);
    const DeckQueueEntry front = model.GetQueueEntry(0);
    EXPECT_EQ(ReservationState::Building, front.State);
    EXPECT_GT(front.Progress01, 0.0);
    EXPECT_EQ("skimmer", front.CameoId);
    const DeckQueueEntry next = model.GetQueueEntry(1);
    EXPECT_EQ(ReservationState::Queued, next.State);
    EXPECT_EQ(0.0, next.Progress01);
    const DeckCameo skimmer = model.GetCameo(0);
    EXPECT_EQ(2, skimmer.QueueCount);
    EXPECT_TRUE(skimmer.InProgress);
    // The cameo and the front queue row describe the same reservation, so their shares must match
    // exactly.
    EXPECT_DOUBLE_EQ(front.Progress01, skimmer.Progress01);
    EXPECT_EQ(foundry, skimmer.ActorId);
    // A cameo blocked by Alloy still names the Foundry as its actor, so an actor id alone does not
    // mean that the order can be given.
    EXPECT_EQ(DeckBlock::Alloy, skimmer.Block) << "160 Alloy less the Foundry and two Skimmers";
    EXPECT_EQ(2, model.Economy().StructuresUsed);
}
