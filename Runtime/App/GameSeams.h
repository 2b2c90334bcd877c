#pragma once
// The calls of the game host into the pieces that are not built yet, one small seam per piece,
// each named after what it awaits. Every member is empty by default and an empty member does
// nothing; the piece that lands fills its seam (and a test may, to stand in for it).

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/SimEvent.h"
#include "Interaction/Calibration/CalibrationResult.h"
#include "Interaction/Calibration/HandSample.h"
#include "Interaction/Deck/DeckKey.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TableFrame.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{
class SceneNode;
}

namespace Duskvane::Presentation
{
class TerrainField;
}

namespace Duskvane::App
{

// A stand-in for the calibrating frame step: while a member is filled it runs instead of the
// four-corner placement (UpdatePlacement) or the three-point calibration (UpdateCalibration),
// so that a run can skip the table (the host's tests and the frame benchmark).
struct PlacementSeam
{
    std::function<void()> UpdatePlacement;
    std::function<void(const Interaction::HandSample& left, const Interaction::HandSample& right)>
        UpdateCalibration;
};

// The board presenter on the "World" object.
struct BoardPresenterSeam
{
    std::function<void(const ISimulationView& battle, float scale)> Initialize;
    std::function<void(const ISimulationView& battle)> Rebind;
    std::function<void(const SimEvent& event)> ConsumeEvent;
    std::function<void(double blend)> SetViewBlend;
    std::function<void(double alpha)> Render;
    // The presenter's inputs kept in step with the interpreter.
    std::function<void(std::span<const int32_t> ids)> SetSelection;
    std::function<void(int32_t entityId)> SetPathEntity;
    std::function<void(std::span<const int32_t> ids)> SetCandidates;
    std::function<void(std::span<const LogicalPoint> outline)> SetLasso;
    std::function<void(bool active, EntityType structure, GridCell cell, bool valid)> SetBuildPreview;
    // The finger cursor: on the map (point, height above the table, touching), or off.
    std::function<void(bool onMap, LogicalPoint point, double heightM, bool contact)> SetFingerCursor;
    std::function<void()> ClearFingerCursor;
    // The finger as a board-relative point of the rendered view.
    std::function<void(double u, double y, double v)> SetViewFinger;
    // The presenter's view heights (plain, min, max, tallest piece); false while it has none.
    std::function<bool(double& plainL, double& minL, double& maxL, double& tallestM)> ViewHeights;
    // The layered terrain's field of the battle, which the view's heights read; null for none.
    std::function<std::shared_ptr<const Presentation::TerrainField>()> TerrainHeights;
    // The board root becomes the presenter's table root.
    std::function<void()> SetTableRoot;
    // Whether the presenter of the running battle was built for the flattened view.
    std::function<bool()> BuiltForFlatten;
};

// Every seam of the game host.
struct GameSeams
{
    PlacementSeam Placement;
    BoardPresenterSeam Board;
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
