// The battle heard and seen over whole matches on a placed table: in the default product every
// alert reaches the ticker, the radar and its cue, and the weightiest of a tick is toasted only
// while toasts go to the deck; each event and shell in flight asks for its cue; in the smaller
// product damage to the base raises the "under attack" toast at most every twelve seconds.

#include "AppTestSupport.h"
#include "PlacedMatch.h"
#include "Support/ChargeOrder.h"

#include "App/AlertRouting.h"
#include "Audio/AudioCuePlayer.h"
#include "Audio/SimEventCuesV3.h"
#include "Platform/Scene/Time.h"
#include "Platform/Text/TextLabel.h"
#include "UI/ToastView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using App::AlertRouting;

// The cues asked for since the last Clear.
class CueLog
{
public:
    explicit CueLog(App::GameBootstrap& game)
    {
        game.CuePlayer()->cueRequested = [this](std::string_view id, Audio::CueHandle)
        { _ids.emplace_back(id); };
    }
    void Clear() { _ids.clear(); }
    int32_t Count(std::string_view id) const
    {
        return static_cast<int32_t>(std::count(_ids.begin(), _ids.end(), id));
    }

private:
    std::vector<std::string> _ids;
};

// Hidden before a frame, a toast that is visible after it was shown during it.
bool ShownThisFrame(const UI::ToastView* toast)
{
    return toast != nullptr && toast->IsVisible();
}
std::string ToastText(const UI::ToastView* toast)
{
    return toast != nullptr && toast->Text() != nullptr ? toast->Text()->Text() : std::string();
}

bool LivePingNear(const Interaction::RadarPlot& plot, Interaction::RadarPingKind kind, const Alert& alert,
                  bool& near)
{
    bool any = false;
    for (int32_t i = 0; i < plot.PingCount(); ++i)
    {
        const Interaction::RadarPing ping = plot.GetPing(i);
        if (ping.Kind != kind)
        {
            continue;
        }
        any = true;
        const double dx = ping.U * plot.MapWidthM() - alert.Position.X / 1000.0;
        const double dz = ping.V * plot.MapDepthM() - alert.Position.Z / 1000.0;
        near = near || std::hypot(dx, dz) <= Interaction::RadarPlot::MergeRadiusM + 0.01;
    }
    return any;
}

// A unit ordered from every finished producer of the player, for alerts of units rolling out
// and of Alloy running low.
void ProduceEverywhere(PlacedMatch& match)
{
    const Simulation& battle = match.Battle();
    for (int32_t i = 0; i < battle.EntityCount(); ++i)
    {
        const EntityView e = battle.GetEntityByIndex(i);
        if (e.Side == Side::Player && !e.UnderConstruction &&
            (e.Type == EntityType::Core || e.Type == EntityType::Foundry || e.Type == EntityType::Muster))
        {
            const EntityType unit = e.Type == EntityType::Core      ? EntityType::Wright
                                    : e.Type == EntityType::Foundry ? EntityType::Skimmer
                                                                    : EntityType::Deckhands;
            match.Submit(GameCommand::Produce(match.NextId(), Issuer::Player, match.Sequence(), battle.Tick(),
                                              e.Id, unit));
        }
    }
}

TEST(BattleFeedbackGame, AWholeMatchsAlertsReachTheTickerRadarCuesAndTheDeckToast)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    ASSERT_NE(nullptr, game.CuePlayer());
    CueLog cues(game);
    UI::ToastView* wall = game.Ui().WallToast();
    UI::ToastView* deck = game.Ui().DeckToast();
    ASSERT_NE(nullptr, wall);
    ASSERT_NE(nullptr, deck);

    int32_t lastSequence = 0;
    int32_t lastTick = -1;
    int32_t routed = 0;
    int32_t pinged = 0;
    int32_t pingedNear = 0;
    int32_t shown = 0;
    int32_t voiced = 0;
    int32_t deckToasts = 0;
    int32_t wallAlertFrames = 0;
    int32_t eventCues = 0;
    int32_t shellCues = 0;
    std::map<AlertKind, int32_t> kinds;
    for (int32_t frame = 0;
         frame < 72 * 400 && game.Sim() != nullptr && game.Sim()->Phase() == MatchPhase::Running; ++frame)
    {
        const Simulation& battle = match.Battle();
        if (battle.Tick() / 100 != lastTick / 100 || lastTick < 0)
        {
            if (const auto order = Testing::ChargeOrder(battle, match.NextId(), match.Sequence()))
            {
                match.Submit(order);
            }
            ProduceEverywhere(match);
        }
        lastTick = battle.Tick();
        // Half a minute on the wall, half a minute in DIVE, where the toasts go to the deck.
        const bool onDeck = (frame / (72 * 30)) % 2 == 1;
        if (onDeck != game.Ui().ToastsOnDeck())
        {
            game.DebugDiveAmount(onDeck ? 0.6f : -1.0f, false);
        }
        wall->Hide();
        deck->Hide();
        cues.Clear();

        match.Host().Frame();
        const int32_t ticksRun = battle.Tick() - lastTick;

        // The alerts of this frame, oldest first.
        std::vector<const Alert*> fresh;
        for (int32_t i = 0; i < game.Alerts().TickerCount(); ++i)
        {
            const Alert& alert = game.Alerts().PeekTicker(i);
            if (alert.Sequence > lastSequence)
            {
                fresh.push_back(&alert);
            }
        }
        for (const Alert* alert : fresh)
        {
            SCOPED_TRACE(alert->ToString());
            ++routed;
            ++kinds[alert->Kind];
            Interaction::RadarPingKind kind{};
            if (AlertRouting::TryRadarKind(AlertRouting::PingFor(*alert), kind))
            {
                ++pinged;
                // The radar takes one ping of a kind at a time, so an alert right after the
                // battle's own ping of that kind is shown by that ping.
                bool near = false;
                shown += LivePingNear(game.DeckRadarPlot(), kind, *alert, near) ? 1 : 0;
                pingedNear += near ? 1 : 0;
            }
            const std::string_view cue = AlertRouting::CueFor(*alert, Side::Player);
            if (!cue.empty())
            {
                ++voiced;
                EXPECT_GE(cues.Count(cue), 1) << "its cue is asked for";
            }
            if (alert->Kind == AlertKind::PowerReady)
            {
                EXPECT_GE(battle.GetCommandStars(Side::Player), 1) << "a barrage without a star is not ready";
                EXPECT_GE(battle.Tick(), battle.GetPowerReadyTick(Side::Player, PowerKind::Barrage));
            }
            lastSequence = std::max(lastSequence, alert->Sequence);
        }
        if (!fresh.empty())
        {
            EXPECT_EQ(fresh.back()->Text, *game.Ticker().Text(0)) << "the newest alert tops the ticker";
        }

        // The toast: the weightiest alert of a single tick on the deck, none on the wall.
        if (onDeck && ticksRun == 1 && !fresh.empty())
        {
            const Alert* kept = fresh.front();
            for (const Alert* alert : fresh)
            {
                kept = AlertRouting::Outranks(*alert, *kept) ? alert : kept;
            }
            ASSERT_TRUE(ShownThisFrame(deck));
            EXPECT_EQ(kept->Text, ToastText(deck));
            EXPECT_EQ(AlertRouting::IsWarning(*kept), deck->IsWarning());
            EXPECT_FLOAT_EQ(AlertRouting::ToastSeconds(*kept), deck->Duration());
            ++deckToasts;
        }
        if (fresh.empty())
        {
            EXPECT_FALSE(ShownThisFrame(deck)) << "no alert, no deck toast";
        }
        if (!onDeck)
        {
            EXPECT_FALSE(ShownThisFrame(wall))
                << "on the wall alerts show only in the ticker: " << ToastText(wall);
            wallAlertFrames += fresh.empty() ? 0 : 1;
        }

        // Each event of the last tick and each shell about to land asks for its cue.
        if (ticksRun == 1)
        {
            for (int32_t i = 0; i < battle.LastTickEventCount(); ++i)
            {
                const SimEvent event = battle.GetLastTickEvent(i);
                const std::string_view cue = Audio::SimEventCuesV3::Voice(event, &battle);
                const bool own = event.Type == SimEventType::CommandRejected && event.CommandId.has_value() &&
                                 event.CommandId->starts_with("p-");
                if (!cue.empty() && !own)
                {
                    EXPECT_GE(cues.Count(cue), 1) << event.ToString();
                    ++eventCues;
                }
            }
            for (int32_t i = 0; i < battle.ImpactCount(); ++i)
            {
                const std::string_view cue =
                    Audio::SimEventCuesV3::ForIncomingShell(battle.GetImpact(i), battle.Tick() - 1);
                if (!cue.empty())
                {
                    EXPECT_GE(cues.Count(cue), 1);
                    ++shellCues;
                }
            }
        }
        if (HasFatalFailure())
        {
            return;
        }
    }

    EXPECT_GT(routed, 20) << "a match raises alerts";
    EXPECT_GE(kinds.size(), 4u) << "of several kinds";
    EXPECT_GT(pinged, 0);
    // The radar takes one ping of a kind per short interval, so an alert close behind another
    // ping of its kind is shown by that one; nearly all of them have a live ping of their kind.
    EXPECT_GE(shown * 10, pinged * 9) << shown << " of " << pinged << " pinged alerts show on the radar";
    EXPECT_GT(pingedNear, 0) << "pings land where the alerts happened";
    EXPECT_GT(voiced, 0);
    EXPECT_GT(deckToasts, 5);
    EXPECT_GT(wallAlertFrames, 0) << "alerts came while toasts were on the wall, too";
    EXPECT_GT(eventCues, 10);
    EXPECT_GT(shellCues, 0) << "the match's artillery whistles";
    EXPECT_EQ(0, cues.Count("")) << "nothing asks for an empty cue";
}

TEST(BattleFeedbackGame, ThePlayersOwnRefusedOrdersAreNotAnsweredTwice)
{
    PlacedMatch match;
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    CueLog cues(game);
    const Simulation& battle = match.Battle();
    int32_t foe = 0;
    for (int32_t i = 0; i < battle.EntityCount() && foe == 0; ++i)
    {
        const EntityView e = battle.GetEntityByIndex(i);
        foe = e.Side == Side::Opponent && Catalog::IsUnit(e.Type) ? e.Id : 0;
    }
    ASSERT_NE(0, foe);
    // Orders for a unit the player does not own: the interpreter's own ("p-") and another's.
    const std::vector<int32_t> notOurs{foe};
    ASSERT_EQ(RejectReason::None, match.Submit(GameCommand::Attack("p-9001", Issuer::Player, match.Sequence(),
                                                                   battle.Tick(), notOurs, foe)));
    ASSERT_EQ(RejectReason::None,
              match.Submit(GameCommand::Attack("x-9002", Issuer::Player, match.Sequence() + 1, battle.Tick(),
                                               notOurs, foe)));
    cues.Clear();
    std::vector<std::string> refused;
    int32_t lastTick = battle.Tick();
    for (int32_t frame = 0; frame < 72 && refused.size() < 2; ++frame)
    {
        match.Host().Frame();
        if (battle.Tick() == lastTick + 1)
        {
            for (int32_t i = 0; i < battle.LastTickEventCount(); ++i)
            {
                const SimEvent event = battle.GetLastTickEvent(i);
                if (event.Type == SimEventType::CommandRejected && event.CommandId.has_value())
                {
                    refused.push_back(*event.CommandId + " " + ToString(event.Reason));
                }
            }
        }
        lastTick = battle.Tick();
    }
    ASSERT_EQ(2u, refused.size());
    EXPECT_EQ(1, cues.Count("ui_deny"))
        << "only the other order's refusal is heard here: " << refused[0] << ", " << refused[1];
}

// The opponent's units sent at the player's Core.
std::shared_ptr<const GameCommand> RaidOrder(const ISimulationView& sim, std::string id, int32_t sequence)
{
    std::vector<int32_t> units;
    int32_t core = 0;
    for (int32_t i = 0; i < sim.EntityCount(); ++i)
    {
        const EntityView e = sim.GetEntityByIndex(i);
        if (e.Side == Side::Opponent && Catalog::IsUnit(e.Type))
        {
            units.push_back(e.Id);
        }
        if (e.Side == Side::Player && e.Type == EntityType::Core)
        {
            core = e.Id;
        }
    }
    if (units.empty() || core == 0)
    {
        return nullptr;
    }
    return GameCommand::Attack(std::move(id), Issuer::Opponent, sequence, sim.Tick(), units, core);
}

TEST(BattleFeedbackGame, TheSmallerProductsUnderAttackToastComesAtMostEveryTwelveSeconds)
{
    PlacedMatch match(0, App::ProductKind::R2);
    ASSERT_TRUE(match.Start());
    App::GameBootstrap& game = match.Game();
    ASSERT_NE(nullptr, game.CuePlayer());
    CueLog cues(game);
    UI::ToastView* toast = game.Ui().Toast();
    ASSERT_NE(nullptr, toast);

    std::vector<float> shown;
    int32_t dueHits = 0;
    int32_t lastTick = -1;
    for (int32_t frame = 0;
         frame < 72 * 400 && game.Sim() != nullptr && game.Sim()->Phase() == MatchPhase::Running; ++frame)
    {
        const Simulation& battle = match.Battle();
        if (battle.Tick() / 100 != lastTick / 100 || lastTick < 0)
        {
            if (const auto order = RaidOrder(battle, match.NextId(), match.Sequence()))
            {
                match.Submit(order);
            }
        }
        lastTick = battle.Tick();
        toast->Hide();
        cues.Clear();

        match.Host().Frame();
        const float now = Platform::Time::UnscaledTime();
        const bool toasted = ShownThisFrame(toast) && ToastText(toast).ends_with(" is under attack!");
        if (toasted)
        {
            EXPECT_TRUE(toast->IsWarning());
            EXPECT_FLOAT_EQ(2.0f, toast->Duration());
            EXPECT_GE(cues.Count("relay_contested"), 1) << "the toast is heard where the hit was";
            if (!shown.empty())
            {
                EXPECT_GE(now - shown.back(), App::GameBootstrap::UnderAttackAlertSeconds)
                    << ToastText(toast);
            }
            shown.push_back(now);
        }

        // A hit on the base once the twelve seconds are over is never let pass.
        bool hit = false;
        for (int32_t i = 0; i < battle.LastTickEventCount(); ++i)
        {
            const SimEvent event = battle.GetLastTickEvent(i);
            EntityView damaged;
            hit = hit || (event.Type == SimEventType::Damaged &&
                          battle.TryGetEntity(event.EntityId, damaged) && damaged.Side == Side::Player &&
                          !App::GameBootstrap::UnderAttackText(damaged.Type).empty());
        }
        const float previous = shown.empty() || (toasted && shown.size() == 1) ? -100.0f
                               : toasted                                       ? shown[shown.size() - 2]
                                                                               : shown.back();
        if (hit && App::GameBootstrap::UnderAttackDue(now, previous))
        {
            ++dueHits;
            EXPECT_TRUE(toasted) << "a due hit at " << now << " raised no toast";
        }
    }

    EXPECT_GE(shown.size(), 2u) << "the raid hits the base more than once";
    EXPECT_GT(dueHits, 1);
    EXPECT_EQ(0, game.Ticker().Count()) << "the smaller product has no alert ticker";
    EXPECT_FALSE(game.Alerts().Latest().IsValid()) << "nor alerts";
}

} // namespace
} // namespace Duskvane::Tests
