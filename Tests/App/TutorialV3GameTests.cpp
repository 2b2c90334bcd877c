// The default product's tutorial in the running game: a player who follows the card from the
// first step to the end (looking at the screen, panning, the three views through their keys, the
// deck's selections and cameo keys, and orders into the battle), the highlights each step shows,
// the card's "(k of n)", the DIVE toast, the skip after 20 s, the pause, and completion with
// its stored preference.

#include "PlacedMatch.h"

#include "App/ScreenFrame.h"
#include "Audio/AudioCuePlayer.h"
#include "Contracts/Catalog.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckTuning.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/CameraRig.h"
#include "Presentation/BoardPresenter.h"
#include "Support/AllocationScope.h"
#include "UI/DeckView.h"
#include "UI/HudView.h"
#include "UI/RailView.h"
#include "UI/ToastView.h"
#include "View/MapViewport.h"
#include "View/ViewLadder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Interaction::DeckKey;
using Interaction::InteractionFeedback;
using Interaction::RailButtonId;

// The tutorial battle on a placed table, played by a player who follows the card.
class TutorialPlayer
{
public:
    TutorialPlayer() = default;

    bool Start()
    {
        if (!match.Start(true))
        {
            return false;
        }
        Frame();
        return Script() != nullptr;
    }

    App::GameBootstrap& Game() { return match.Game(); }
    const TutorialScriptV3* Script() { return Game().TutorialV3(); }
    TutorialStepV3 Step() { return Script() != nullptr ? Script()->Step() : TutorialStepV3::Complete; }
    void Frame() { match.Host().Frame(); }
    void RunFor(double seconds) { match.Host().RunFor(seconds); }

    // Frames until the step is no longer `step`, at most `seconds`; true when it moved on.
    bool PlayUntilPast(TutorialStepV3 step, double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 72.0) && Step() == step &&
                        Game().Session().Stage() == SessionStage::Tutorial;
             ++i)
        {
            Frame();
        }
        return Step() != step;
    }

    // The head turned toward a world point, or away from it (straight up at the ceiling).
    void Look(bool atScreen)
    {
        const Platform::Vector3 eye{0.0f, 1.25f, 0.0f};
        Platform::Vector3 forward{0.0f, 1.0f, 0.001f};
        if (atScreen)
        {
            const Interaction::BoardLayout& layout = *Game().Surface()->Layout();
            const Platform::Vector3 centre =
                Game().BoardRoot()->TransformPoint({static_cast<float>(layout.BoardSizeU() / 2), 0.0f,
                                                    static_cast<float>(layout.BoardSizeV() / 2)});
            forward = (centre - eye).Normalized();
        }
        match.Host().Host().Rig().SetCenterEyeLocalPose(
            Platform::Pose(eye, Platform::Quaternion::LookRotation(forward)));
    }

    // A view key as a committed touch on it answers, with its feedback handled.
    void Press(View::ViewTarget view)
    {
        std::vector<InteractionFeedback> feedback;
        Game().Interpreter()->RequestViewKey(view, match.Host().Host().Now(), &feedback);
        Handle(feedback);
    }
    void SelectArmy()
    {
        std::vector<InteractionFeedback> feedback;
        Game().Interpreter()->SelectArmy(&feedback);
        Handle(feedback);
    }
    void Produce(EntityType unit, int32_t producer)
    {
        std::vector<InteractionFeedback> feedback;
        Game().Interpreter()->Produce(unit, producer, &feedback);
        Handle(feedback);
    }
    void Handle(const std::vector<InteractionFeedback>& feedback)
    {
        for (const InteractionFeedback& f : feedback)
        {
            Game().HandleFeedback(f, match.Host().Host().Now());
        }
    }

    // Player orders straight into the battle, as the interpreter sends them.
    RejectReason Order(std::shared_ptr<const GameCommand> command)
    {
        return match.Submit(std::move(command));
    }
    std::string Id() { return match.NextId(); }
    int32_t Sequence() { return match.Sequence(); }
    int32_t Tick() { return Game().Sim()->Tick(); }

    std::vector<int32_t> Own(bool units, EntityType type = EntityType::Core)
    {
        std::vector<int32_t> ids;
        const ISimulationView& sim = *Game().Sim();
        for (int32_t i = 0; i < sim.EntityCount(); ++i)
        {
            const EntityView e = sim.GetEntityByIndex(i);
            if (e.Side == Side::Player && (units ? Catalog::IsUnit(e.Type) : e.Type == type))
            {
                ids.push_back(e.Id);
            }
        }
        return ids;
    }
    int32_t OpponentStructure()
    {
        const ISimulationView& sim = *Game().Sim();
        for (int32_t i = 0; i < sim.EntityCount(); ++i)
        {
            const EntityView e = sim.GetEntityByIndex(i);
            if (e.Side == Side::Opponent && !Catalog::IsUnit(e.Type))
            {
                return e.Id;
            }
        }
        return 0;
    }

    // The beacon shows exactly while its point lies in the visible part of the map; the player
    // then pans the point into view and it shows.
    void ExpectBeaconFollowsTheView(LogicalPoint point)
    {
        View::MapViewport& viewport = *Game().Viewport();
        const bool inView = std::fabs(point.XMeters() - viewport.CentreX()) <= viewport.VisibleWidth() / 2 &&
                            std::fabs(point.ZMeters() - viewport.CentreZ()) <= viewport.VisibleDepth() / 2;
        EXPECT_EQ(inView, BeaconShown()) << ToString(Step());
        viewport.SetCentreX(point.XMeters());
        viewport.SetCentreZ(point.ZMeters());
        Frame();
        Frame();
        EXPECT_TRUE(BeaconShown()) << ToString(Step());
    }

    std::optional<std::string> Card() { return match.Card(); }
    bool BeaconShown() { return Game().BeaconV3() != nullptr && Game().BeaconV3()->Visible(); }
    bool RailHighlighted(RailButtonId id)
    {
        const UI::RailView::Key* key = Game().Ui().Rail()->FindShown(static_cast<int32_t>(id));
        return key != nullptr && key->Highlighted;
    }
    DeckKey DeckHighlight()
    {
        return Game().DeckFull() != nullptr ? Game().DeckFull()->Highlighted() : DeckKey::None;
    }
    // Of the player's entities, the ones the presenter outlines as candidates.
    std::vector<int32_t> Candidates()
    {
        std::vector<int32_t> ids;
        const ISimulationView& sim = *Game().Sim();
        for (int32_t i = 0; i < sim.EntityCount(); ++i)
        {
            const EntityView e = sim.GetEntityByIndex(i);
            if (e.Side == Side::Player && Game().Presenter()->Candidate(e.Id))
            {
                ids.push_back(e.Id);
            }
        }
        return ids;
    }

    PlacedMatch match;
};

bool Logged(const Platform::Log::Capture& log, std::string_view line)
{
    const std::vector<std::string> texts = log.Texts(Platform::LogLevel::Info);
    return std::find(texts.begin(), texts.end(), line) != texts.end();
}

// "prompt\n(k of n)".
std::string CardOf(const TutorialScriptV3& script)
{
    return std::string(script.Prompt()) + "\n(" + std::to_string(script.StepsDone() + 1) + " of " +
           std::to_string(script.TrackStepCount()) + ")";
}

TEST(TutorialV3Game, APlayerFollowingTheCardCompletesTheTourAndTheDoneFlagIsStored)
{
    Platform::Log::Capture log;
    TutorialPlayer player;
    ASSERT_TRUE(player.Start());
    // Outside debug builds the finished tour is remembered.
    Platform::Application::SetDebugBuild(false);
    App::GameBootstrap& game = player.Game();
    const TutorialScriptV3& script = *player.Script();
    ASSERT_EQ("tutorial-delta", game.Sim()->Scenario()->Id);
    EXPECT_EQ(12, script.TrackStepCount());
    EXPECT_TRUE(script.Deck());
    EXPECT_TRUE(
        Logged(log, "[Tutorial] v3 script on tutorial-delta (v3): 12 steps, deck; step LookAtScreen"));
    ASSERT_NE(nullptr, game.BeaconV3());
    EXPECT_EQ("TutorialBeaconV3", game.BeaconV3()->Root()->Name());

    // Every step passed is confirmed with the interface's confirm cue.
    int32_t confirms = 0;
    ASSERT_NE(nullptr, game.CuePlayer());
    game.CuePlayer()->cueRequested = [&](std::string_view cue, Audio::CueHandle)
    { confirms += cue == "ui_confirm" ? 1 : 0; };

    std::vector<std::string> cards;
    const auto noteCard = [&]
    {
        const std::optional<std::string> card = player.Card();
        ASSERT_TRUE(card.has_value()) << ToString(player.Step());
        EXPECT_EQ(CardOf(script), *card);
        cards.push_back(*card);
    };

    // 1. Looking away never counts; 1.5 s looking at the screen does. The frame glows meanwhile.
    player.Look(false);
    player.RunFor(3.0);
    EXPECT_EQ(TutorialStepV3::LookAtScreen, player.Step());
    EXPECT_FALSE(game.GazeOnScreen());
    noteCard();
    EXPECT_EQ("Practice - follow the card", game.Ui().Hud()->ObjectiveText()->Text());
    float brightest = 0.0f;
    for (int i = 0; i < 72; ++i)
    {
        player.Frame();
        brightest = std::max(brightest, game.ScreenFrame()->Highlight01());
    }
    EXPECT_GT(brightest, 0.9f);
    player.Look(true);
    ASSERT_TRUE(player.PlayUntilPast(TutorialStepV3::LookAtScreen, 3.0));
    EXPECT_TRUE(Logged(log, "[Tutorial] v3 step PanWithPalm (1/12)"));
    player.Frame();
    EXPECT_EQ(0.0f, game.ScreenFrame()->Highlight01());

    // 2. The beacon marks the island; the viewport slides to it.
    ASSERT_EQ(TutorialStepV3::PanWithPalm, player.Step());
    player.Frame();
    noteCard();
    // The island lies outside the visible part of the map, so its beacon waits for the pan.
    const LogicalPoint target = script.Points().PanTarget;
    const View::MapViewport& viewport = *game.Viewport();
    const bool inView = std::fabs(target.XMeters() - viewport.CentreX()) <= viewport.VisibleWidth() / 2 &&
                        std::fabs(target.ZMeters() - viewport.CentreZ()) <= viewport.VisibleDepth() / 2;
    EXPECT_EQ(inView, player.BeaconShown());
    game.Viewport()->SetCentreX(target.XMeters());
    game.Viewport()->SetCentreZ(target.ZMeters());
    ASSERT_TRUE(player.PlayUntilPast(TutorialStepV3::PanWithPalm, 1.0));

    // 3-5. The view keys glow on the deck and the rail, one after the other.
    const struct
    {
        TutorialStepV3 Step;
        View::ViewTarget View;
        DeckKey Deck;
        RailButtonId Rail;
    } views[] = {{TutorialStepV3::TapHolo, View::ViewTarget::Holo, DeckKey::ViewHolo, RailButtonId::ViewHolo},
                 {TutorialStepV3::Dive, View::ViewTarget::Dive, DeckKey::ViewDive, RailButtonId::ViewDive},
                 {TutorialStepV3::BackToScreen, View::ViewTarget::Screen, DeckKey::ViewScreen,
                  RailButtonId::ViewScreen}};
    for (const auto& v : views)
    {
        ASSERT_EQ(v.Step, player.Step());
        player.Frame();
        noteCard();
        EXPECT_FALSE(player.BeaconShown()) << ToString(v.Step);
        EXPECT_EQ(v.Deck, player.DeckHighlight()) << ToString(v.Step);
        EXPECT_EQ(v.Deck, game.TutorialDeckSlot());
        // With the deck the rail gives up its view keys; where it shows one, it glows.
        if (game.Ui().Rail()->FindShown(static_cast<int32_t>(v.Rail)) != nullptr)
        {
            EXPECT_TRUE(player.RailHighlighted(v.Rail)) << ToString(v.Step);
        }
        if (v.Step == TutorialStepV3::BackToScreen)
        {
            // In DIVE the wall is out of sight: the step's prompt came on the deck toast.
            ASSERT_TRUE(game.Ui().ToastsOnDeck());
            const UI::ToastView* toast = game.Ui().DeckToast();
            ASSERT_TRUE(toast != nullptr && toast->IsVisible());
            EXPECT_EQ(script.Prompt(), toast->Text()->Text());
        }
        // The ladder takes a new view key only a second after the last switch.
        player.RunFor(1.0);
        player.Press(v.View);
        ASSERT_TRUE(player.PlayUntilPast(v.Step, 6.0)) << ToString(v.Step);
    }

    // 6. Every unit of the player is outlined until one is selected.
    ASSERT_EQ(TutorialStepV3::SelectUnit, player.Step());
    player.Frame();
    noteCard();
    const std::vector<int32_t> units = player.Own(true);
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(units, player.Candidates());
    {
        // A steady frame of the tour (outlines, card, keys) allocates nothing.
        player.Frame();
        Testing::AllocationScope scope;
        player.match.Host().Frame(0.0f);
        player.match.Host().Frame(0.0f);
        EXPECT_EQ(0, scope.Close());
    }
    player.SelectArmy();
    ASSERT_TRUE(player.PlayUntilPast(TutorialStepV3::SelectUnit, 1.0));

    // 7. The beacon marks where to go; a move order counts.
    ASSERT_EQ(TutorialStepV3::MoveUnit, player.Step());
    player.Frame();
    noteCard();
    player.ExpectBeaconFollowsTheView(script.Points().MoveBeacon);
    ASSERT_EQ(RejectReason::None,
              player.Order(GameCommand::Move(player.Id(), Issuer::Player, player.Sequence(), player.Tick(),
                                             std::span<const int32_t>(units.data(), 1),
                                             script.Points().MoveBeacon)));
    ASSERT_TRUE(player.PlayUntilPast(TutorialStepV3::MoveUnit, 2.0));

    // 8. The Wrights are outlined and the Extractor's cameo (or the BASE tab) glows; the step
    //    ends when the Extractor stands.
    ASSERT_EQ(TutorialStepV3::BuildWithWright, player.Step());
    player.Frame();
    noteCard();
    const std::vector<int32_t> wrights = player.Own(false, EntityType::Wright);
    ASSERT_FALSE(wrights.empty());
    EXPECT_EQ(wrights, player.Candidates());
    player.ExpectBeaconFollowsTheView(script.Points().BuildPoint);
    const DeckKey buildKey = player.DeckHighlight();
    EXPECT_TRUE(buildKey == DeckKey::TabBase || Interaction::DeckLayout::IsCameo(buildKey))
        << ToString(buildKey);
    ASSERT_EQ(RejectReason::None, player.Order(GameCommand::Build(
                                      player.Id(), Issuer::Player, player.Sequence(), player.Tick(),
                                      EntityType::Extractor, script.Points().BuildDeposit, wrights[0])));
    ASSERT_TRUE(player.PlayUntilPast(TutorialStepV3::BuildWithWright, 90.0));

    // 9. Two Bulwarks queued through the deck's produce.
    ASSERT_EQ(TutorialStepV3::Produce, player.Step());
    player.Frame();
    noteCard();
    const std::vector<int32_t> foundries = player.Own(false, EntityType::Foundry);
    ASSERT_FALSE(foundries.empty());
    EXPECT_EQ(foundries, player.Candidates());
    // Another type queued at the Foundry does not count.
    player.Produce(EntityType::Skimmer, foundries[0]);
    player.Produce(EntityType::Bulwark, foundries[0]);
    player.RunFor(0.3);
    EXPECT_EQ(TutorialStepV3::Produce, player.Step());
    player.Produce(EntityType::Bulwark, foundries[0]);
    ASSERT_TRUE(player.PlayUntilPast(TutorialStepV3::Produce, 2.0));

    // 10. The rally point.
    ASSERT_EQ(TutorialStepV3::Rally, player.Step());
    player.Frame();
    noteCard();
    player.ExpectBeaconFollowsTheView(script.Points().RallyPoint);
    ASSERT_EQ(RejectReason::None,
              player.Order(GameCommand::SetRally(player.Id(), Issuer::Player, player.Sequence(),
                                                 player.Tick(), foundries[0], script.Points().RallyPoint)));
    ASSERT_TRUE(player.PlayUntilPast(TutorialStepV3::Rally, 2.0));

    // 11. ALL glows on the deck.
    ASSERT_EQ(TutorialStepV3::SelectArmy, player.Step());
    player.Frame();
    noteCard();
    EXPECT_EQ(DeckKey::All, player.DeckHighlight());
    player.SelectArmy();
    ASSERT_TRUE(player.PlayUntilPast(TutorialStepV3::SelectArmy, 1.0));

    // 12. An attack on the outpost ends the tour.
    ASSERT_EQ(TutorialStepV3::AttackOutpost, player.Step());
    player.Frame();
    noteCard();
    player.ExpectBeaconFollowsTheView(script.Points().OutpostPoint);
    const int32_t outpost = player.OpponentStructure();
    ASSERT_NE(0, outpost);
    const std::vector<int32_t> army = player.Own(true);
    ASSERT_EQ(RejectReason::None,
              player.Order(GameCommand::Attack(player.Id(), Issuer::Player, player.Sequence(), player.Tick(),
                                               army, outpost)));
    ASSERT_TRUE(player.PlayUntilPast(TutorialStepV3::AttackOutpost, 2.0));
    player.Frame();

    EXPECT_TRUE(script.IsComplete());
    EXPECT_EQ(SessionStage::TutorialComplete, game.Session().Stage());
    EXPECT_TRUE(Logged(log, "[Tutorial] v3 complete: 12 steps, 0 skipped (mask 0)"));
    EXPECT_GE(confirms, 12);
    EXPECT_EQ(1, game.preferences->GetInt(App::GameBootstrap::TutorialDonePref, 0));
    ASSERT_TRUE(game.TutorialV3DoneBody().has_value());
    EXPECT_EQ(std::string(script.Prompt()) + std::string(App::GameBootstrap::TutorialDoneFooter),
              *game.TutorialV3DoneBody());
    EXPECT_EQ("Tutorial complete!", game.Prompt()->Title());
    EXPECT_TRUE(game.Prompt()->Body().starts_with(*game.TutorialV3DoneBody()));
    EXPECT_FALSE(player.BeaconShown());
    EXPECT_EQ(DeckKey::None, game.TutorialDeckSlot());
    // Every step's card was shown with its own number.
    ASSERT_EQ(12u, cards.size());
    for (size_t k = 0; k < cards.size(); ++k)
    {
        EXPECT_TRUE(cards[k].ends_with("\n(" + std::to_string(k + 1) + " of 12)")) << cards[k];
    }
}

TEST(TutorialV3Game, AStepCanBeSkippedTwentySecondsAfterItBegan)
{
    Platform::Log::Capture log;
    TutorialPlayer player;
    ASSERT_TRUE(player.Start());
    App::GameBootstrap& game = player.Game();
    player.Look(false);
    player.RunFor(19.5);
    EXPECT_FALSE(game.TutorialSkipAvailable());
    EXPECT_FALSE(game.TutorialSkipStep());
    EXPECT_EQ(TutorialStepV3::LookAtScreen, player.Step());
    player.RunFor(0.6);
    EXPECT_TRUE(game.TutorialSkipAvailable());
    EXPECT_TRUE(game.DebugTutorialV3Line().starts_with(
        "[TutorialV3] step=LookAtScreen done=0/12 skipped=0 canSkip=1 skipInMs=0 highlight=Screen"))
        << game.DebugTutorialV3Line();
    ASSERT_TRUE(game.TutorialSkipStep());
    EXPECT_EQ(TutorialStepV3::PanWithPalm, player.Step());
    EXPECT_TRUE(Logged(log, "[Tutorial] v3 step LookAtScreen skipped -> PanWithPalm"));
    EXPECT_EQ(1, player.Script()->StepsSkipped());
    // The next step starts its own 20 s.
    player.Frame();
    EXPECT_FALSE(game.TutorialSkipAvailable());
    player.Frame();
    EXPECT_EQ(CardOf(*player.Script()), player.Card().value_or(""));
    EXPECT_TRUE(player.Card().value_or("").ends_with("\n(2 of 12)"));
}

TEST(TutorialV3Game, NoStepAdvancesUnderThePauseAndTheFirstFrameAfterResumeDoes)
{
    TutorialPlayer player;
    ASSERT_TRUE(player.Start());
    App::GameBootstrap& game = player.Game();
    player.Look(true);
    player.RunFor(0.5);
    ASSERT_TRUE(game.RequestPause());
    player.RunFor(3.0);
    EXPECT_EQ(TutorialStepV3::LookAtScreen, player.Step());
    ASSERT_TRUE(game.RequestResume());
    ASSERT_TRUE(player.PlayUntilPast(TutorialStepV3::LookAtScreen, 2.0));
}

// The counting is the same in any battle; harbour-delta has the opponent's units and its AI.
TEST(TutorialV3Game, OnlyThePlayersAcceptedOrdersOfTheRightKindCount)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    match.Host().RunFor(30.0);
    int32_t aiOrders = 0;
    for (int32_t i = 0; i < match.Battle().ExecutedCommandCount(); ++i)
    {
        const ExecutedCommandRecord& r = match.Battle().GetExecutedCommand(i);
        aiOrders += r.FromAi && r.Accepted ? 1 : 0;
    }
    ASSERT_GT(aiOrders, 0);
    const TutorialObservationV3 before = game.ObserveTutorialV3();
    EXPECT_EQ(0,
              before.MoveOrders + before.StructureAttackOrders + before.BulwarksQueued + before.RallyOrders);

    const auto first = [&](Side side, bool unit, EntityType type = EntityType::Core)
    {
        for (int32_t i = 0; i < game.Sim()->EntityCount(); ++i)
        {
            const EntityView e = game.Sim()->GetEntityByIndex(i);
            if (e.Side == side &&
                (unit ? Catalog::IsUnit(e.Type)
                      : (type == EntityType::Core ? !Catalog::IsUnit(e.Type) : e.Type == type)))
            {
                return e.Id;
            }
        }
        return 0;
    };
    const int32_t own[] = {first(Side::Player, true)};
    const int32_t enemy[] = {first(Side::Opponent, true)};
    const int32_t structure = first(Side::Opponent, false);
    ASSERT_TRUE(own[0] != 0 && enemy[0] != 0 && structure != 0);
    const int32_t tick = game.Sim()->Tick();
    const auto order = [&](std::shared_ptr<const GameCommand> command)
    { EXPECT_EQ(RejectReason::None, match.Submit(std::move(command))); };
    // Counted: an attack on a structure and a move.
    order(GameCommand::Attack(match.NextId(), Issuer::Player, match.Sequence(), tick, own, structure));
    order(GameCommand::Move(match.NextId(), Issuer::Player, match.Sequence(), tick, own,
                            LogicalPoint{6000, 6000}));
    // Not counted: an attack on a unit, the opponent's own accepted order, a refused order (and
    // the AI's orders before).
    order(GameCommand::Attack(match.NextId(), Issuer::Player, match.Sequence(), tick, own, enemy[0]));
    order(GameCommand::Move(match.NextId(), Issuer::Opponent, match.Sequence(), tick, enemy,
                            LogicalPoint{9000, 9000}));
    match.Submit(GameCommand::Move(match.NextId(), Issuer::Player, match.Sequence(), tick, enemy,
                                   LogicalPoint{1000, 1000}));
    match.Host().RunFor(0.5);

    const TutorialObservationV3 after = game.ObserveTutorialV3();
    EXPECT_EQ(1, after.StructureAttackOrders);
    EXPECT_EQ(1, after.MoveOrders);
    // Reading again counts nothing twice.
    EXPECT_EQ(1, game.ObserveTutorialV3().MoveOrders);
}

TEST(TutorialV3Game, TheDeckKeyLeadsThroughTheTabToTheCameo)
{
    TutorialPlayer player;
    ASSERT_TRUE(player.Start());
    App::GameBootstrap& game = player.Game();
    ASSERT_NE(nullptr, game.DeckFullLayout());
    const Interaction::DeckLayout& layout = *game.DeckFullLayout();
    Interaction::DeckModel& model = game.DeckState();

    using App::GameBootstrap;
    EXPECT_EQ(DeckKey::ViewDive, GameBootstrap::TutorialDeckKey(TutorialKeyV3::ViewDive, model, layout));
    EXPECT_EQ(DeckKey::All, GameBootstrap::TutorialDeckKey(TutorialKeyV3::All, model, layout));
    EXPECT_EQ(DeckKey::None, GameBootstrap::TutorialDeckKey(TutorialKeyV3::Group, model, layout));
    EXPECT_EQ(DeckKey::None, GameBootstrap::TutorialDeckKey(TutorialKeyV3::None, model, layout));

    model.SetTab(Interaction::DeckTab::Army);
    EXPECT_EQ(DeckKey::TabBase, GameBootstrap::TutorialDeckKey(TutorialKeyV3::BuildCameo, model, layout));
    model.AutoTab = false;
    player.Frame();
    // On the ARMY tab the Bulwark's own cameo.
    const DeckKey bulwark = GameBootstrap::TutorialDeckKey(TutorialKeyV3::ProduceCameo, model, layout);
    ASSERT_TRUE(Interaction::DeckLayout::IsCameo(bulwark)) << ToString(bulwark);
    EXPECT_EQ(EntityType::Bulwark, model.GetCameo(bulwark).Type);
    model.SetTab(Interaction::DeckTab::Base);
    player.Frame();
    EXPECT_EQ(DeckKey::TabArmy, GameBootstrap::TutorialDeckKey(TutorialKeyV3::ProduceCameo, model, layout));
    const DeckKey extractor = GameBootstrap::TutorialDeckKey(TutorialKeyV3::BuildCameo, model, layout);
    ASSERT_TRUE(Interaction::DeckLayout::IsCameo(extractor)) << ToString(extractor);
    EXPECT_EQ(EntityType::Extractor, model.GetCameo(extractor).Type);

    // On a deck of several pages, a key on another page than the shown one leads to the page key.
    auto tuning = std::make_shared<Interaction::DeckTuning>();
    tuning->Compact = true;
    const Interaction::DeckLayout paged =
        Interaction::DeckLayout::ForScreenWidth(0.5, Interaction::Handedness::Right, tuning, 0.0, 0.0);
    ASSERT_TRUE(paged.IsValid()) << paged.Error().value_or("");
    ASSERT_GT(paged.Pages(), 1);
    ASSERT_TRUE(paged.Has(extractor));
    int32_t home = 0;
    while (home < paged.Pages() && !paged.IsOnPage(extractor, home))
    {
        ++home;
    }
    ASSERT_LT(home, paged.Pages());
    model.Page = home;
    EXPECT_EQ(extractor, GameBootstrap::TutorialDeckKey(TutorialKeyV3::BuildCameo, model, paged));
    model.Page = home == 0 ? 1 : 0;
    EXPECT_EQ(DeckKey::Page, GameBootstrap::TutorialDeckKey(TutorialKeyV3::BuildCameo, model, paged));
}

TEST(TutorialV3Game, OtherScenariosAndTheMatchHaveNoScript)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    EXPECT_EQ(nullptr, match.Game().TutorialV3());
    EXPECT_EQ(nullptr, match.Game().BeaconV3());
    EXPECT_FALSE(match.Game().TutorialSkipAvailable());
    EXPECT_EQ("[TutorialV3] step=none", match.Game().DebugTutorialV3Line());
    EXPECT_FALSE(match.Game().TutorialV3DoneBody().has_value());
}

} // namespace
} // namespace Duskvane::Tests
