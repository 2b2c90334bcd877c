#pragma once
// The calls of the game host into the pieces that are not built yet, one small seam per piece,
// each named after what it awaits. Every member is empty by default and an empty member does
// nothing; the piece that lands fills its seam (and a test may, to stand in for it).

#include "Contracts/ISimulationView.h"
#include "Contracts/SimEvent.h"
#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Platform/Math/Vector3.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{
class SceneNode;
}

namespace Duskvane::App
{

// A stand-in for the calibrating frame step: while a member is filled it runs instead of the
// four-corner placement (UpdatePlacement) or the three-point calibration (UpdateCalibration),
// so that a run can skip the table (the host's tests and the frame benchmark).
struct PlacementSeam
{
    std::function<void()> UpdatePlacement;
    std::function<void(const Interaction::HandSample& left, const Interaction::HandSample& right)> UpdateCalibration;
};

// Input routing and feedback handling: palm panning, touches into the command interpreter, the
// command-latency note, the battle input binding.
struct InputRoutingSeam
{
    std::function<void()> PalmUpdate;
    std::function<void(const Interaction::HandSample& left, const Interaction::HandSample& right)> UpdateInput;
    std::function<void(const SimEvent& accepted)> CommandLatencyNote;
    std::function<void(const ISimulationView& battle)> BindBattleInput;
    // The interpreter's open confirmation modal: "ConfirmQuit", "ConfirmRestart" or empty.
    std::function<std::string_view()> OpenModal;
    // What an applied calibration sets up for the command layer: whether the deck lies inside
    // the play area, the interpreter on the new arbiter with the calibrating hand as dominant,
    // the selection copied to the rebuilt board, the debug tap-accuracy targets on the board.
    std::function<void(const Interaction::CalibrationResult& result)> ConfigureContainedDeck;
    std::function<void(Interaction::Handedness dominant)> AttachInterpreter;
    std::function<void()> SyncSelection;
    std::function<void(const Interaction::BoardLayout& layout, Platform::SceneNode& boardRoot)> ReplaceContactCheck;
    // The scale of the desk map beside a contained deck; 1 while unset.
    std::function<float(const Interaction::BoardLayout& layout)> ContainedDeskMapScale;
};

// The board presenter on the "World" object.
struct BoardPresenterSeam
{
    std::function<void(const ISimulationView& battle, float scale)> Initialize;
    std::function<void(const ISimulationView& battle)> Rebind;
    std::function<void(const SimEvent& event)> ConsumeEvent;
    std::function<void(double blend)> SetViewBlend;
    std::function<void(double alpha)> Render;
};

// The table UI: rail, status wall, HUD, card and toasts, and its per-frame model update.
struct TableUiSeam
{
    std::function<void()> Build;
    std::function<void()> UpdateTableUi;
    std::function<void(bool visible)> SetVisible;
    // Poses the rail, the status wall and the desk map around a placed board.
    std::function<void(const Interaction::TableFrame& frame, const Interaction::BoardLayout& layout, double wallRaiseM,
                       bool clearDeskMap, float deskMapScale)>
        Place;
    // A warning toast; false when no toast view exists.
    std::function<bool(std::string_view text, double seconds)> ShowWarningToast;
};

// The view state, the view update with display performance, and the DIVE step.
struct ViewStateSeam
{
    std::function<void()> OnBattleBuilt;
    std::function<void()> UpdateViewPerformance;
    std::function<void()> ViewUpdate;
    std::function<void()> UpdateDive;
    // The screen frame, the DIVE desk window and the view rig around a placed board.
    std::function<void(const Interaction::BoardLayout& layout)> PlaceScreenFrame;
    std::function<void(const Interaction::TableFrame& frame, const Interaction::BoardLayout& layout)> PlaceDeskWindow;
    std::function<void()> ViewOnBoardPlaced;
    // A development override of the scenario id; empty for none.
    std::function<std::optional<std::string>()> OverrideScenario;
};

// The deck, radar and desk-map views and the hand adornment.
struct DeckViewsSeam
{
    std::function<void()> DeckUpdate;
    std::function<void()> UpdateHandAdornment;
    std::function<void()> DestroyHandAdornment;
};

// Battle feedback: event cues, incoming-shell cues, the under-attack toast and the alert update.
struct BattleFeedbackSeam
{
    std::function<void(const SimEvent& event)> EventCue;
    std::function<void(const SimEvent& damaged)> UnderAttackCheck;
    std::function<void()> IncomingShellCues;
    std::function<void()> AlertUpdate;
    // A positional cue at a world point ("mode_raise", "mode_flatten").
    std::function<void(std::string_view cue)> PlayModeCue;
};

// Match statistics and hints.
struct MatchStatsSeam
{
    std::function<void(const SimEvent& event)> Consume;
    std::function<void()> Reset;
    std::function<void(const ISimulationView& battle)> BeginMatch;
};

// The v3 tutorial driver.
struct TutorialV3Seam
{
    std::function<void()> OnBattleBuilt;
    std::function<void()> Update;
    // The completed tutorial's done text; empty while it has none.
    std::function<std::optional<std::string>()> DoneText;
};

// The ambience loops.
struct AmbienceSeam
{
    std::function<void(bool on)> SetOn;
    // Moves the ambience object to a point in the board root's space.
    std::function<void(Platform::SceneNode& boardRoot, Platform::Vector3 localPoint)> PlaceOnBoard;
};

// The fingertip contact rings of the late frame.
struct ContactRingsSeam
{
    std::function<void(bool show)> Update;
    std::function<void()> Dispose;
};

// Every seam of the game host.
struct GameSeams
{
    PlacementSeam Placement;
    InputRoutingSeam Input;
    BoardPresenterSeam Board;
    TableUiSeam TableUi;
    ViewStateSeam View;
    DeckViewsSeam Deck;
    BattleFeedbackSeam Feedback;
    MatchStatsSeam Stats;
    TutorialV3Seam TutorialV3;
    AmbienceSeam Ambience;
    ContactRingsSeam ContactRings;
};

// Calls a seam member when it is filled.
template <typename F, typename... Args>
void CallSeam(const F& seam, Args&&... args)
{
    if (seam)
    {
        seam(std::forward<Args>(args)...);
    }
}

} // namespace Duskvane::App
