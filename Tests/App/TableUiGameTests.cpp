// The table UI in the running game: a harbour-delta match on a placed table, from the placement to
// the results and on to the next battle. The rail draws the pages each stage gives it, with the
// labels the stage asks for; the HUD shows the battle's own numbers; the card teaches the first
// match's hints in order with their gaps and ends with the results summary.

#include "AppTestSupport.h"
#include "PlacedMatch.h"

#include "App/HudModel.h"
#include "App/MatchHints.h"
#include "Audio/AudioCuePlayer.h"
#include "Contracts/GameCommand.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/InputFeatures.h"
#include "Interaction/Command/InteractionFeedback.h"
#include "Interaction/Rail/RailLayout.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Text/TextLabel.h"
#include "Simulation/Battle/Simulation.h"
#include "UI/HudView.h"
#include "UI/RailView.h"
#include "UI/TutorialCardView.h"
#include "View/DiveStyle.h"
#include "View/ViewTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using App::HudModel;
using App::MatchHints;
using Interaction::RailButtonId;
using Interaction::RailPage;
using Platform::Log;
using Platform::LogLevel;

// Writes the time as the HUD should, apart from the HUD's own code: 65 gives "1:05", 150 gives
// "2:30", and a negative count is held at "0:00".
std::string Clock(int32_t seconds)
{
    seconds = std::max(seconds, 0);
    // The seconds are padded by hand, since to_string would turn 65 into "1:5".
    const int32_t s = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

// Walks one session through battle, pause, results and a second battle. After each change a frame
// runs before the keys are read, because the rail catches up with the session in the frame.
TEST(TableUiGame, TheRailDrawsEachStagesPageWithItsLabels)
{
    PlacedMatch match;
    ASSERT_TRUE(match.WithoutDeck().Start());
    App::GameBootstrap& game = match.Game();
    ASSERT_TRUE(game.Ui().IsPlaced());
    EXPECT_TRUE(game.Ui().RailRoot()->ActiveSelf());
    match.Host().Frame();

    // The battle's menu page, drawn key for key from the interpreter's layout.
    EXPECT_EQ(RailPage::Main, game.Interpreter()->Page());
    EXPECT_EQ(match.PageIds(), match.ShownIds());
    EXPECT_EQ("PAUSE", match.LabelOf(RailButtonId::Pause));
    const Interaction::RailLayout& rail = *game.Interpreter()->Rail();
    Interaction::RailButtonLayout pause;
    // The layout gives the key in table coordinates, to be compared with what the game handed to
    // the rail view.
    ASSERT_TRUE(rail.TryGetButton(RailPage::Main, RailButtonId::Pause, pause));
    // The first spec is taken to be the pause key, and the id check that follows confirms it
    // before its position is compared.
    const UI::RailButtonSpec& spec = game.RailSpecs().front();
    EXPECT_EQ(static_cast<int32_t>(RailButtonId::Pause), spec.Id);
    // Specs count from the rail's own corner and the layout from the table's origin, so the rail's
    // minimum has to come off first. Without it the keys would be shifted by the rail's offset on
    // the table.
    EXPECT_NEAR(pause.Center().U - rail.RailRect().MinU, spec.CenterX, 1e-6) << "centred in the rail's frame";
    EXPECT_NEAR(pause.Center().V - rail.RailRect().MinV, spec.CenterZ, 1e-6);
    EXPECT_NEAR(pause.Rect.SizeU(), spec.Width, 1e-6);

    // Paused: the page of the pause menu; resumed: the menu again.
    ASSERT_TRUE(game.RequestPause());
    match.Host().Frame();
    EXPECT_EQ(RailPage::Paused, game.Interpreter()->Page());
    EXPECT_EQ(match.PageIds(), match.ShownIds());
    EXPECT_EQ("RESUME", match.LabelOf(RailButtonId::Resume));
    ASSERT_TRUE(game.RequestResume());
    match.Host().Frame();
    EXPECT_EQ(match.PageIds(), match.ShownIds());
    EXPECT_EQ("PAUSE", match.LabelOf(RailButtonId::Pause));

    // The battle ends: Results relabels the resume key at once, on the same page.
    ASSERT_TRUE(game.Session().Signal(SessionSignal::MatchEnded));
    match.Host().Frame();
    EXPECT_EQ(match.PageIds(), match.ShownIds());
    EXPECT_EQ("AGAIN", match.LabelOf(RailButtonId::Resume));

    // AGAIN does what it says: a second battle, and the rail's menu back.
    const int32_t generation = game.Session().Generation();
    Interaction::InteractionFeedback again;
    again.Kind = Interaction::FeedbackKind::ResumeRequested;
    // The feedback goes straight to the game's handler, so no touch on the key has to be
    // simulated. In Results the same resume request must start a new battle.
    game.HandleFeedback(again, match.Host().Host().Now());
    ASSERT_TRUE(match.Host().RunUntil(SessionStage::Match, 1.0));
    match.Host().Frame();
    EXPECT_GT(game.Session().Generation(), generation);
    // The session moves its generation on by itself. The two numbers agree only once the game has
    // built its objects for the new battle.
    EXPECT_EQ(game.Session().Generation(), game.BuiltGeneration());
    EXPECT_EQ(match.PageIds(), match.ShownIds());
    EXPECT_EQ("PAUSE", match.LabelOf(RailButtonId::Pause));
    EXPECT_TRUE(game.ResultsSummary().empty()) << "the next battle clears the summary";
}

// The key the rail view shows for an id; null when the page lacks it.
const UI::RailView::Key* ShownKey(App::GameBootstrap& game, RailButtonId id)
{
    // The rail view keeps ids as plain integers, hence the cast. The tests look a key up again
    // after each sync instead of holding on to the pointer.
    return game.Ui().Rail()->FindShown(static_cast<int32_t>(id));
}

TEST(TableUiGame, KeysAreRelabelledForTheViewTheDiveStyleAndTheOpenModal)
{
    PlacedMatch match;
    ASSERT_TRUE(match.WithoutDeck().Start());
    App::GameBootstrap& game = match.Game();
    match.Host().Frame();
    // The label is remembered, not spelled out, so that the return to SCREEN can be compared with
    // it. A missing key becomes an empty string here, but the later comparison uses the optional
    // itself and still tells the two apart.
    const std::string raise = match.LabelOf(RailButtonId::ModeToggle).value_or("");
    EXPECT_NE("FLATTEN", raise);
    ASSERT_NE(nullptr, ShownKey(game, RailButtonId::ViewScreen));
    EXPECT_TRUE(ShownKey(game, RailButtonId::ViewScreen)->Highlighted) << "the current view's key is lit";

    // Raised to HOLO the toggle flattens, and the HOLO key is the lit one.
    game.Ladder().SetTarget(View::ViewTarget::Holo);
    match.Host().Frame();
    EXPECT_EQ("FLATTEN", match.LabelOf(RailButtonId::ModeToggle));
    EXPECT_EQ(UI::RailIcon::Flatten, ShownKey(game, RailButtonId::ModeToggle)->Spec.Icon);
    EXPECT_TRUE(ShownKey(game, RailButtonId::ViewHolo)->Highlighted);
    // Two lit view keys would be as wrong as none, so the key left behind is checked as well.
    EXPECT_FALSE(ShownKey(game, RailButtonId::ViewScreen)->Highlighted);
    game.Ladder().SetTarget(View::ViewTarget::Screen);
    match.Host().Frame();
    EXPECT_EQ(raise, match.LabelOf(RailButtonId::ModeToggle));

    // The pause menu: its size keys by their inches, the dive style key by the rig's style, which
    // relabels at once when the style flips.
    ASSERT_TRUE(game.RequestPause());
    match.Host().Frame();
    EXPECT_EQ("SIZE 30", match.LabelOf(RailButtonId::Size30));
    EXPECT_EQ("SIZE 50", match.LabelOf(RailButtonId::Size50));
    // The pointer is read two lines down, so a missing key has to stop the test here.
    ASSERT_NE(nullptr, ShownKey(game, RailButtonId::DiveStyle));
    EXPECT_EQ("SWOOP", match.LabelOf(RailButtonId::DiveStyle));
    EXPECT_EQ(UI::RailIcon::ViewDive, ShownKey(game, RailButtonId::DiveStyle)->Spec.Icon);
    game.DebugDiveStyle(true);
    match.Host().Frame();
    EXPECT_EQ("BLINK", match.LabelOf(RailButtonId::DiveStyle));

    // RESTART asks first: its confirm key says so in the danger style.
    std::vector<Interaction::InteractionFeedback> feedback;
    // Activate runs the key's action without a touch. The feedback list is only needed as
    // somewhere to write; what counts is the modal it opens.
    game.Interpreter()->Activate(RailButtonId::Restart, &feedback);
    match.Host().Frame();
    // The confirm key takes its label, style and icon from the open modal, so the kind of modal is
    // settled before the key is looked at.
    ASSERT_EQ(Interaction::ModalKind::ConfirmRestart, game.Interpreter()->Modal());
    ASSERT_NE(nullptr, ShownKey(game, RailButtonId::Confirm));
    EXPECT_EQ("RESTART", match.LabelOf(RailButtonId::Confirm));
    EXPECT_EQ(UI::RailStyle::Danger, ShownKey(game, RailButtonId::Confirm)->Spec.Style);
    EXPECT_EQ(UI::RailIcon::Restart, ShownKey(game, RailButtonId::Confirm)->Spec.Icon);
}

// Sets the interpreter's fields by hand and calls SyncRail by itself, so that nothing but these
// fields drives the keys between two checks.
TEST(TableUiGame, KeyStatesHoverAndThePressCueFollowTheInterpreter)
{
    PlacedMatch match;
    ASSERT_TRUE(match.WithoutDeck().Start());
    App::GameBootstrap& game = match.Game();
    std::vector<std::string> cues;
    // Records cue names in the order they are asked for. They are copied into strings because a
    // string_view may not outlive the call.
    game.CuePlayer()->cueRequested = [&](std::string_view cue, Audio::CueHandle) { cues.emplace_back(cue); };
    match.Host().Frame();
    Interaction::CommandInterpreter& interpreter = *game.Interpreter();

    // Pressed and hovered keys as the interpreter reports them; a tap cue for any key but the
    // hold key, which has its own charge cue.
    interpreter.PressedButton = RailButtonId::ModeToggle;
    interpreter.HoveredButton = RailButtonId::Clear;
    game.SyncRail();
    EXPECT_TRUE(ShownKey(game, RailButtonId::ModeToggle)->Pressed);
    EXPECT_EQ(static_cast<int32_t>(RailButtonId::Clear), game.Ui().Rail()->HoveredId());
    // The message is only evaluated when the check fails, and then the list has a first element to
    // print.
    EXPECT_TRUE(cues.empty()) << cues.front();
    interpreter.PressedButton = RailButtonId::Pause;
    interpreter.HoveredButton = RailButtonId::None;
    // Going straight from one pressed key to another must release the first as well as press the
    // second.
    game.SyncRail();
    EXPECT_FALSE(ShownKey(game, RailButtonId::ModeToggle)->Pressed);
    EXPECT_TRUE(ShownKey(game, RailButtonId::Pause)->Pressed);
    // The interpreter's None becomes -1 in the rail view, which stands for no hovered key.
    EXPECT_EQ(-1, game.Ui().Rail()->HoveredId());
    // Exactly one cue after two presses: the hold key gave none and Pause gave the tap.
    EXPECT_EQ(std::vector<std::string>{"ui_tap"}, cues);
    // Nothing changed since the last sync. The cue belongs to the change of pressed key, not to
    // the state, or a held key would tap in every frame.
    game.SyncRail();
    EXPECT_EQ(1U, cues.size()) << "held, the key cues once";

    // Enabled keys as the interpreter has them.
    interpreter.PressedButton = RailButtonId::None;
    game.SyncRail();
    for (const UI::RailView::Key* key : game.Ui().Rail()->ActiveKeys())
    {
        const auto id = static_cast<RailButtonId>(key->Spec.Id);
        // The three queue keys are left out, so this test makes no promise that their enabled
        // state agrees with the interpreter's.
        if (id != RailButtonId::Queue0 && id != RailButtonId::Queue1 && id != RailButtonId::Queue2)
        {
            EXPECT_EQ(interpreter.IsButtonEnabled(id), key->Enabled) << Interaction::ToString(id);
        }
    }

    // A deck the placement put inside the screen, wanted in full, takes the menu off the rail.
    const bool deckFeature = Interaction::InputFeatures::Deck();
    Interaction::InputFeatures::SetDeck(true);
    Interaction::CalibrationResult inside;
    inside.DeckRect = Interaction::TableRect(0.1, 0.1, 0.5, 0.22);
    game.ConfigureContainedDeck(&inside);
    // Containing the deck is not enough by itself: the menu leaves the rail when the deck is also
    // wanted in full.
    game.DeckShowFull(true);
    ASSERT_TRUE(game.HasContainedDeck());
    // A key is hovered on purpose, so that the -1 below can only come from the rail being taken
    // away and not from an idle hand.
    interpreter.HoveredButton = RailButtonId::Clear;
    game.SyncRail();
    EXPECT_FALSE(game.Ui().Rail()->Node().ActiveSelf());
    EXPECT_EQ(-1, game.Ui().Rail()->HoveredId());
    // A null result drops the contained deck again. The sync that follows has to bring the rail
    // back with the same page, since the interpreter's page did not change meanwhile.
    game.ConfigureContainedDeck(nullptr);
    Interaction::InputFeatures::SetDeck(deckFeature);
    game.SyncRail();
    EXPECT_TRUE(game.Ui().Rail()->Node().ActiveSelf());
    EXPECT_EQ(match.PageIds(), match.ShownIds());
}

TEST(TableUiGame, TheRailIsRedrawnOnlyWhenWhatItShowsChanged)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    match.Host().Frame();
    // Counts redraws through the line the rail logs for each one. The wording of that line is
    // therefore part of what this test relies on.
    const auto redraws = [](const Log::Capture& log)
    {
        std::vector<std::string> pages;
        for (const std::string& line : log.Texts(LogLevel::Info))
        {
            if (line.starts_with("[Rail] page="))
            {
                // The prefix "[Rail] " is seven characters long, so the search starts at "page="
                // and stops at the space after the page name. The rest of the line, which may
                // differ from draw to draw, is dropped.
                pages.push_back(line.substr(0, line.find(' ', 7)));
            }
        }
        return pages;
    };
    // The capture starts after the first frame, so the first drawing of the page is not counted.
    Log::Capture log;
    match.Host().RunFor(0.5);
    EXPECT_EQ(std::vector<std::string>{}, redraws(log)) << "steady frames draw nothing again";
    ASSERT_TRUE(game.RequestPause());
    // Half a second covers many frames, yet the change of page may be drawn only once.
    match.Host().RunFor(0.5);
    EXPECT_EQ(std::vector<std::string>{"[Rail] page=Paused"}, redraws(log));
    // The page is the same as before, so the second equal entry can only come from the forced
    // rebuild.
    game.ForceRailRebuild();
    match.Host().Frame();
    EXPECT_EQ((std::vector<std::string>{"[Rail] page=Paused", "[Rail] page=Paused"}), redraws(log));
}

TEST(TableUiGame, ANewTableLaysTheRailOutAgain)
{
    PlacedMatch match;
    ASSERT_TRUE(match.WithoutDeck().Start());
    App::GameBootstrap& game = match.Game();
    match.Host().Frame();
    // The last key is the one to watch, as it stands farthest along the list and a wider rail has
    // to move it.
    const float before = game.RailSpecs().back().CenterX;
    // A second calibration arrives in the middle of the match. The rail has to be laid out for the
    // new table without a new battle.
    game.ApplyCalibration(SolvedTable(1.25, 0.75));
    match.Host().Frame();
    EXPECT_EQ(match.PageIds(), match.ShownIds());
    EXPECT_NE(before, game.RailSpecs().back().CenterX) << "the keys moved with the wider rail";
    const Interaction::RailLayout& rail = *game.Interpreter()->Rail();
    // The specs follow the order of the page's buttons, so the last spec belongs to the button at
    // count - 1. This relies on the first entry of AllPages being the page on show.
    const Interaction::RailButtonLayout last =
        rail.GetButton(rail.AllPages[0], rail.GetButtonCount(rail.AllPages[0]) - 1);
    EXPECT_NEAR(last.Center().U - rail.RailRect().MinU, game.RailSpecs().back().CenterX, 1e-6);
}

// Follows the card through practice, pause and the end of practice, where the resume key changes
// its meaning.
TEST(TableUiGame, TheSmallerProductsTutorialPutsItsPromptOnTheCard)
{
    PlacedMatch match(0, App::ProductKind::R2);
    ASSERT_TRUE(match.Start(true));
    App::GameBootstrap& game = match.Game();
    // Start(true) is expected to begin with the tutorial. Everything below reads the tutorial
    // object, so its absence ends the test.
    ASSERT_NE(nullptr, game.Tutorial());
    match.Host().Frame();
    // The prompt comes from the tutorial itself, so a change of wording does not break the test as
    // long as the card shows the same text.
    EXPECT_EQ(std::string(game.Tutorial()->PromptFor(false)), match.Card());
    EXPECT_EQ("Capture the relay", game.Ui().Hud()->ObjectiveText()->Text())
        << "the tutorial asks for the relay";

    // Paused, the card gives way to the pause; resumed, the prompt is back.
    ASSERT_TRUE(game.RequestPause());
    match.Host().Frame();
    // No value means that the card shows nothing at all, which is different from an empty text.
    EXPECT_EQ(std::nullopt, match.Card());
    ASSERT_TRUE(game.RequestResume());
    match.Host().Frame();
    EXPECT_EQ(std::string(game.Tutorial()->PromptFor(false)), match.Card());

    // The practice done, the resume key starts the match: it says PLAY.
    ASSERT_TRUE(game.Session().Signal(SessionSignal::TutorialObjectiveComplete));
    match.Host().Frame();
    // The resume key reads RESUME in a pause, AGAIN in the results and PLAY here, so the stage has
    // to be certain before its label is judged.
    ASSERT_EQ(SessionStage::TutorialComplete, game.Session().Stage());
    EXPECT_EQ("PLAY", match.LabelOf(RailButtonId::Resume));
    EXPECT_EQ("Practice complete - touch PLAY", game.Ui().Hud()->ObjectiveText()->Text());
}

TEST(TableUiGame, TheCardPulsesForFourSecondsAfterItsTextChanges)
{
    // The pulse is 0.5 + 0.5 * sin(2 * pi * 0.8 * age), one beat in 1.25 s. It starts at 0.5,
    // peaks after a quarter beat (0.3125 s) and touches 0 after three quarters (0.9375 s). At 3.99
    // s it is still about 0.97, so the 0 at 4.0 is the cut-off and not the wave. A change that
    // lies in the future gives 0 too.
    const struct
    {
        double Age;
        float Pulse;
    } cases[] = {{0.0, 0.5f},    {0.3125, 1.0f},
                 {0.9375, 0.0f}, {3.99, 0.5f + 0.5f * std::sin(2.0f * 3.14159265f * 0.8f * 3.99f)},
                 {4.0, 0.0f},    {10.0, 0.0f},
                 {-1.0, 0.0f}};
    for (const auto& c : cases)
    {
        // The first argument is the current time and the second the time of the change. Starting
        // at 100 shows that only their difference counts.
        EXPECT_NEAR(c.Pulse, App::GameBootstrap::CardPulse(100.0 + c.Age, 100.0), 1e-4) << c.Age;
    }
}

// Plays a match by obeying the card and gathers what the screen shows on the way. Most checks wait
// until after the loop, so that a single wrong frame does not cut the record short.
TEST(TableUiGame, AWholeMatchFeedsTheHudTheHintsAndTheResults)
{
    // Two and a half minutes, stepped a tick per frame.
    constexpr float Step = 0.05f;
    PlacedMatch match(20 * 150);
    ASSERT_TRUE(match.WithoutDeck().Start());
    App::GameBootstrap& game = match.Game();
    Log::Capture log;

    // One stretch of time during which the card kept the same text.
    struct Shown
    {
        std::string Text;
        double From;
        // The last frame in which the text was seen, not the first without it.
        double To;
    };
    std::vector<Shown> hints;
    int32_t hudChecks = 0;
    // Keeps the first disagreement only. Later ones would mostly repeat it, and the first shows
    // when it began.
    std::string hudMismatch;
    std::optional<std::string> firstAlloy;
    bool alloyChanged = false;
    bool extractorOrdered = false;
    bool foundryOrdered = false;
    bool produced = false;
    std::vector<std::string> queueLabels;
    float queueProgress = 0.0f;

    // The time limit lies far beyond the 150 s of the match. It only ends a run that never reaches
    // its results, and the stage check after the loop then fails.
    while (game.Session().Stage() == SessionStage::Match && match.Host().Host().Now() < 400.0)
    {
        // The frame comes first, so the HUD and the battle are read in the same state. Reading the
        // battle before it would compare the HUD with numbers one tick old.
        match.Host().Frame(Step);
        const double now = match.Host().Host().Now();
        const Simulation& battle = match.Battle();

        // The HUD against the battle's own numbers, every frame.
        const HudModel model = HudModel::From(&battle);
        const UI::HudView& hud = *game.Ui().Hud();
        const std::string alloy = hud.AlloyValueText()->Text();
        const std::string units = hud.UnitsValueText()->Text();
        const std::string time = hud.TimeValueText()->Text();
        const std::string rate = hud.AlloyRateText()->Text();
        ++hudChecks;
        // The whole texts are compared, with the slash, the plus sign and the unit, so a change of
        // format counts as a mismatch as well as a wrong number.
        if (hudMismatch.empty() &&
            (alloy != std::to_string(model.Alloy) ||
             units != std::to_string(model.UnitsUsed) + "/" + std::to_string(model.UnitCap) ||
             time != Clock(model.SecondsLeft) || rate != "+" + std::to_string(model.AlloyPerMinute) + "/min"))
        {
            hudMismatch = "at " + std::to_string(now) + ": " + alloy + " " + rate + " " + units + " " + time;
        }
        // Holds on to the first reading: from the second frame on, value_or returns the stored
        // text.
        firstAlloy = firstAlloy.value_or(alloy);
        alloyChanged = alloyChanged || alloy != *firstAlloy;

        // The hints as the card shows them.
        const std::optional<std::string> card = match.Card();
        if (card.has_value())
        {
            // A new entry starts only when the text differs from the last one. The same text
            // coming back after an empty card would extend the old entry and not open another.
            if (hints.empty() || hints.back().Text != *card)
            {
                hints.push_back({*card, now, now});
            }
            hints.back().To = now;
        }

        // A player who does what the card says.
        const auto hint = [&](MatchHints::Hint h) { return card == MatchHints::Text(h); };
        // Looks for the builder again in every frame, because entities come and go. The loop stops
        // at the first one, and 0 stands for none found.
        int32_t wright = 0;
        for (int32_t i = 0; i < battle.EntityCount() && wright == 0; ++i)
        {
            const EntityView e = battle.GetEntityByIndex(i);
            wright = e.Side == Side::Player && e.Type == EntityType::Wright ? e.Id : 0;
        }
        // The flag lets the order go out once, although the hint stays on the card for many
        // frames.
        if (hint(MatchHints::Hint::Extractor) && !extractorOrdered)
        {
            for (const GridCell& deposit : *battle.Scenario()->Deposits)
            {
                // The check only asks and places nothing. Submit can still refuse, and then the
                // flag stays false and the next deposit is tried.
                if (!extractorOrdered &&
                    battle.CheckPlacement(Side::Player, EntityType::Extractor, deposit) == RejectReason::None)
                {
                    extractorOrdered = match.Submit(GameCommand::Build(
                                           match.NextId(), Issuer::Player, match.Sequence(), battle.Tick(),
                                           EntityType::Extractor, deposit, wright)) == RejectReason::None;
                }
            }
            // The order has to succeed in the very frame in which the hint appears: a hint the
            // player cannot follow yet would be a failure.
            ASSERT_TRUE(extractorOrdered) << "no deposit took an Extractor";
        }
        if (hint(MatchHints::Hint::Foundry) && !foundryOrdered)
        {
            const ScenarioDef& s = *battle.Scenario();
            // The Core and the Foundry are both measured by the centre of a footprint three cells
            // wide, so the distances between them are comparable.
            const LogicalPoint core = s.FootprintCenter(s.Player->CoreCell, 3);
            std::optional<GridCell> site;
            int64_t best = 0;
            // The + 3 keeps the whole footprint on the grid. On a grid 10 cells deep the last row
            // tried is 7, covering 7 to 9.
            for (int32_t z = 0; z + 3 <= s.GridDepth; ++z)
            {
                for (int32_t x = 0; x + 3 <= s.GridWidth; ++x)
                {
                    const GridCell cell{x, z};
                    if (battle.CheckPlacement(Side::Player, EntityType::Foundry, cell) != RejectReason::None)
                    {
                        continue;
                    }
                    const LogicalPoint c = s.FootprintCenter(cell, 3);
                    const int64_t dx = c.X - core.X;
                    const int64_t dz = c.Z - core.Z;
                    // Squared distances are enough to find the nearest site. The first valid cell
                    // is taken whatever its distance, as best still holds 0 then, and the strict
                    // comparison keeps the earlier cell on a tie.
                    if (!site || dx * dx + dz * dz < best)
                    {
                        site = cell;
                        best = dx * dx + dz * dz;
                    }
                }
            }
            ASSERT_TRUE(site.has_value()) << "no Foundry site";
            const RejectReason reason =
                match.Submit(GameCommand::Build(match.NextId(), Issuer::Player, match.Sequence(),
                                                battle.Tick(), EntityType::Foundry, *site, wright));
            foundryOrdered = reason == RejectReason::None;
            // Placement was already checked, so a refusal here has another cause, and the message
            // names it.
            ASSERT_TRUE(foundryOrdered) << ToString(reason);
        }
        if (hint(MatchHints::Hint::Produce) && !produced)
        {
            for (int32_t i = 0; i < battle.EntityCount() && !produced; ++i)
            {
                const EntityView e = battle.GetEntityByIndex(i);
                // A Foundry still being built cannot take the order, so the hint is expected no
                // earlier than the first finished one. The assert below holds it to that.
                if (e.Side == Side::Player && e.Type == EntityType::Foundry && !e.UnderConstruction)
                {
                    produced = match.Submit(GameCommand::Produce(match.NextId(), Issuer::Player,
                                                                 match.Sequence(), battle.Tick(), e.Id,
                                                                 EntityType::Bulwark)) == RejectReason::None;
                }
            }
            ASSERT_TRUE(produced);
            // The production page shows the queue.
            std::vector<Interaction::InteractionFeedback> feedback;
            // The queue keys are on the production page, so without this change of page neither
            // the label nor the progress could be read below.
            game.Interpreter()->Activate(RailButtonId::ProduceMenu, &feedback);
        }
        if (produced)
        {
            const std::optional<std::string> label = match.LabelOf(RailButtonId::Queue0);
            // Only changes are kept, which reduces hundreds of frames to the sequence of names
            // compared after the loop.
            if (label.has_value() && (queueLabels.empty() || queueLabels.back() != *label))
            {
                queueLabels.push_back(*label);
            }
            if (const UI::RailView::Key* key = ShownKey(game, RailButtonId::Queue0))
            {
                // The progress falls back when the unit comes out, so the highest value seen is
                // kept instead of the last.
                queueProgress = std::max(queueProgress, key->HoldProgress);
            }
        }
    }

    // The HUD followed the battle all along and its numbers moved.
    EXPECT_GT(hudChecks, 1000);
    EXPECT_EQ("", hudMismatch);
    EXPECT_TRUE(alloyChanged) << "the Alloy never changed";

    // The first queue key named the Bulwark while it was built, filled up, and took its slot
    // name back when the Bulwark came out.
    EXPECT_EQ((std::vector<std::string>{"SLOT 1", "BULWARK", "SLOT 1"}), queueLabels);
    EXPECT_GT(queueProgress, 0.5f);

    // Four hints in order, each after a gap of two seconds at least.
    std::vector<std::string> texts;
    for (const Shown& shown : hints)
    {
        texts.push_back(shown.Text);
    }
    // Rules out that the loop ended at its time limit, in which case the lists below would be
    // incomplete.
    ASSERT_EQ(SessionStage::Results, game.Session().Stage());
    const std::vector<std::string> expected = {std::string(*MatchHints::Text(MatchHints::Hint::Extractor)),
                                               std::string(*MatchHints::Text(MatchHints::Hint::Foundry)),
                                               std::string(*MatchHints::Text(MatchHints::Hint::Produce)),
                                               std::string(*MatchHints::Text(MatchHints::Hint::Relay))};
    ASSERT_GE(texts.size(), expected.size());
    // Only the first four texts are compared, so whatever the card shows after the hints does not
    // disturb the check.
    EXPECT_EQ(expected, std::vector<std::string>(texts.begin(), texts.begin() + 4));
    for (std::size_t i = 1; i < 4; ++i)
    {
        // The times are read once a frame, so a gap may come out short by one step: 1.95 s is
        // still accepted for 2 s.
        EXPECT_GE(hints[i].From - hints[i - 1].To, 2.0 - Step) << "gap before " << hints[i].Text;
    }
    // The slack of 0.2 s is four frames. This player never goes for the relay, so the hint has to
    // end by its own time.
    EXPECT_NEAR(25.0, hints[3].To - hints[3].From, 0.2) << "the relay hint stays 25 s without a capture";
    EXPECT_EQ(MatchHints::Hint::Done, game.Hints().Current);

    // Results: the summary composed once, on the card and in the log.
    match.Host().Frame(Step);
    const MatchResult result = match.Battle().Result();
    const bool won = result == MatchResult::PlayerWonRelay || result == MatchResult::PlayerWonCore;
    // The expected text is composed anew from the same statistics. It must match both the stored
    // summary and the card.
    const std::string summary = game.Stats().Summary(won, result);
    EXPECT_EQ(summary, game.ResultsSummary());
    EXPECT_EQ(summary, match.Card());
    EXPECT_GE(game.Stats().StructuresBuilt, 1) << "the Extractor was counted";
    std::string flat = summary;
    // The log writes the summary on one line, so each line break becomes " / ". The search can go
    // on from the same place because the replacement contains no line break and cannot be found
    // again.
    for (std::size_t at = flat.find('\n'); at != std::string::npos; at = flat.find('\n', at))
    {
        flat.replace(at, 1, " / ");
    }
    // Another second of results gives a summary that is composed in every frame the chance to
    // appear in the log again.
    match.Host().Host().RunFor(1.0, Step);
    const std::vector<std::string> lines = log.Texts(LogLevel::Info);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "[Results] " + flat));
    EXPECT_EQ("Match over - touch AGAIN to play again", game.Ui().Hud()->ObjectiveText()->Text());
}

} // namespace
} // namespace Duskvane::Tests
