// What the player hears and sees of the battle as it steps: each event's cue where it happened,
// the whistle of shells about to land, the smaller product's "under attack" toast, and in the
// default product the battle alerts pushed into the ticker, pinged on the radar, voiced, and the
// most important one of each tick toasted on the deck.

#include "App/GameBootstrap.h"
#include "App/AlertRouting.h"

#include "Audio/AudioCuePlayer.h"
#include "Audio/CueIds.h"
#include "Audio/SimEventCuesV3.h"
#include "Contracts/Ruleset.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Presentation/BoardPresenter.h"
#include "UI/ToastView.h"

#include <limits>

namespace Duskvane::App
{

namespace
{

// Every positional cue of the battle sounds just above the board.
constexpr float CueLiftM = 0.01f;
constexpr std::string_view PlayerCommandPrefix = "p-";

constexpr std::string_view CoreUnderAttack = "Your Core is under attack!";
constexpr std::string_view FoundryUnderAttack = "Your Foundry is under attack!";
constexpr std::string_view ExtractorUnderAttack = "An Extractor is under attack!";
constexpr float UnderAttackToastSeconds = 2.0f;

const Alert NoAlert{};

} // namespace

bool GameBootstrap::UnderAttackDue(float now, float last) noexcept
{
    return now - last >= UnderAttackAlertSeconds;
}

std::string_view GameBootstrap::UnderAttackText(EntityType type) noexcept
{
    switch (type)
    {
    case EntityType::Core:
        return CoreUnderAttack;
    case EntityType::Foundry:
        return FoundryUnderAttack;
    case EntityType::Extractor:
        return ExtractorUnderAttack;
    default:
        return {};
    }
}

Platform::Vector3 GameBootstrap::SimToWorld(LogicalPoint point, float lift) const noexcept
{
    if (_presenter == nullptr || _worldRoot == nullptr)
    {
        const float none = std::numeric_limits<float>::quiet_NaN();
        return {none, none, none};
    }
    return _worldRoot->TransformPoint(_presenter->SimToLocal(point, lift));
}

void GameBootstrap::EventCue(const SimEvent& event)
{
    // The player's own refused orders were already answered with the deny cue when given.
    if (event.Type == SimEventType::CommandRejected && event.CommandId.has_value() &&
        event.CommandId->starts_with(PlayerCommandPrefix))
    {
        return;
    }
    if (_audio == nullptr)
    {
        return;
    }
    const Platform::Vector3 at = Audio::SimEventCuesV3::IsSpatial(event.Type)
                                     ? SimToWorld(event.Position, CueLiftM)
                                     : Platform::Vector3();
    _audio->PlayEvent(event, _sim.get(), at, 1.0f);
}

void GameBootstrap::UnderAttackCheck(const SimEvent& damaged)
{
    if (_session.Stage() != SessionStage::Match || _sim == nullptr)
    {
        return;
    }
    const float now = Platform::Time::UnscaledTime();
    if (!UnderAttackDue(now, _lastUnderAttackAlert))
    {
        return;
    }
    EntityView entity;
    if (!_sim->TryGetEntity(damaged.EntityId, entity) || entity.Side != Side::Player)
    {
        return;
    }
    const std::string_view text = UnderAttackText(entity.Type);
    if (text.empty())
    {
        return;
    }
    _lastUnderAttackAlert = now;
    if (UI::ToastView* toast = _ui.Toast())
    {
        toast->Show(text, true, UnderAttackToastSeconds);
    }
    if (_audio != nullptr)
    {
        _audio->Play(Audio::CueIds::RelayContested, SimToWorld(entity.Position, CueLiftM), 1.0f,
                     Audio::AudioCuePlayer::DefaultPitchJitter);
    }
}

void GameBootstrap::IncomingShellCues()
{
    if (_audio == nullptr || _sim == nullptr)
    {
        return;
    }
    const int32_t stepJustRun = _sim->Tick() - 1;
    const int32_t count = _sim->ImpactCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const ImpactView shell = _sim->GetImpact(i);
        const std::string_view cue = Audio::SimEventCuesV3::ForIncomingShell(shell, stepJustRun);
        if (!cue.empty())
        {
            _audio->Play(cue, SimToWorld(shell.Point, CueLiftM), 1.0f,
                         Audio::AudioCuePlayer::DefaultPitchJitter);
        }
    }
}

void GameBootstrap::AlertUpdate()
{
    if (_sim == nullptr)
    {
        return;
    }
    // 1. The alerts the tick's events raise.
    _alerts.Update(_sim.get());

    // 2. A captured derrick is reported by the game itself.
    const int32_t events = _sim->LastTickEventCount();
    for (int32_t i = 0; i < events; ++i)
    {
        const SimEvent event = _sim->GetLastTickEvent(i);
        if (event.Type == SimEventType::ObjectiveCaptured)
        {
            _alerts.Report(AlertKind::DerrickCaptured, event.Tick, event.Side, event.Position, true,
                           EntityType::Skimmer);
        }
    }

    // 3. The barrage coming ready, once per time it does; without a command star it is not
    // usable, so it is not ready either.
    const int32_t tick = _sim->Tick();
    if (_sim->Rules().Powers())
    {
        const bool ready = tick >= _sim->GetPowerReadyTick(Side::Player, PowerKind::Barrage) &&
                           _sim->GetCommandStars(Side::Player) >= 1;
        if (ready && !_barrageWasReady)
        {
            _alerts.Report(AlertKind::PowerReady, tick - 1, Side::Player, LogicalPoint(), false,
                           EntityType::Skimmer);
        }
        _barrageWasReady = ready;
    }

    // 4. Every alert of this update to the ticker, the radar and the cues; the weightiest is kept.
    const double now = Platform::Time::UnscaledTimeAsDouble();
    const bool debug = Platform::Application::IsDebugBuild();
    const Alert* kept = &NoAlert;
    const int32_t raised = _alerts.RaisedCount();
    for (int32_t i = 0; i < raised; ++i)
    {
        const Alert& alert = _alerts.GetRaised(i);
        _ticker.Push(alert.Text, alert.Severity, now);
        Interaction::RadarPingKind kind{};
        if (AlertRouting::TryRadarKind(AlertRouting::PingFor(alert), kind))
        {
            DeckPing(alert.Position.X / 1000.0, alert.Position.Z / 1000.0, kind);
        }
        const std::string_view cue = AlertRouting::CueFor(alert, _alerts.Viewer());
        if (!cue.empty() && _audio != nullptr)
        {
            if (alert.HasPosition)
            {
                _audio->Play(cue, SimToWorld(alert.Position, CueLiftM), 1.0f,
                             Audio::AudioCuePlayer::DefaultPitchJitter);
            }
            else
            {
                _audio->PlayUi(cue, 1.0f);
            }
        }
        if (AlertRouting::Outranks(alert, *kept))
        {
            kept = &alert;
        }
        if (debug)
        {
            Platform::Log::Info("[Alert] " + alert.ToString());
        }
    }

    // 5. On the wall the ticker already shows every alert; the deck has no ticker, so the kept
    // one is toasted there.
    UI::ToastView* toast = _ui.Toast();
    if (_ui.ToastsOnDeck() && kept->IsValid() && toast != nullptr)
    {
        toast->Show(kept->Text, AlertRouting::IsWarning(*kept), AlertRouting::ToastSeconds(*kept));
    }
}

} // namespace Duskvane::App
