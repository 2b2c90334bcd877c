/*
 * Taps deck keys on a controller and checks the action that comes back: its kind, its text and the
 * ids, tab, page or point it carries. Each tap reads a DeckModel filled from a fake simulation,
 * plus a context of four flags. The controller is const, so what lasts from one tap to the next,
 * such as the tab, the page and the alert, sits in the model. Cameo and power slots date from the
 * model's last Update, so a test that changes the simulation or the powers calls Update again
 * before it taps those keys.
 */
#include "Interaction/Deck/DeckController.h"

#include "Contracts/Ruleset.h"
#include "Interaction/Deck/DeckModel.h"
#include "Interaction/Deck/IDeckSimExtras.h"
#include "Interaction/FakeSimulationView.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using Duskvane::Interaction::Testing::FakeSimulationView;

namespace
{

// The flags are, in order, paused, moving, dive and over. Each context sets at most one, so a
// refusal caused by the context has a single source.
const DeckTapContext Calm(false, false, false, false);
const DeckTapContext Paused(true, false, false, false);
const DeckTapContext Moving(false, true, false, false);
const DeckTapContext Dive(false, false, true, false);
const DeckTapContext Over(false, false, false, true);

// A battle with a ready Foundry and Alloy for a Bulwark but not a Lancer.
struct Battle
{
    FakeSimulationView Sim;
    DeckModel Model;

    // The refusals below depend on the default of 65000: the Extractor on Cameo1 stays affordable,
    // while Cameo2 on the Army tab is refused for Alloy.
    explicit Battle(int32_t alloy = 65000)
    {
        Sim.Alloy[0] = alloy;
        Sim.Add(1, Side::Player, EntityType::Core, LogicalPoint(1000, 1000));
        Sim.Add(2, Side::Player, EntityType::Foundry, LogicalPoint(3000, 1000));
        // Cleared before the first Update, so that the tests choose the tab themselves.
        Model.AutoTab = false;
        Update();
    }
    void Update(const Ruleset* rules = nullptr)
    {
        // The selection is empty, and the rules stay null unless a test passes a rule set, as the
        // builder case does with V3.
        Model.Update(DeckInput(&Sim, {}, false, LogicalPoint(), Side::Player, rules));
    }
};

} // namespace

// Keys with nothing to do give None even while paused, not the paused refusal that other keys get.
// The cast 26 stands for a value outside the named keys.
TEST(DeckController, PanelsAndNothingKeysDoNothing)
{
    Battle b;
    const DeckController controller;
    for (const DeckKey key : {DeckKey::None, DeckKey::Radar, DeckKey::Economy, DeckKey::SelectionPanel,
                              DeckKey::StarRank, static_cast<DeckKey>(26)})
    {
        for (const DeckTapContext& context : {Calm, Paused})
        {
            EXPECT_EQ(DeckActionKind::None, controller.Tap(key, &b.Model, context).Kind) << ToString(key);
        }
    }
    // A null model is accepted and makes even Pause do nothing.
    EXPECT_EQ(DeckActionKind::None, controller.Tap(DeckKey::Pause, nullptr, Calm).Kind);
    EXPECT_EQ("None(Radar)", controller.Tap(DeckKey::Radar, &b.Model, Calm).ToString());
}

// The table fixes which rule wins. Pause is answered first, then a paused game refuses the other
// action keys, view keys still pass while the board moves, and tabs do not. Zoom works after the
// match is over, but All and the cameos are refused.
TEST(DeckController, RulesInOrder)
{
    Battle b;
    const DeckController controller;
    struct Case
    {
        DeckKey Key;
        DeckTapContext Context;
        // The expected ToString: the kind with the key in brackets, and for a refusal also the
        // reason after a colon.
        const char* Text;
        // Refusals carry None here, and so do actions without a rail button, such as zoom and All.
        RailButtonId Rail;
    };
    const Case cases[] = {
        {DeckKey::Pause, Paused, "Resume(Pause)", RailButtonId::Resume},
        {DeckKey::Pause, Moving, "Pause(Pause)", RailButtonId::Pause},
        {DeckKey::Pause, Over, "Pause(Pause)", RailButtonId::Pause},
        {DeckKey::ViewHolo, Paused, "Refused(ViewHolo: Paused - tap Resume to continue)", RailButtonId::None},
        {DeckKey::TabArmy, Paused, "Refused(TabArmy: Paused - tap Resume to continue)", RailButtonId::None},
        {DeckKey::ViewDive, Moving, "View(ViewDive)", RailButtonId::ViewDive},
        {DeckKey::ViewScreen, Over, "View(ViewScreen)", RailButtonId::ViewScreen},
        {DeckKey::TabBase, Moving, "Refused(TabBase: Wait - the board is moving)", RailButtonId::None},
        {DeckKey::Alert, Calm, "Refused(Alert: No alerts yet)", RailButtonId::None},
        {DeckKey::ZoomOut, Over, "Zoom(ZoomOut)", RailButtonId::None},
        {DeckKey::All, Over, "Refused(All: The match is over)", RailButtonId::None},
        {DeckKey::Cameo4, Over, "Refused(Cameo4: The match is over)", RailButtonId::None},
        {DeckKey::All, Calm, "SelectAll(All)", RailButtonId::None},
        {DeckKey::Power0, Calm, "None(Power0)", RailButtonId::None},
        {DeckKey::Cameo7, Calm, "None(Cameo7)", RailButtonId::None},
    };
    for (const Case& c : cases)
    {
        const DeckAction action = controller.Tap(c.Key, &b.Model, c.Context);
        EXPECT_EQ(c.Text, action.ToString());
        EXPECT_EQ(c.Rail, action.Rail) << c.Text;
    }
    EXPECT_EQ(DeckTab::Base, b.Model.Tab) << "refused tab keys change nothing";
    EXPECT_EQ(View::ViewTarget::Dive, controller.Tap(DeckKey::ViewDive, &b.Model, Calm).View);
    EXPECT_EQ(+1, controller.Tap(DeckKey::ZoomIn, &b.Model, Calm).Value);
    EXPECT_EQ(-1, controller.Tap(DeckKey::ZoomOut, &b.Model, Calm).Value);

    // The tap itself writes the new tab to the model, so the caller gets a switch that has already
    // happened.
    const DeckAction army = controller.Tap(DeckKey::TabArmy, &b.Model, Over);
    EXPECT_EQ(DeckActionKind::SwitchTab, army.Kind);
    EXPECT_EQ(DeckTab::Army, army.Tab);
    EXPECT_EQ(DeckTab::Army, b.Model.Tab);

    // With an alert noted, the key refused in the table above now returns that alert's point.
    b.Model.NoteAlert(LogicalPoint(7000, 2000), 12);
    const DeckAction jump = controller.Tap(DeckKey::Alert, &b.Model, Calm);
    EXPECT_EQ(DeckActionKind::JumpToAlert, jump.Kind);
    EXPECT_EQ(LogicalPoint(7000, 2000), jump.Point);

    // Page steps forward and wraps at the page count: with one page it stays at 0, and with two
    // pages the flips from 0 give 1, 0, 1.
    EXPECT_EQ(0, controller.Tap(DeckKey::Page, &b.Model, Calm).Value);
    EXPECT_EQ(0, controller.Tap(DeckKey::Page, &b.Model, Calm).Value);
    b.Model.SetPages(2);
    const int expected[] = {1, 0, 1};
    for (const int page : expected)
    {
        const DeckAction flip = controller.Tap(DeckKey::Page, &b.Model, Calm);
        EXPECT_EQ(DeckActionKind::Page, flip.Kind);
        EXPECT_EQ(page, flip.Value);
    }
}

TEST(DeckController, CameosBuildProduceOrRefuseWithTheModelsReason)
{
    Battle b;
    const DeckController controller;
    // Base tab: Foundry short of Alloy (and at its limit), Extractor usable.
    const DeckAction foundry = controller.Tap(DeckKey::Cameo0, &b.Model, Calm);
    // Two reasons apply to this cameo, and the type limit is the one reported, ahead of the
    // missing Alloy.
    EXPECT_EQ("Refused(Cameo0: Limit reached)", foundry.ToString());
    EXPECT_EQ(DeckBlock::TypeLimit, foundry.Block);
    EXPECT_EQ(EntityType::Foundry, foundry.Type);
    const DeckAction extractor = controller.Tap(DeckKey::Cameo1, &b.Model, Calm);
    EXPECT_EQ(DeckActionKind::BeginBuild, extractor.Kind);
    EXPECT_EQ(EntityType::Extractor, extractor.Type);
    EXPECT_EQ(RailButtonId::BuildExtractor, extractor.Rail);
    // No entity has id 0 here, so 0 means that no builder is named.
    EXPECT_EQ(0, extractor.BuilderId());
    // The same cameo began a build under Calm, so the dive flag alone causes this refusal.
    EXPECT_EQ("Refused(Cameo1: Return to SCREEN or HOLO for that)",
              controller.Tap(DeckKey::Cameo1, &b.Model, Dive).ToString());

    b.Model.SetTab(DeckTab::Army);
    // Update has to follow SetTab, so that the cameo keys tapped next stand for the Army tab's
    // units.
    b.Update();
    const DeckAction skimmer = controller.Tap(DeckKey::Cameo0, &b.Model, Dive);
    EXPECT_EQ(DeckActionKind::Produce, skimmer.Kind) << "units are still produced in DIVE";
    // Id 2 is the Foundry that Battle adds.
    EXPECT_EQ(2, skimmer.ProducerId());
    EXPECT_EQ(0, skimmer.BuilderId());
    EXPECT_EQ(DeckTab::Army, skimmer.Tab);
    EXPECT_EQ(RailButtonId::ProduceSkimmer, skimmer.Rail);
    EXPECT_EQ("Refused(Cameo2: Not enough Alloy)", controller.Tap(DeckKey::Cameo2, &b.Model, Calm).ToString());
    EXPECT_EQ(DeckBlock::Alloy, controller.Tap(DeckKey::Cameo2, &b.Model, Calm).Block);

    // Builder mode names the builder; range mode never does, even when the cameo has an actor.
    Battle v3(500000);
    // The Wright gives the V3 rules a builder to name, and the larger Alloy balance keeps cost
    // from blocking the build.
    v3.Sim.Add(3, Side::Player, EntityType::Wright, LogicalPoint(0, 0));
    v3.Update(&Ruleset::V3);
    const DeckAction build = controller.Tap(DeckKey::Cameo1, &v3.Model, Calm);
    EXPECT_EQ(DeckActionKind::BeginBuild, build.Kind);
    EXPECT_EQ(3, build.BuilderId());
    // No Update follows, so the slots are still those that gave builder 3 above. The 0 comes from
    // the mode being read at the tap.
    v3.Model.BuildMode = BuildMode::Range;
    EXPECT_EQ(0, controller.Tap(DeckKey::Cameo1, &v3.Model, Calm).BuilderId());
    // Types without a rail button map to None.
    EXPECT_EQ(RailButtonId::None, DeckController::RailBuildKey(EntityType::Battery));
    EXPECT_EQ(RailButtonId::None, DeckController::RailProduceKey(EntityType::Wright));
}

TEST(DeckController, PowerKeysFollowStarsAndCooldown)
{
    // Powers come from the larger rule set's views; a hand-made model slot table stands in.
    class Powers final : public IDeckSimExtras
    {
    public:
        // Both fields are read on each TryGetPowers call, so a change shows once the model updates
        // again.
        int32_t Stars = 1;
        bool Ready = true;
        bool TryGetVeterancy(const ISimulationView&, int32_t, VeterancyRank&) const override { return false; }
        int32_t GetExtraIncomeMilliPerTick(const ISimulationView&, Side) const override { return 0; }
        bool IsExtractorDry(const ISimulationView&, const EntityView&) const override { return false; }
        bool TryGetPowers(const ISimulationView&, Side, std::span<DeckPowerSlot> slots, int32_t& stars) const override
        {
            stars = Stars;
            // With one star, slot 0 is usable and slot 1, which needs two, is not. When Ready is
            // false, slot 0 falls to 0.5 and is no longer usable although its star condition still
            // holds.
            slots[0] = {DeckPower::Barrage, 1, Stars >= 1, Ready ? 1.0 : 0.5, Ready && Stars >= 1};
            slots[1] = {DeckPower::FieldRepair, 2, Stars >= 2, 1.0, Stars >= 2};
            return true;
        }
    } powers;
    FakeSimulationView sim;
    // The model keeps this pointer, as the later Update sees the changed Ready, so powers must
    // outlive the model.
    DeckModel model(&powers);
    model.Update(DeckInput(&sim, {}, false, LogicalPoint(), Side::Player, nullptr));
    const DeckController controller;
    const DeckAction barrage = controller.Tap(DeckKey::Power0, &model, Calm);
    EXPECT_EQ(DeckActionKind::UsePower, barrage.Kind);
    EXPECT_EQ(0, barrage.Value);
    EXPECT_EQ(DeckPower::Barrage, barrage.Power);
    EXPECT_EQ("Refused(Power1: Needs more command stars)", controller.Tap(DeckKey::Power1, &model, Calm).ToString());
    powers.Ready = false;
    model.Update(DeckInput(&sim, {}, false, LogicalPoint(), Side::Player, nullptr));
    EXPECT_EQ("Refused(Power0: Not ready yet)", controller.Tap(DeckKey::Power0, &model, Calm).ToString());
}
