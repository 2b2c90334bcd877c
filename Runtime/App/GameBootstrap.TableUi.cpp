// The status wall of every battle frame: the HUD from the battle, and on the card the match hint,
// the results summary or the tutorial's prompt.

#include "App/GameBootstrap.h"

#include "App/HudModel.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "UI/HudView.h"
#include "UI/TutorialCardView.h"

#include <cmath>
#include <numbers>

namespace Duskvane::App
{

namespace
{

// Fills the HUD and the table card for one frame. The HUD is written first; then the card goes to
// the first claimant in a fixed order: a match hint, the results summary, the v3 tutorial, and
// last the r2 tutorial or nothing. Each branch that shows something returns at once, so later ones
// cannot overwrite it. Hints and the r2 prompt share one pulse start time, which is reset when
// their text changes.
constexpr double CardPulseSeconds = 4.0;
constexpr double CardPulseHz = 0.8;
constexpr float ResultsCardPulse = 0.35f;

bool Won(MatchResult result) noexcept
{
    return result == MatchResult::PlayerWonRelay || result == MatchResult::PlayerWonCore;
}

} // namespace

// Gives a strength from 0 to 1 that starts at 0.5 and swings 0.8 times a second. At an age of
// 0.3125 s a quarter of a cycle has passed, the sine is 1 and the result is 1.0.
float GameBootstrap::CardPulse(double now, double since) noexcept
{
    const double age = now - since;
    // The negated test catches NaN as well as a start time in the future; both give no pulse, as
    // does an age of four seconds or more.
    if (!(age >= 0.0) || age >= CardPulseSeconds)
    {
        return 0.0f;
    }
    return static_cast<float>(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * CardPulseHz * age));
}

void GameBootstrap::UpdateTableUi()
{
    if (_sim == nullptr || !_ui.IsPlaced() || _ui.Hud() == nullptr || _ui.Card() == nullptr)
    {
        return;
    }
    const SessionStage stage = _session.Stage();
    const double now = Platform::Time::UnscaledTimeAsDouble();

    // 1. The HUD.
    const HudModel hud = HudModel::From(_sim.get());
    std::string_view objective;
    if (stage == SessionStage::TutorialComplete)
    {
        objective = "Practice complete - touch PLAY";
    }
    else if (stage == SessionStage::Results)
    {
        objective = "Match over - touch AGAIN to play again";
    }
    else if (stage == SessionStage::Tutorial && _tutorialV3 != nullptr)
    {
        objective = "Practice - follow the card";
    }
    else
    {
        objective = hud.Objective(stage == SessionStage::Tutorial);
    }
    _ui.Hud()->SetValues(hud.Alloy, hud.AlloyPerMinute, hud.UnitsUsed, hud.UnitCap, hud.SecondsLeft,
                         hud.RelayProgress01, hud.RelayContested, objective);

    UI::TutorialCardView& card = *_ui.Card();
    const bool overlay = _session.Overlay() != SessionOverlay::None;

    // 2. The match's hints, one at a time with a gap between them.
    if (stage == SessionStage::Match && _builtGeneration == _session.Generation() && !overlay)
    {
        // Hints are updated only inside this branch, so an overlay or a battle from another
        // generation leaves them untouched. With no hint to show, control falls through to the
        // cases below.
        if (const std::optional<std::string_view> hint = _hints.Update(_sim.get(), static_cast<float>(now)))
        {
            // A hint is recognised by the address of its text, not by comparing characters, so
            // this relies on each hint's text staying at one address while it is shown.
            if (hint->data() != _hintShown.data())
            {
                _hintShown = *hint;
                _cardPulseSince = now;
                if (Platform::Application::IsDebugBuild())
                {
                    Platform::Log::Info("[Hint] " + ToString(_hints.Current));
                }
            }
            card.Show(*hint, CardPulse(now, _cardPulseSince));
            return;
        }
    }

    // 3. The results summary, composed once per battle.
    if (stage == SessionStage::Results)
    {
        if (!_resultsSummaryComposed)
        {
            _resultsSummaryComposed = true;
            const MatchResult result = _sim->Result();
            _resultsSummary = _stats.Summary(Won(result), result);
            std::string line = _resultsSummary;
            // Line breaks become separators, so "A\nB" is logged as "A / B". The replacement holds
            // no line break, so searching on from the same position still ends.
            for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at))
            {
                line.replace(at, 1, " / ");
            }
            Platform::Log::Info("[Results] " + line);
        }
        card.Show(_resultsSummary, ResultsCardPulse);
        return;
    }

    // 4. The v3 tutorial draws its own card.
    if (ShowTutorialV3Card())
    {
        return;
    }

    // 5.
    if (_tutorial == nullptr || _tutorial->IsComplete() || overlay)
    {
        card.Hide();
        return;
    }

    // 6. The r2 tutorial's prompt, pulsing again whenever the step or its wording changes.
    const bool unitSelected =
        _tutorialUnitId != 0 && _interpreter != nullptr && _interpreter->IsSelected(_tutorialUnitId);
    const std::string_view prompt = _tutorial->PromptFor(unitSelected);
    const uint8_t step = static_cast<uint8_t>(_tutorial->Step());
    // A new step restarts the pulse even if it shares its prompt with the last one, and a new
    // prompt does so within the same step.
    if (step != _cardStep || prompt.data() != _cardPromptShown.data())
    {
        _cardStep = step;
        _cardPromptShown = prompt;
        _cardPulseSince = now;
    }
    card.Show(prompt, CardPulse(now, _cardPulseSince));
}

} // namespace Duskvane::App
