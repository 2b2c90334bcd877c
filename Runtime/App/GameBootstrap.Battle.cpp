// The battle's lifecycle: building one battle per session generation, stepping it on the
// frame-to-tick clock with every tick's events handed on, turning its end into the session's
// next stage, and drawing the board.

#include "App/GameBootstrap.h"

#include "Contracts/ScenarioTable.h"
#include "Contracts/Text.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Presentation/BoardPresenter.h"
#include "Simulation/Content/ScenarioLoader.h"
#include "View/ViewFeatures.h"

#include <cmath>
#include <exception>

namespace Duskvane::App
{

namespace
{

constexpr LogicalPoint TutorialFirstBeacon{20000, 3500};
constexpr LogicalPoint TutorialSecondBeacon{5000, 4500};

} // namespace

void GameBootstrap::ReportBuildFailure(std::string_view scenarioId, std::string_view line, bool warning)
{
    // Each failure is logged once per generation and scenario id: the same attempt is made every
    // frame until the session moves on, and a line per frame would bury everything else.
    std::string key(scenarioId);
    key += '\n';
    key += line;
    if (!_reportedFailures.emplace(_session.Generation(), std::move(key)).second)
    {
        return;
    }
    if (warning)
    {
        Platform::Log::Warning(line);
    }
    else
    {
        Platform::Log::Error(line);
    }
}

void GameBootstrap::EnsureBattle()
{
    const int32_t generation = _session.Generation();
    if (_sim != nullptr && _builtGeneration == generation)
    {
        return;
    }

    // 1. The scenario of the stage, or the view state's development override.
    std::string id(_session.ScenarioId());
    ViewOverrideScenario(id);

    // 2. The packed asset.
    const auto asset = GameResources().LoadText(std::string(ScenarioTable::ResourceFolder) + id);
    if (asset == nullptr)
    {
        ReportBuildFailure(id, "[Duskvane] Missing bundled scenario " + id, false);
        return;
    }

    // 3-7. A file that fails validation, or a battle that cannot be made from it, builds
    // nothing; the frame goes on and the next frame tries again.
    std::shared_ptr<const ScenarioDef> scenario;
    std::unique_ptr<Simulation> battle;
    uint32_t battleSeed = seed;
    Duskvane::Difficulty battleDifficulty = difficulty;
    try
    {
        scenario = ScenarioLoader::LoadOrThrow(asset->Bytes());
        // 4. A "v3" map plays under its lighter copy unless the full rules are on.
        if (scenario->RulesetId == "v3" && !SessionFlow::V3FullRules())
        {
            scenario = scenario->WithRuleset("v3-lite");
            Platform::Log::Info("[ViewDebug] scenario " + scenario->Id +
                                " plays under v3-lite (SessionFlow.V3FullRules is off)");
        }
        // 6. A valid gift for this very scenario sets seed and difficulty.
        if (_gift.Ok() && _gift.Data->scenario_id == scenario->Id)
        {
            battleSeed = _gift.Data->seed;
            battleDifficulty = _gift.Data->difficulty;
        }
        battle = Simulation::Create(scenario, battleSeed, battleDifficulty);
    }
    catch (const std::exception& failure)
    {
        ReportBuildFailure(id, "[Duskvane] Scenario " + id + " not built: " + failure.what(), false);
        return;
    }

    _scenario = std::move(scenario);
    // 5. The mapping follows the map's size.
    if (_mapping != nullptr && (_mapping->LogicalWidthMm() != _scenario->WidthMm() ||
                                _mapping->LogicalDepthMm() != _scenario->DepthMm()))
    {
        _mapping = std::make_shared<const Interaction::BoardMapping>(_mapping->Layout(), _scenario->WidthMm(),
                                                                     _scenario->DepthMm());
    }
    // 7.
    _sim = std::move(battle);
    _clock.Reset();

    // 8. The presenter's scale: metres of table per logical metre.
    float scale = 0.0f;
    if (_mapping != nullptr)
    {
        scale = static_cast<float>(_mapping->Layout()->BoardSizeU() / (_scenario->WidthMm() / 1000.0));
        if (_presenterScale < 0.0f || std::fabs(scale - _presenterScale) > 1e-6f)
        {
            if (_presenter != nullptr)
            {
                _presenter->Initialize(_sim.get(), scale);
            }
            _presenterScale = scale;
        }
        else if (_presenter != nullptr)
        {
            _presenter->Rebind(_sim.get());
        }
    }

    // 9. The r2 tutorial.
    if (_session.Stage() == SessionStage::Tutorial && _scenario->RulesetId == "r2")
    {
        _tutorial =
            std::make_unique<TutorialScript>(TutorialFirstBeacon, TutorialSecondBeacon, _scenario->Relay);
    }
    else
    {
        _tutorial.reset();
    }
    // 10.
    TutorialV3OnBattleBuilt();
    // 11.
    _builtGeneration = generation;
    _stats.Reset();
    _ticker.Clear();
    _resultsSummary.clear();
    _resultsSummaryComposed = false;
    _hintShown = {};
    _alerts.Reset();
    _barrageWasReady = false;
    _resultsTitle.clear();
    _resultsPrompt.clear();
    _resultsComposed = false;
    // 12.
    if (_session.Stage() == SessionStage::Match)
    {
        _hints.Reset();
        _hints.BeginMatch(_sim.get());
    }
    // 13.
    _sink.Target = _sim.get();
    BindBattleInput();
    // 14.
    ViewOnBattleBuilt();
    // 15.
    Platform::Log::Info("[Duskvane] Battle generation " + std::to_string(generation) + " scenario=" + id +
                        " sha=" + _scenario->Sha256.substr(0, 12) +
                        " entities=" + std::to_string(_sim->EntityCount()) +
                        " scale=" + Fixed(static_cast<double>(scale), 4) +
                        " seed=" + std::to_string(battleSeed) + " difficulty=" + ToString(battleDifficulty));
}

void GameBootstrap::StepBattle(float delta)
{
    if (_sim == nullptr || !_session.SimulationShouldRun())
    {
        return;
    }
    const int32_t ticks = _clock.Advance(delta);
    if (_clock.IsDiagnosticPause())
    {
        Platform::Log::Warning("[Duskvane] Diagnostic pause: " +
                               _clock.DiagnosticReason().value_or(std::string()));
        _session.Signal(SessionSignal::DiagnosticStall);
        return;
    }
    for (int32_t i = 0; i < ticks; ++i)
    {
        _sim->Step();
        ConsumeTickEvents();
        IncomingShellCues();
        if (View::ViewFeatures::ScreenFlatten())
        {
            AlertUpdate();
        }
    }
    FinishBattleIfOver();
}

void GameBootstrap::ConsumeTickEvents()
{
    const int32_t count = _sim->LastTickEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const SimEvent event = _sim->GetLastTickEvent(i);
        if (_presenter != nullptr)
        {
            _presenter->ConsumeEvent(event);
        }
        EventCue(event);
        _stats.Consume(event);
        switch (event.Type)
        {
        case SimEventType::Damaged:
            if (!View::ViewFeatures::ScreenFlatten())
            {
                UnderAttackCheck(event);
            }
            break;
        case SimEventType::CommandAccepted:
            NoteCommandAccepted(event);
            break;
        case SimEventType::CommandRejected:
        case SimEventType::RelayCaptured:
        case SimEventType::MatchEnded:
            Platform::Log::Info("[Sim] " + event.ToString());
            break;
        default:
            break;
        }
    }
}

void GameBootstrap::FinishBattleIfOver()
{
    if (_sim->Phase() == MatchPhase::Running)
    {
        return;
    }
    if (_session.Stage() != SessionStage::Tutorial)
    {
        _session.Signal(SessionSignal::MatchEnded);
        return;
    }
    if (_sim->Result() == MatchResult::PlayerWonRelay)
    {
        _session.Signal(SessionSignal::TutorialObjectiveComplete);
        if (!Platform::Application::IsDebugBuild())
        {
            GamePreferences().SetInt(TutorialDonePref, 1);
        }
        return;
    }
    ShowToast("Time's up - the practice starts again", true);
    _session.Signal(SessionSignal::RestartConfirmed);
}

void GameBootstrap::AttachBoardPresenter()
{
    _presenter = _worldRoot->AddComponent<Presentation::BoardPresenter>();
}

void GameBootstrap::RenderBoard()
{
    if (_boardRoot == nullptr || !_boardRoot->ActiveSelf() || _sim == nullptr)
    {
        return;
    }
    if (_presenter != nullptr)
    {
        _presenter->SetViewBlend(static_cast<float>(_view.Blend()));
        _presenter->Render(static_cast<float>(_clock.InterpolationAlpha()));
    }
}

} // namespace Duskvane::App
