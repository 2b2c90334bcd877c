/*
 * Drives a board presenter by hand: Show binds a battle and draws it once, and from then on each
 * frame advances the view blend, may step the battle, and ends in Apply, which pushes settings,
 * blend and tick fraction to the presenter. While the game runs, Update supplies the frame time;
 * while editing, EditorUpdate measures its own and redraws the guide lines afterwards. The
 * settings and _view are shared by nearly every step, and Apply dereferences both the view and the
 * presenter, so Frame, Show and SetBlend make sure of them first. The guide lines are built once,
 * as children of the board's node, and then only refilled or hidden.
 */
#include "Presentation/Debug/BoardPresenterDebugHarness.h"

#include "Contracts/Catalog.h"
#include "Contracts/Errors.h"
#include "Contracts/ISimulation.h"
#include "Contracts/ScenarioDef.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineStrip.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Presentation/BoardPresenter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

using Platform::Color;
using Platform::Vector3;

constexpr int32_t CirclePoints = 12;
constexpr float GizmoWidth = 0.001f;
// The guide lines, in drawing order: the outline, the wire box, three axis ticks, the origin's
// three circles, the eye's three circles and the line of sight.
constexpr int32_t OutlineLine = 0;
constexpr int32_t BoxLine = 1;
constexpr int32_t AxisLines = 2;
constexpr int32_t OriginCircles = 5;
constexpr int32_t EyeCircles = 8;
constexpr int32_t SightLine = 11;
// One outline, one box, three ticks, two sets of three circles and one sight line make 12.
// EnsureGizmos creates exactly this many, and DrawGizmos indexes _lines by these constants without
// a range check, so a new line needs both its own index and a higher total.
constexpr int32_t GizmoLines = 12;

// The tolerance is a millionth of the larger magnitude, so 0.025 and 0.02500001 count as equal.
// The tiny denormal floor is what lets two zeros pass the strict comparison. A non-number is equal
// to nothing.
bool NearlyEqual(float a, float b) noexcept
{
    const float larger = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < std::max(0.000001f * larger, 8.0f * std::numeric_limits<float>::denorm_min());
}

// Three great circles of a wire sphere, in the planes xy, yz and zx.
void Circle(Platform::LineStrip& line, Vector3 centre, float radius, int32_t plane)
{
    std::array<Vector3, CirclePoints> points{};
    for (int32_t i = 0; i < CirclePoints; ++i)
    {
        // Twelve points lie 30 degrees apart, and the first is not repeated at the end, so the
        // caller has to switch on the line's loop to close the circle. For plane 0, point 3 is (0,
        // radius, 0) from the centre.
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(CirclePoints);
        const float c = radius * std::cos(a);
        const float s = radius * std::sin(a);
        const Vector3 offset = plane == 0   ? Vector3(c, s, 0)
                               : plane == 1 ? Vector3(0, c, s)
                                            : Vector3(s, 0, c);
        points[static_cast<size_t>(i)] = centre + offset;
    }
    line.SetPoints(points);
}

} // namespace

BoardPresenterDebugHarness::BoardPresenterDebugHarness()
{
    // The list is cleared and refilled on every Apply; up to 32 selected units fit without another
    // allocation.
    _selection.reserve(32);
}

BoardPresenterDebugHarness::~BoardPresenterDebugHarness() = default;

// AdvanceBlend divides by TransitionSeconds, so the lower limit also keeps that divisor above
// zero.
void BoardPresenterDebugHarness::Validate() noexcept
{
    // Written as tests so that a non-number falls back too.
    if (!(_settings.TransitionSeconds >= MinTransitionSeconds))
    {
        _settings.TransitionSeconds = MinTransitionSeconds;
    }
    if (!(_settings.MetersPerLogicalMeter > 0.0f))
    {
        _settings.MetersPerLogicalMeter = DefaultMetersPerLogicalMeter;
    }
}

// --- Showing -------------------------------------------------------------------------------------

void BoardPresenterDebugHarness::SetBlend(float value)
{
    // The comparison is false for a non-number, which therefore becomes 0; 1.7 becomes 1.
    _settings.Blend = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    // While the game runs, the next Frame carries the new blend to the presenter. A pending target
    // or the sweep is left in force and goes on from this value.
    if (!Platform::Application::IsPlaying() && IsShowing())
    {
        Apply(_settings.TickAlpha, 0.0f);
    }
}

bool BoardPresenterDebugHarness::IsShowing() const noexcept
{
    return _view != nullptr && _settings.Presenter != nullptr && _settings.Presenter->Initialized();
}

void BoardPresenterDebugHarness::Show(ISimulationView* view)
{
    Show(view, _settings.MetersPerLogicalMeter);
}

void BoardPresenterDebugHarness::Show(ISimulationView* view, float tableMetersPerLogicalMeter)
{
    // Rejected before anything is changed, so a battle shown earlier stays in place.
    if (view == nullptr)
    {
        throw ArgumentNullError("view");
    }
    // A presenter set in the settings wins, then one already on this node, and only then is one
    // added. The result is kept in the settings for later calls.
    if (_settings.Presenter == nullptr)
    {
        _settings.Presenter = Node().GetComponent<BoardPresenter>();
        if (_settings.Presenter == nullptr)
        {
            _settings.Presenter = Node().AddComponent<BoardPresenter>();
        }
    }
    _settings.MetersPerLogicalMeter = tableMetersPerLogicalMeter;
    // Runs before the scale is compared or used, so a scale of 0 or less reaches the presenter as
    // the default 0.025.
    Validate();
    BoardPresenter& presenter = *_settings.Presenter;
    // Rebinding keeps the board that is already built, which is possible only while its scale
    // still fits; the tolerance keeps rounding in the scale from forcing a new build.
    if (presenter.Initialized() &&
        NearlyEqual(presenter.MetersPerLogicalMeter(), _settings.MetersPerLogicalMeter))
    {
        presenter.Rebind(view);
    }
    else
    {
        presenter.Initialize(view, _settings.MetersPerLogicalMeter);
    }
    // The view has to be stored before Apply, which reads entities and scenario from it. Clearing
    // the accumulator keeps time saved up for the previous battle from stepping this one.
    _view = view;
    _accumulator = 0.0f;
    Apply(_settings.TickAlpha, 0.0f);
}

// --- The board and the seat ------------------------------------------------------------------------

Platform::SceneNode& BoardPresenterDebugHarness::BoardTransform() const noexcept
{
    // Without a presenter the harness's own node stands in for the board, so seat and guide lines
    // still have a frame of reference.
    return _settings.Presenter != nullptr ? _settings.Presenter->Node() : Node();
}

Platform::Vector2 BoardPresenterDebugHarness::BoardSize() const noexcept
{
    if (_settings.Presenter != nullptr && _settings.Presenter->Initialized())
    {
        return _settings.Presenter->BoardSizeMeters();
    }
    return _settings.GizmoBoardSize;
}

void BoardPresenterDebugHarness::PlaceCameraAtSeatedView()
{
    Platform::Camera* camera =
        _settings.ScreenshotCamera != nullptr ? _settings.ScreenshotCamera : Platform::Camera::Main();
    if (camera == nullptr)
    {
        return;
    }
    // Seat and target are given in the board's own space and turned into world space here, so a
    // moved or tilted board takes the camera along. For a board of 0.6 by 0.4 the eye is at (0.3,
    // 0.4, -0.15) and looks at (0.3, 0, 0.18).
    const Platform::SceneNode& board = BoardTransform();
    const Platform::Vector2 size = BoardSize();
    const Vector3 eye = board.TransformPoint(SeatedEye(size));
    const Vector3 target = board.TransformPoint({size.x * 0.5f, 0.0f, size.y * 0.45f});
    const Platform::Quaternion wanted = Platform::Quaternion::LookRotation(target - eye, board.Up());
    Platform::SceneNode& node = camera->Node();
    const bool moved = (node.Position() - eye).LengthSquared() > 1e-10f;
    // A quaternion and its negative describe the same rotation, hence the absolute value. A dot
    // above 0.999999, roughly within 0.16 degrees, already counts as unturned, and Angle is asked
    // only beyond that.
    const float dot = std::fabs(Platform::Quaternion::Dot(node.Rotation(), wanted));
    const bool turned = !(dot > 0.999999f) && Platform::Quaternion::Angle(node.Rotation(), wanted) > 0.01f;
    // A camera already in its seat is not written to, although this runs on every frame while
    // KeepCameraSeated is set.
    if (moved || turned)
    {
        node.SetPosition(eye);
        node.SetRotation(wanted);
    }
    // The near plane is only ever lowered to one centimetre; a closer one is kept.
    if (camera->NearPlane() > 0.01f)
    {
        camera->SetNearPlane(0.01f);
    }
}

bool BoardPresenterDebugHarness::Animating() const noexcept
{
    if (_target >= 0.0f || _settings.AnimateTransition)
    {
        return true;
    }
    // The view may be one that cannot be stepped, or null after Stop; the cast yields null in both
    // cases and the battle then does not count as moving.
    const auto* battle = dynamic_cast<const ISimulation*>(_view);
    if (_settings.StepSimulation && battle != nullptr && battle->Phase() == MatchPhase::Running)
    {
        return true;
    }
    return _settings.Presenter != nullptr && _settings.Presenter->IsAnimating();
}

// --- Frames ------------------------------------------------------------------------------------------

void BoardPresenterDebugHarness::Update()
{
    if (Platform::Application::IsPlaying())
    {
        Frame(Platform::Time::UnscaledDeltaTime());
    }
}

void BoardPresenterDebugHarness::EditorUpdate()
{
    const double now = Platform::Time::RealtimeSinceStartup();
    // A negative stamp, set by OnEnable, means there is no earlier update to measure from, so the
    // first frame lasts 0 seconds. Later gaps are capped: a pause of 3 s counts as 0.1 s.
    const double dt = _lastEditorUpdate < 0.0 ? 0.0 : now - _lastEditorUpdate;
    _lastEditorUpdate = now;
    Frame(static_cast<float>(std::clamp(dt, 0.0, static_cast<double>(MaxEditorDelta))));
    DrawGizmos();
}

void BoardPresenterDebugHarness::Frame(float dt)
{
    if (_view == nullptr || _settings.Presenter == nullptr)
    {
        return;
    }
    // While editing, a presenter that has lost its board is built again through Show. That call
    // already draws a frame, so this one ends here; during play the harness just waits.
    if (!_settings.Presenter->Initialized())
    {
        if (!Platform::Application::IsPlaying() && _settings.Presenter->IsActiveAndEnabled())
        {
            Show(_view, _settings.MetersPerLogicalMeter);
        }
        return;
    }
    // The blend moves before Apply, so this frame already shows the new value.
    AdvanceBlend(dt);
    float alpha = _settings.TickAlpha;
    if (_settings.StepSimulation)
    {
        // A view that is not a steppable battle keeps TickAlpha from the settings.
        if (auto* battle = dynamic_cast<ISimulation*>(_view))
        {
            alpha = StepBattle(*battle, dt);
        }
    }
    Apply(alpha, dt);
}

void BoardPresenterDebugHarness::AdvanceBlend(float dt) noexcept
{
    // The share of the full 0 to 1 range covered in this frame: 0.065 s of a 0.65 s transition
    // gives 0.1.
    const float k = dt / _settings.TransitionSeconds;
    float& blend = _settings.Blend;
    if (_target >= 0.0f)
    {
        const float gap = _target - blend;
        // The last step lands on the target instead of passing it: from 0.95 towards 1 with a step
        // of 0.1, the blend becomes exactly 1.
        blend = std::fabs(gap) <= k ? _target : blend + (gap > 0.0f ? k : -k);
        if (NearlyEqual(blend, _target))
        {
            // A negative target means none. Until it is cleared the sweep is held back, and it
            // resumes on the next frame if it is switched on.
            _target = -1.0f;
        }
        return;
    }
    if (!_settings.AnimateTransition)
    {
        return;
    }
    // The sweep runs back and forth: reaching either end pins the blend there and turns the
    // direction.
    blend += k * _direction;
    if (blend >= 1.0f)
    {
        blend = 1.0f;
        _direction = -1.0f;
    }
    else if (blend <= 0.0f)
    {
        blend = 0.0f;
        _direction = 1.0f;
    }
}

float BoardPresenterDebugHarness::StepBattle(ISimulation& battle, float dt)
{
    // Negative time adds nothing and a long frame adds at most MaxStepSeconds. With an empty
    // accumulator, 0.12 s runs two ticks and leaves 0.02 s, an alpha of 0.4.
    _accumulator += std::min(std::max(dt, 0.0f), MaxStepSeconds);
    for (int32_t ticks = 0; _accumulator >= TickSeconds && ticks < MaxTicksPerFrame; ++ticks)
    {
        _accumulator -= TickSeconds;
        // Checked before every tick, because a step can end the battle in the middle of this loop.
        // The saved time is then dropped, so nothing is caught up if the battle runs again.
        if (battle.Phase() != MatchPhase::Running)
        {
            _accumulator = 0.0f;
            return 0.0f;
        }
        battle.Step();
        // The battle offers the events of its last tick only, so they go to the presenter before
        // the next Step.
        for (int32_t i = 0; i < battle.LastTickEventCount(); ++i)
        {
            _settings.Presenter->ConsumeEvent(battle.GetLastTickEvent(i));
        }
    }
    // Time beyond the tick limit is dropped rather than carried over: a frame of 0.3 s adds 0.25
    // s, runs four ticks and keeps 0.05 s, an alpha of 1.
    _accumulator = std::min(_accumulator, TickSeconds);
    return std::clamp(_accumulator / TickSeconds, 0.0f, 1.0f);
}

void BoardPresenterDebugHarness::Apply(float alpha, float dt)
{
    // Selection, path, finger and blend are set before RenderFrame so that the frame shows them;
    // the camera is seated last, against the board as just drawn.
    ApplyProps();
    _settings.Presenter->SetViewBlend(_settings.Blend);
    _settings.Presenter->RenderFrame(alpha, dt);
    if (_settings.KeepCameraSeated)
    {
        PlaceCameraAtSeatedView();
    }
}

void BoardPresenterDebugHarness::ApplyProps()
{
    BoardPresenter& presenter = *_settings.Presenter;
    _selection.clear();
    if (_settings.SelectPlayerUnits)
    {
        for (int32_t i = 0; i < _view->EntityCount(); ++i)
        {
            const EntityView e = _view->GetEntityByIndex(i);
            // Units are taken in the view's index order, so the path preview belongs to the
            // selected unit with the lowest index, not the lowest id.
            if (e.Side == Side::Player && Catalog::IsUnit(e.Type))
            {
                _selection.push_back(e.Id);
            }
        }
    }
    presenter.SetSelection(_selection);
    // An id of 0 is passed when no path is to be shown.
    presenter.SetPathPreview(_settings.ShowPathOfFirstSelected && !_selection.empty() ? _selection.front()
                                                                                      : 0);
    const std::shared_ptr<const ScenarioDef> scenario = _view->Scenario();
    // Clamping keeps the finger on the board. The fraction then becomes whole millimetres: 0.5 of
    // a width of 18000 gives 9000. Without a scenario the finger stays at the origin.
    const float fx = std::clamp(_settings.FingerBoardFraction.x, 0.0f, 1.0f);
    const float fz = std::clamp(_settings.FingerBoardFraction.y, 0.0f, 1.0f);
    const LogicalPoint finger{
        scenario != nullptr
            ? static_cast<int32_t>(std::nearbyint(fx * static_cast<float>(scenario->WidthMm())))
            : 0,
        scenario != nullptr
            ? static_cast<int32_t>(std::nearbyint(fz * static_cast<float>(scenario->DepthMm())))
            : 0};
    presenter.SetFingerCursor(_settings.ShowFingerCursor, finger, _settings.FingerHeightMeters,
                              _settings.FingerContact);
}

// --- Guide lines ---------------------------------------------------------------------------------

void BoardPresenterDebugHarness::EnsureGizmos()
{
    if (_gizmoRoot != nullptr)
    {
        return;
    }
    // If the shader is not found, the lines are still created, with a null material.
    std::shared_ptr<const Platform::Shader> shader = Platform::ShaderLibrary::Find("Duskvane/Overlay");
    if (shader != nullptr)
    {
        _gizmoMaterial = std::make_unique<Platform::Material>(shader, "HarnessGizmos");
    }
    // Parented to the node that is the board at this moment; together with the lines' local space
    // this makes them follow it.
    _gizmoRoot = Node().GetScene().CreateNode("HarnessGizmos", &BoardTransform());
    for (int32_t i = 0; i < GizmoLines; ++i)
    {
        Platform::SceneNode* node = Node().GetScene().CreateNode("Gizmo", _gizmoRoot);
        auto* line = node->AddComponent<Platform::LineStrip>();
        line->SetWorldSpace(false);
        line->SetWidth(GizmoWidth);
        // All lines share the one material, which the harness owns through _gizmoMaterial; they
        // are given a plain pointer to it.
        line->SetSharedMaterial(_gizmoMaterial.get());
        line->SetCastShadows(false);
        line->SetReceiveShadows(false);
        _lines.push_back(line);
    }
}

void BoardPresenterDebugHarness::DrawGizmos()
{
    const bool show = !Platform::Application::IsPlaying() && _settings.DrawGizmos;
    if (!show)
    {
        // The lines are hidden, not destroyed, and nothing is created just to be hidden.
        if (_gizmoRoot != nullptr)
        {
            _gizmoRoot->SetActive(false);
        }
        return;
    }
    EnsureGizmos();
    _gizmoRoot->SetActive(true);
    // Read again on each draw, so the lines follow a board that has been built or resized since.
    const Platform::Vector2 size = BoardSize();
    const float w = size.x;
    const float d = size.y;
    const auto colour = [this](int32_t line, Color c) { _lines[static_cast<size_t>(line)]->SetColors(c, c); };

    // Four corners, 2 mm above the board plane; the loop adds the closing edge.
    const std::array<Vector3, 4> outline{{{0, 0.002f, 0}, {w, 0.002f, 0}, {w, 0.002f, d}, {0, 0.002f, d}}};
    _lines[OutlineLine]->SetPoints(outline);
    _lines[OutlineLine]->SetLoop(true);
    colour(OutlineLine, Color(1.0f, 0.82f, 0.25f, 1.0f));

    // The wire box as one strip through all twelve edges.
    const float y0 = 0.072f - 0.07f;
    const float y1 = 0.072f + 0.07f;
    const Vector3 b0(0, y0, 0), b1(w, y0, 0), b2(w, y0, d), b3(0, y0, d);
    const Vector3 t0(0, y1, 0), t1(w, y1, 0), t2(w, y1, d), t3(0, y1, d);
    // Sixteen points make fifteen segments: the twelve edges plus three uprights, at corners 1, 2
    // and 3, that are drawn twice to keep the strip unbroken.
    const std::array<Vector3, 16> box{b0, b1, b2, b3, b0, t0, t1, b1, t1, t2, b2, t2, t3, b3, t3, t0};
    _lines[BoxLine]->SetPoints(box);
    colour(BoxLine, Color(1.0f, 1.0f, 1.0f, 0.35f));

    // The order is x, z, y, and axisColours must keep the same order: red, blue, green.
    const std::array<Vector3, 3> axes{Vector3(0.05f, 0, 0), Vector3(0, 0, 0.05f), Vector3(0, 0.05f, 0)};
    const std::array<Color, 3> axisColours{Color(1, 0, 0, 1), Color(0, 0, 1, 1), Color(0, 1, 0, 1)};
    for (int32_t a = 0; a < 3; ++a)
    {
        const std::array<Vector3, 2> tick{Vector3::Zero(), axes[static_cast<size_t>(a)]};
        _lines[static_cast<size_t>(AxisLines + a)]->SetPoints(tick);
        colour(AxisLines + a, axisColours[static_cast<size_t>(a)]);
    }
    const Vector3 eye = SeatedEye(size);
    for (int32_t plane = 0; plane < 3; ++plane)
    {
        Circle(*_lines[static_cast<size_t>(OriginCircles + plane)], Vector3::Zero(), 0.004f, plane);
        _lines[static_cast<size_t>(OriginCircles + plane)]->SetLoop(true);
        colour(OriginCircles + plane, Color(0, 1, 0, 1));
        Circle(*_lines[static_cast<size_t>(EyeCircles + plane)], eye, 0.012f, plane);
        _lines[static_cast<size_t>(EyeCircles + plane)]->SetLoop(true);
        colour(EyeCircles + plane, Color(0, 1, 1, 1));
    }
    // The same point on the board that PlaceCameraAtSeatedView looks at; change the two together,
    // or the line no longer shows the seated view.
    const std::array<Vector3, 2> sight{eye, Vector3(w * 0.5f, 0.0f, d * 0.45f)};
    _lines[SightLine]->SetPoints(sight);
    colour(SightLine, Color(0, 1, 1, 1));
}

} // namespace Duskvane::Presentation
