#pragma once
// The four-corner table placement of the default product, free of the engine: the stage
// machine (choose, corners, adjust), the panel's texts and buttons, each hand's pointer ray,
// pinch and corner dwell, the flat-hand preview on a saved table, corner drags and turns, and
// the confirmation that hands the solved calibration to the host. The panel, the saved-table
// lookup and the host come in through three small interfaces. Nothing here raises on the
// player's input: every refusal is a sentence on the panel.

#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/CalibrationTuning.h"
#include "Interaction/Calibration/PlacementDwell.h"
#include "Interaction/Calibration/PlacementEnums.h"
#include "Interaction/Calibration/PlacementPinch.h"
#include "Interaction/Calibration/SceneTableSurface.h"
#include "Interaction/Calibration/TablePlacementDraft.h"
#include "Interaction/Contact/HandPoseSample.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/Vec3d.h"

#include <array>
#include <limits>
#include <memory>
#include <span>
#include <string>

namespace Duskvane::Interaction
{

// An origin and a unit direction; the zero ray stands for no ray.
struct PlacementRay
{
    Vec3d Origin;
    Vec3d Direction;
    bool IsZero() const noexcept { return Origin == Vec3d() && Direction == Vec3d(); }
};

// The head-following placement card with its pointers, cursors and dwell rings.
class IPlacementPanel
{
public:
    virtual ~IPlacementPanel() = default;
    virtual void Show(const std::string& title, const std::string& body, std::span<const Vec3d> corners,
                      int32_t count, bool confirmEnabled, const std::string& surfaceStatus) = 0;
    virtual void Hide() = 0;
    virtual void SetSceneBound(bool sceneBound) = 0;
    virtual void SetInteractionActive(bool active) = 0;
    // The enabled button under the ray, and the ray's point on the card's plane when it meets it.
    virtual PlacementAction HitTest(const PlacementRay& ray, Vec3d& hit, bool& hasHit) = 0;
    // The ray rests on the card.
    virtual bool BlocksRay(const PlacementRay& ray) = 0;
    virtual void SetUiPointer(int32_t hand, const PlacementRay& ray, const Vec3d& visualOrigin, bool visible,
                              PlacementPointerState state) = 0;
    virtual void SetCursor(int32_t hand, const Vec3d& position, bool visible, bool pinching) = 0;
    virtual void SetDwellProgress(int32_t hand, const Vec3d& position, float progress, bool visible) = 0;
    virtual void SetHoveredAction(PlacementAction action) = 0;
    virtual void SetPressedAction(PlacementAction action, bool stillInside) = 0;
};

// The headset's saved tables.
class IPlacementSceneTables
{
public:
    virtual ~IPlacementSceneTables() = default;
    virtual std::span<const SceneTableSurface> Surfaces() const = 0;
    virtual std::string Status() const = 0;
    virtual void Cancel() = 0;
    virtual void BeginQuery(bool requestPermission) = 0;
};

// What the placement needs of the game around it.
class IPlacementHost
{
public:
    virtual ~IPlacementHost() = default;
    // The head's position and forward direction; false without a head.
    virtual bool TryGetHead(Vec3d& position, Vec3d& forward) const = 0;
    // The session still waits for a table.
    virtual bool IsCalibrating() const = 0;
    // A confirmed placement: the host stores and applies it.
    virtual void ConfirmPlacement(const CalibrationResult& result) = 0;
};

class TablePlacementFlow
{
public:
    // --- Constants --------------------------------------------------------------------------
    static constexpr double FreshSeconds = 0.15;
    static constexpr double FeedbackSeconds = 0.22;
    static constexpr double NearPanelBlockM = 0.12;
    static constexpr double ManualEntryMoveM = 0.04;
    static constexpr double CornerGrabM = 0.1;
    static constexpr double DirectDragBandM = 0.07;
    static constexpr double RaySlope = -0.08;
    static constexpr double RayReachM = 2.0;
    static constexpr double CursorLiftM = 0.003;
    static constexpr float DefaultTipRadiusM = 0.007f;
    static constexpr double FlatRecentSeconds = 1.25;
    static constexpr double PreviewWidthM = 0.926;
    static constexpr double PreviewDepthM = 0.638;
    static constexpr double RotateStepDegrees = 5.0;
    static constexpr double OutlineSlackM = 0.005;

    // The tuning is the one the draft builds with; the flow puts it into automatic screen sizing
    // each frame. None of the pointers may be null; the saved tables may be.
    TablePlacementFlow(IPlacementPanel& panel, IPlacementHost& host, IPlacementSceneTables* sceneTables,
                       std::shared_ptr<CalibrationTuning> tuning);

    // --- The frame --------------------------------------------------------------------------
    // Everything after the host's own first step: focus and mount, a system gesture, the
    // tuning, the flat hands, the saved-table hold, the aim, the panel, both hands.
    void Update(const HandPoseSample& left, const HandPoseSample& right, double now);

    // --- Interruptions and restarts ---------------------------------------------------------
    void SetAppFocused(bool focused) noexcept { _appFocused = focused; }
    void SetHeadMounted(bool mounted) noexcept { _headMounted = mounted; }
    // Focus lost or headset off: the gesture cancelled, the panel hidden, the pinches reset and
    // the flat-hand state cleared; corners and preview stay.
    void Interrupt();
    void ResetPlacement();
    void CancelPlacementGesture();
    void SuspendPlacementForSystemGesture();
    void ResetPinches() noexcept;
    void ClearFlatHand() noexcept;

    // --- Buttons (a panel press performs these) ---------------------------------------------
    void PlacementCommand(PlacementAction action, double now);
    bool BuildPlacement();
    std::string PlacementFitMessage() const;
    void BeginManualPlacement();

    // --- Saved tables -----------------------------------------------------------------------
    void PlaceOnSceneTable(const Vec3d& surfacePoint);
    static bool WithinSceneTable(const SceneTableSurface& table, const Vec3d& point, double slack) noexcept;
    // The point of the table's top straight above or below p (p's level position, the top's
    // height there; the centre's height for a table whose axes are not square).
    static Vec3d TopBeneath(const SceneTableSurface& table, const Vec3d& point) noexcept;
    // p in the table's right and forward coordinates of the level plane; false for a table
    // whose axes are not square there.
    static bool LevelCoordinates(const SceneTableSurface& table, const Vec3d& point, double& u, double& v) noexcept;
    Vec3d ScenePreviewForward(const SceneTableSurface& table) const;

    // --- Rays and points --------------------------------------------------------------------
    static bool PlacementSampleFresh(const HandPoseSample& s, double now) noexcept;
    static bool HasValidNativePlacementAim(const HandPoseSample& s) noexcept;
    static bool HasUsablePlacementAim(const HandPoseSample& s) noexcept;
    PlacementRay PlacementUiRay(const HandPoseSample& s) const;
    PlacementRay PlacementRayOf(const HandPoseSample& s) const;
    PlacementRay PlacementDragRay(const HandPoseSample& s) const;
    bool PlacementPoint(const HandPoseSample& s, const PlacementRay& ray, Vec3d& point) const;

    // --- Reading ----------------------------------------------------------------------------
    PlacementStage Stage() const noexcept { return _stage; }
    const TablePlacementDraft& Draft() const noexcept { return _draft; }
    const std::string& Message() const noexcept { return _message; }
    const std::shared_ptr<CalibrationResult>& Result() const noexcept { return _result; }
    bool SceneBound() const noexcept { return _sceneBound; }
    const SceneTableSurface& Table() const noexcept { return _table; }
    Handedness PlacementHand() const noexcept { return _placementHand; }
    int32_t ActiveHand() const noexcept { return _activeHand; }
    int32_t DragCorner() const noexcept { return _dragCorner; }
    int32_t DwellHand() const noexcept { return _dwellHand; }
    int32_t PointerHand() const noexcept { return _pointerHand; }
    PlacementAction PointerAction() const noexcept { return _pointerAction; }
    bool MappedUndoNeedsMove() const noexcept { return _mappedUndoNeedsMove; }
    double FlatAt() const noexcept { return _flatAt; }
    const std::string& ShownTitle() const noexcept { return _shownTitle; }
    const std::string& ShownBody() const noexcept { return _shownBody; }
    PlacementPointerState ShownPointerState() const noexcept { return _shownPointerState; }

private:
    // --- Pieces of the frame ----------------------------------------------------------------
    void RefreshPlacementAim(const HandPoseSample& left, const HandPoseSample& right, double now);
    void RefreshPlacementView(double now);
    void RenderPlacementPointer(double now);
    void ProcessPlacementHand(const HandPoseSample& s, int32_t hand, double now);
    void ProcessPlacementDwell(const HandPoseSample& s, int32_t hand, bool blocked, double now);
    bool MovePlacementCorner(int32_t corner, const Vec3d& point);
    void PlacementPointerFeedback(int32_t hand, bool committed, double now);
    void ObserveFlatHand(const HandPoseSample& s, int32_t hand, double now);
    void UpdateMappedPlacement(double now);
    void ResetMappedPlacement() noexcept;
    bool AllowMappedPreviewAfterUndo(const HandPoseSample& left, const HandPoseSample& right, double now);
    bool CornersWithinSceneTable() const;
    bool GestureActive() const noexcept { return _activeHand >= 0; }

    IPlacementPanel& _panel;
    IPlacementHost& _host;
    IPlacementSceneTables* _sceneTables;
    std::shared_ptr<CalibrationTuning> _tuning;

    // --- Stage and draft --------------------------------------------------------------------
    PlacementStage _stage = PlacementStage::Choose;
    TablePlacementDraft _draft;
    std::shared_ptr<CalibrationResult> _result;
    std::string _message;
    bool _sceneBound = false;
    SceneTableSurface _table;
    Handedness _placementHand = Handedness::Right;
    std::array<Vec3d, 4> _corners{};

    // --- Gestures ---------------------------------------------------------------------------
    std::array<PlacementPinch, 2> _pinches{PlacementPinch(Handedness::Left), PlacementPinch(Handedness::Right)};
    std::array<PlacementDwell, 2> _dwells{PlacementDwell(Handedness::Left), PlacementDwell(Handedness::Right)};
    int32_t _dwellHand = -1;
    int32_t _manualEntryHand = -1;
    Vec3d _manualEntryWrist;
    int32_t _activeHand = -1;
    PlacementAction _pressedAction = PlacementAction::None;
    bool _pendingPoint = false;
    int32_t _pressHand = 1;
    Vec3d _pressPoint;
    float _pressRadius = DefaultTipRadiusM;
    int32_t _dragCorner = -1;
    bool _dragDirect = false;
    Vec3d _dragOffset;
    bool _gestureNativeAim = false;
    bool _aiming = false;
    bool _appFocused = true;
    bool _headMounted = true;

    // --- Pointer ----------------------------------------------------------------------------
    int32_t _pointerHand = -1;
    PlacementRay _pointerRay;
    Vec3d _pointerOrigin;
    PlacementAction _pointerAction = PlacementAction::None;
    bool _pointerOnCard = false;
    int32_t _feedbackHand = -1;
    PlacementPointerState _feedback = PlacementPointerState::Idle;
    double _feedbackUntil = -std::numeric_limits<double>::infinity();
    PlacementPointerState _shownPointerState = PlacementPointerState::Idle;

    // --- Flat hand and saved-table hold -----------------------------------------------------
    std::array<Vec3d, 2> _flatAnchors{};
    std::array<double, 2> _flatSince{-1.0, -1.0};
    Vec3d _flatPoint;
    double _flatAt = -std::numeric_limits<double>::infinity();
    float _flatRadius = DefaultTipRadiusM;
    int32_t _flatHand = 1;
    double _mappedTouchSince = -1.0;
    double _mappedTouchLast = -1.0;
    Vec3d _mappedTouchPoint;
    int32_t _mappedTouchHand = -1;
    bool _mappedUndoNeedsMove = false;
    std::array<bool, 2> _mappedUndoHasAnchor{false, false};
    std::array<Vec3d, 2> _mappedUndoWrists{};

    // --- What the panel shows ---------------------------------------------------------------
    std::string _shownTitle;
    std::string _shownBody;
};

} // namespace Duskvane::Interaction
