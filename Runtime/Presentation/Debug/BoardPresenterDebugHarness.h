#pragma once
// A developer's stand for the board presenter: placed on a node with (or without) a presenter, it
// shows a given battle on it without the rest of the game, sets or sweeps the view blend between
// the flat chart and the risen board, can step the battle in real time (handing each tick's
// events to the presenter), fakes a selection, a path preview and a finger cursor, seats a
// camera at a seated player's eye, and draws guide lines of the board while the scene is being
// edited. While the game runs it follows the engine's frames; while editing, EditorUpdate is its
// frame and it keeps its own clock. The game itself never creates one.

#include "Contracts/LogicalPoint.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Scene/Component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Duskvane
{
class ISimulation;
class ISimulationView;
} // namespace Duskvane

namespace Duskvane::Platform
{
class Camera;
class LineStrip;
class Material;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class BoardPresenter;

class BoardPresenterDebugHarness final : public Platform::Component
{
public:
    static constexpr float SeatedEyeHeightMeters = 0.4f;
    static constexpr float SeatedEyeSetbackMeters = 0.15f;
    static constexpr float TickSeconds = 0.05f;
    static constexpr int32_t MaxTicksPerFrame = 4;
    static constexpr float MaxStepSeconds = 0.25f;
    static constexpr float MaxEditorDelta = 0.1f;
    static constexpr float MinTransitionSeconds = 0.05f;
    static constexpr float DefaultMetersPerLogicalMeter = 0.025f;

    // What the developer edits; Validate after an edit.
    struct Settings
    {
        // The presenter to drive; found or added on the first Show.
        BoardPresenter* Presenter = nullptr;
        float Blend = 0.0f;
        bool AnimateTransition = false;
        // A full 0 to 1 transition; never below MinTransitionSeconds.
        float TransitionSeconds = 0.65f;
        // Handed to the presenter when the battle is not stepped.
        float TickAlpha = 1.0f;
        float MetersPerLogicalMeter = DefaultMetersPerLogicalMeter;
        bool StepSimulation = false;
        bool SelectPlayerUnits = false;
        bool ShowPathOfFirstSelected = false;
        bool ShowFingerCursor = false;
        // Fractions of the board's width and depth.
        Platform::Vector2 FingerBoardFraction{0.5f, 0.5f};
        float FingerHeightMeters = 0.01f;
        bool FingerContact = false;
        // The camera to seat; the scene's main camera when none.
        Platform::Camera* ScreenshotCamera = nullptr;
        bool KeepCameraSeated = false;
        bool DrawGizmos = true;
        // The board size for the guide lines while no board is built.
        Platform::Vector2 GizmoBoardSize{0.6f, 0.4f};
    };

    BoardPresenterDebugHarness();
    ~BoardPresenterDebugHarness() override;

    Settings& Config() noexcept { return _settings; }
    const Settings& Config() const noexcept { return _settings; }
    // Re-checks the edited settings: the transition time at least MinTransitionSeconds, the
    // board scale back to the default when not positive.
    void Validate() noexcept;

    // --- Showing ------------------------------------------------------------------------------
    ISimulationView* View() const noexcept { return _view; }
    BoardPresenter* Presenter() const noexcept { return _settings.Presenter; }
    float Blend() const noexcept { return _settings.Blend; }
    // Clamped to 0..1; while editing and showing it is applied at once.
    void SetBlend(float value);
    bool IsShowing() const noexcept;
    // Shows the battle on the presenter: a rebind when it is built at (about) the same scale,
    // else a new build. A null view is an ArgumentNullError on "view".
    void Show(ISimulationView* view);
    void Show(ISimulationView* view, float tableMetersPerLogicalMeter);
    // Forgets the battle; the board stays as it is.
    void Stop() noexcept { _view = nullptr; }
    void Raise() noexcept { _target = 1.0f; }
    void Flatten() noexcept { _target = 0.0f; }
    float Target() const noexcept { return _target; }

    // --- The board and the seat ---------------------------------------------------------------
    void PlaceCameraAtSeatedView();
    Platform::SceneNode& BoardTransform() const noexcept;
    Platform::Vector2 BoardSize() const noexcept;
    static Platform::Vector3 SeatedEye(Platform::Vector2 boardSize) noexcept
    {
        return {boardSize.x * 0.5f, SeatedEyeHeightMeters, -SeatedEyeSetbackMeters};
    }
    // A blend target, the sweep, a running stepped battle or the presenter's own motion.
    bool Animating() const noexcept;
    // The editor's repaint requests: nothing here beyond asking whether anything moves.
    bool RequestEditorUpdate() const noexcept { return Animating(); }
    bool RequestEditorUpdateWhileAnimating() const noexcept { return Animating(); }

    // --- Frames -------------------------------------------------------------------------------
    // The editor's update while the scene is being edited: its own clock from the real time.
    void EditorUpdate();
    // One frame of dt seconds (the engine's or the editor's).
    void Frame(float dt);
    // Steps the battle by dt of real time (at most MaxTicksPerFrame ticks) and answers the tick
    // fraction left over for interpolation.
    float StepBattle(ISimulation& battle, float dt);
    // The guide lines of the board, while editing and drawing them (their renderers are hidden
    // otherwise).
    void DrawGizmos();
    int32_t GizmoLineCount() const noexcept { return static_cast<int32_t>(_lines.size()); }
    const Platform::LineStrip* GizmoLine(int32_t i) const noexcept { return _lines[static_cast<size_t>(i)]; }

    std::span<const int32_t> Selection() const noexcept { return _selection; }

protected:
    void OnEnable() override { _lastEditorUpdate = -1.0; }
    void Update() override;

private:
    void Apply(float alpha, float dt);
    void ApplyProps();
    void AdvanceBlend(float dt) noexcept;
    void EnsureGizmos();

    Settings _settings;
    ISimulationView* _view = nullptr;
    std::vector<int32_t> _selection;
    float _accumulator = 0.0f;
    float _target = -1.0f;
    float _direction = 1.0f;
    double _lastEditorUpdate = -1.0;
    Platform::SceneNode* _gizmoRoot = nullptr;
    std::vector<Platform::LineStrip*> _lines;
    std::unique_ptr<Platform::Material> _gizmoMaterial;
};

} // namespace Duskvane::Presentation
