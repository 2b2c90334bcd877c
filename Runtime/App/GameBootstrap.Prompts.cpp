// What the prompt card says in the tutorial-complete, results and battle-overlay moments.

#include "App/GameBootstrap.h"

#include "Interaction/Command/InputFeatures.h"
#include "Platform/Services/Log.h"

namespace Duskvane::App
{

// Chooses the title and body shown on the prompt card outside normal play. ResultsPrompt turns a
// match result into text, and ShowResultsPrompt keeps that text so later calls show the same
// words. The tutorial prompt prefers the tour's own closing text, while the overlay prompt is
// chosen anew on each call from the session's overlay and the open modal.
std::pair<std::string, std::string> GameBootstrap::ResultsPrompt(const ISimulationView* battle)
{
    std::string reason;
    // Defeat is the starting title, so both loss cases, the default case and a missing battle keep
    // it. Without a battle the reason stays empty and the body starts with a line break.
    std::string title = "Defeat";
    if (battle != nullptr)
    {
        switch (battle->Result())
        {
        case MatchResult::PlayerWonRelay:
            reason = "The harbour relay is yours.";
            title = "Victory";
            break;
        case MatchResult::PlayerWonCore:
            reason = "The rival Core is destroyed.";
            title = "Victory";
            break;
        case MatchResult::PlayerLostCore:
            reason = "Your Core has fallen.";
            break;
        case MatchResult::PlayerLostRelay:
            reason = "The enemy held the Uplink.";
            break;
        case MatchResult::Draw:
            reason = "Time ran out with no winner: a draw.";
            title = "Draw";
            break;
        default:
            reason = "Time ran out before the relay was held.";
            break;
        }
    }
    return {std::move(title), reason + "\nTouch AGAIN on the rail to play another battle."};
}

void GameBootstrap::ShowResultsPrompt()
{
    // The flag keeps the text and the log line to one per composition; while it is set, a call
    // just shows the stored strings.
    if (!_resultsComposed)
    {
        auto [title, body] = ResultsPrompt(_sim.get());
        _resultsTitle = std::move(title);
        _resultsPrompt = std::move(body);
        _resultsComposed = true;
        // The log takes the body up to its first line break, for example "Victory - The harbour
        // relay is yours.", which keeps the entry on one line.
        Platform::Log::Info("[Duskvane] Results: " + _resultsTitle + " - " +
                            _resultsPrompt.substr(0, _resultsPrompt.find('\n')));
    }
    _prompt->Show(_resultsTitle, _resultsPrompt);
}

void GameBootstrap::ShowTutorialCompletePrompt(bool offerCheck)
{
    const std::string check = offerCheck ? "\n(Test build) Optional: touch each glowing dot 3 times." : "";
    // The closing text is missing until the script is complete and empty until CompleteTutorialV3
    // has filled it, so both cases fall through to the general wording.
    if (const std::optional<std::string> done = TutorialV3DoneBody(); done && !done->empty())
    {
        _prompt->Show("Tutorial complete!", *done + check);
        return;
    }
    _prompt->Show(
        "Objective complete!",
        "Relay captured.\nTouch PLAY on the rail to start the battle,\nor RESTART to practise again." +
            check);
}

void GameBootstrap::ShowOverlayPrompt()
{
    switch (_session.Overlay())
    {
    case SessionOverlay::None:
        _prompt->Hide();
        return;
    case SessionOverlay::Paused:
    {
        // Without an interpreter the modal counts as None, which leads to the plain pause text for
        // the deck or the rail.
        const Interaction::ModalKind modal =
            _interpreter != nullptr ? _interpreter->Modal() : Interaction::ModalKind::None;
        if (modal == Interaction::ModalKind::ConfirmQuit)
        {
            _prompt->Show(
                "Quit Duskvane?",
                "Touch QUIT to close the app and end this battle.\nCANCEL keeps the battle paused.");
        }
        else if (modal == Interaction::ModalKind::ConfirmRestart)
        {
            _prompt->Show("Restart this battle?",
                          "Touch RESTART to begin again on this table.\nCANCEL keeps the battle paused.");
        }
        else if (Interaction::InputFeatures::Deck())
        {
            _prompt->Show(
                "Paused",
                "Touch RESUME, RESTART or QUIT on the table.\nRestart and Quit ask for confirmation.");
        }
        else
        {
            _prompt->Show("Paused", "The battle is paused.\nTouch RESUME on the rail to continue.");
        }
        return;
    }
    case SessionOverlay::Recovery:
        // The wording follows HandsTracked at the time of the call, so the card moves from asking
        // for the hand to asking for RESUME once hands are found.
        _prompt->Show("Hand tracking lost",
                      _session.HandsTracked()
                          ? "Hands found. Lift your finger, then touch RESUME on the rail."
                          : "Bring your hand back into view.\nThe battle is paused.");
        return;
    case SessionOverlay::DiagnosticPause:
        _prompt->Show("Paused after a hitch",
                      "The battle paused instead of skipping time.\nTouch RESUME to continue.");
        return;
    }
}

} // namespace Duskvane::App
