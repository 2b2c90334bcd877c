// The per-frame culling of the flattened view: every cull target and visual classified against
// the view window (drawn plainly, clipped at the edge or not at all), the bounds the engine culls
// by widened to take in the moved picture, and all of it undone when the view is left.

#include "Presentation/BoardPresenter.h"

#include "Platform/Math/Matrix4x4.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Render/SkinnedMeshRenderer.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/Pieces/RiggedFigure.h"
#include "Presentation/RenderSetup.h"
#include "View/ViewCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

// Decides what the flattened view draws and widens the engine's culling bounds so that a shifted
// picture is not dropped. UpdateViewCulling takes clip state and reach from the view frame, then
// runs a pass over the cull targets and one over the pieces and wrecks. Both passes bring boxes
// into presenter space, classify them against the window and switch renderers to match. Widening
// starts from unwidened bounds, the mesh's own or the recorded skinned ones, so repeated frames do
// not add up. ResetViewCulling puts renderers, materials and bounds back and marks the remembered
// view values as unset with NaN.
bool DiffersOrUnset(double stored, double value) noexcept
{
    return std::isnan(stored) || stored != value;
}

} // namespace

// Gives the axis-aligned box that encloses the transformed one: the centre moves as a point, and
// each new extent sums the old extents weighted by the absolute matrix entries of its row. A
// quarter turn about Y takes extents (2, 1, 3) to (3, 1, 2); an eighth turn takes (1, 1, 1) to
// about (1.41, 1, 1.41).
Platform::Bounds BoardPresenter::TransformBounds(const Platform::Matrix4x4& m, const Platform::Bounds& b) noexcept
{
    Platform::Bounds out;
    out.center = m.TransformPoint(b.center);
    const float e[3] = {b.extents.x, b.extents.y, b.extents.z};
    float r[3] = {0.0f, 0.0f, 0.0f};
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            // Without the absolute value, entries of opposite sign would cancel and the box would
            // come out too small.
            r[row] += std::fabs(m.At(row, col)) * e[col];
        }
    }
    out.extents = {r[0], r[1], r[2]};
    return out;
}

// Callers divide by this value, so zero, negative, infinite and NaN all become 1. NaN fails the
// first comparison already.
double BoardPresenter::SafeZeta() const noexcept
{
    const double z = _viewFrame.Zeta;
    return z > 0.0 && std::isfinite(z) ? z : 1.0;
}

// The box must be in presenter space; callers get it there with the presenter's world-to-local
// matrix.
View::ViewCullState BoardPresenter::Classify(const Platform::Bounds& b, bool clipOn, double growth) const noexcept
{
    const Platform::Vector3 lo = b.Min();
    const Platform::Vector3 hi = b.Max();
    return View::ViewCulling::ClassifyModelBox(_viewFrame, _viewFlatten, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, clipOn,
                                               growth);
}

// Widens a renderer's bounds sideways by the reach and downwards to the table. Bounds are in the
// renderer's local space, so presenter distances are divided by its scale: a reach of 0.3 at scale
// 2 adds 0.15 on each side.
void BoardPresenter::ExpandBounds(Platform::Renderer& renderer, const Platform::Bounds& local, double reach) const
{
    const Platform::Vector3 lossy = renderer.Node().LossyScale();
    // A mirrored axis has negative scale and a flattened one may have none; the absolute value and
    // the small minimum keep the divisions below finite and the widening outward.
    const auto safe = [](float v) { return std::max(std::fabs(v), 1e-6f); };
    const float sx = safe(lossy.x);
    const float sy = safe(lossy.y);
    const float sz = safe(lossy.z);
    const double z = SafeZeta();
    // Height of the renderer's node in presenter space, needed because the floor below is measured
    // from the node. With YOffset 0.1, zeta 1, height 0.2 and scale 2 the floor is -(0.001 + 0.1 +
    // 0.2) / 2 = -0.1505.
    const float a = Node().InverseTransformPoint(renderer.Node().Position()).y;
    Platform::Vector3 lo = local.Min();
    Platform::Vector3 hi = local.Max();
    const auto r = static_cast<float>(reach);
    lo.x -= r / sx;
    hi.x += r / sx;
    lo.z -= r / sz;
    hi.z += r / sz;
    // One millimetre below the table plane, wherever the picture of the model lands.
    const auto floor = static_cast<float>(-(0.001 + _viewFrame.YOffset + z * a) / sy);
    // A mesh that already reaches lower keeps its own bottom; the box is never cut.
    lo.y = std::min(lo.y, floor);
    renderer.SetLocalBounds(Platform::Bounds::FromMinMax(lo, hi));
}

// Switches the table and top overlays between a less-or-equal depth test and no depth rejection.
// The flag changes only when the materials are really written, so a call made while they are
// missing or on the fallback is tried again later.
void BoardPresenter::SyncOverlayDepth(bool spill)
{
    if (spill == _overlaysDepthTested || _materials == nullptr || _materials->UsingFallback())
    {
        return;
    }
    _overlaysDepthTested = spill;
    const float test = spill ? PresentationMaterials::CompareLessEqual : PresentationMaterials::CompareAlways;
    _materials->TableOverlay()->SetFloat(RenderSetup::ZTestId, test);
    _materials->TopOverlay()->SetFloat(RenderSetup::ZTestId, test);
}

// Gives the overlay batches one box around the whole board plus the reach. A model height h is
// pictured at YOffset + zeta * h, so picture heights are turned back by subtracting the offset and
// dividing by zeta. With YOffset 0.1, zeta 0.5 and YMax 0.4 the box runs from -0.202 to 0.65.
void BoardPresenter::SetOverlayBounds(double reach)
{
    if (_geo == nullptr)
    {
        return;
    }
    const double z = SafeZeta();
    const double w = _geo->WidthMeters();
    const double d = _geo->DepthMeters();
    const double bottom = -0.002 - _viewFrame.YOffset / z;
    double top = (_viewFrame.YMax - _viewFrame.YOffset) / z + 0.05;
    // The negated comparison also catches a NaN top; the box then gets a height of 0.3.
    if (!(bottom < top))
    {
        top = bottom + 0.3;
    }
    const double margin = reach / z + 0.01;
    const Platform::Vector3 centre{static_cast<float>(w / 2.0), static_cast<float>((bottom + top) / 2.0),
                                   static_cast<float>(d / 2.0)};
    const Platform::Vector3 size{static_cast<float>(2.0 * (w / 2.0 + margin)), static_cast<float>(top - bottom),
                                 static_cast<float>(2.0 * (d / 2.0 + margin))};
    if (_table != nullptr)
    {
        _table->SetBounds(Platform::Bounds(centre, size));
    }
    if (_top != nullptr)
    {
        _top->SetBounds(Platform::Bounds(centre, size));
    }
    if (_fx != nullptr)
    {
        // This batch gets the same box lowered by _reliefLift, the opposite of the shift
        // CullVisual adds to bring a piece's relief height into presenter space.
        _fx->SetBounds(Platform::Bounds({centre.x, centre.y - _reliefLift, centre.z}, size));
    }
}

// Tells how far sideways the picture of a box can lean: its greatest distance above or below Y0,
// times the frame's cotangent. With offset 0, zeta 1, Y0 0.1, a box from 0 to 0.4 and a cotangent
// of 0.5, the larger distance is 0.3 and the lean 0.15. A result that is not finite counts as no
// lean.
double BoardPresenter::ImageLean(const Platform::Bounds& b) const noexcept
{
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const double yOffset = finite(_viewFrame.YOffset);
    const double y0 = finite(_viewFrame.Y0);
    const double z = SafeZeta();
    const double top = yOffset + z * b.Max().y;
    const double bottom = yOffset + z * b.Min().y;
    const double lean = std::max({top - y0, y0 - bottom, 0.0}) * _viewFrame.Cot();
    return std::isfinite(lean) ? lean : 0.0;
}

// Skinned bounds are relative to the root bone where there is one, otherwise to the renderer's
// node. Reading and writing them must use this same frame.
Platform::SceneNode& BoardPresenter::SkinnedFrame(const Platform::SkinnedMeshRenderer& renderer) noexcept
{
    Platform::SceneNode* bone = renderer.RootBone();
    return bone != nullptr ? *bone : renderer.Node();
}

// Returns the bounds a skinned renderer had when first seen. ExpandSkinnedBounds overwrites the
// live bounds, so reading those again would widen them further with each frame; the first call
// must therefore come before the first widening.
Platform::Bounds BoardPresenter::SkinnedBase(const Platform::SkinnedMeshRenderer& renderer)
{
    const auto found = _skinnedBase.find(&renderer);
    if (found != _skinnedBase.end() && found->second.Renderer.Get() == &renderer)
    {
        return found->second.Base;
    }
    // A new renderer, or a new one at the address of a freed one.
    SkinnedBaseEntry entry{Platform::SceneRef<Platform::SkinnedMeshRenderer>(
                               const_cast<Platform::SkinnedMeshRenderer*>(&renderer)),
                           renderer.LocalBounds()};
    // Copied out first, because the entry is moved into the map on the next line.
    const Platform::Bounds base = entry.Base;
    _skinnedBase.insert_or_assign(&renderer, std::move(entry));
    return base;
}

// A bone can be turned any way, so its own x and z need not lie along the board. The box is
// therefore brought into presenter space, widened there and turned back into the bone's frame.
// Each turn can only enlarge it.
void BoardPresenter::ExpandSkinnedBounds(Platform::SkinnedMeshRenderer& renderer, double reach,
                                         const Platform::Matrix4x4& w)
{
    const Platform::SceneNode& frame = SkinnedFrame(renderer);
    const Platform::Bounds p = TransformBounds(w * frame.LocalToWorldMatrix(), SkinnedBase(renderer));
    const double z = SafeZeta();
    const auto e = static_cast<float>(reach / z);
    Platform::Vector3 lo = p.Min();
    Platform::Vector3 hi = p.Max();
    lo.x -= e;
    hi.x += e;
    lo.z -= e;
    hi.z += e;
    // One millimetre below the table plane, in presenter space.
    lo.y = std::min(lo.y, static_cast<float>(-(0.001 + _viewFrame.YOffset) / z));
    renderer.SetLocalBounds(TransformBounds(frame.WorldToLocalMatrix() * Node().LocalToWorldMatrix(),
                                            Platform::Bounds::FromMinMax(lo, hi)));
}

// Writes the recorded bounds back to the renderers that still live and then forgets them, so the
// next SkinnedBase call records afresh.
void BoardPresenter::RestoreSkinnedBounds()
{
    for (auto& [key, entry] : _skinnedBase)
    {
        if (Platform::SkinnedMeshRenderer* renderer = entry.Renderer.Get(); renderer != nullptr)
        {
            renderer->SetLocalBounds(entry.Base);
        }
    }
    _skinnedBase.clear();
}

// Outside the flattened view _visible stays empty, and readers have to use _active instead, as
// PerfPiecesDrawn does.
void BoardPresenter::UpdateViewCulling()
{
    UpdateTerrainView();
    _visible.clear();
    if (!_flattenView)
    {
        return;
    }
    // Without a view frame there is no window to classify against, so the active pieces count as
    // visible.
    if (!_hasViewFrame)
    {
        _visible.insert(_visible.end(), _active.begin(), _active.end());
        return;
    }
    bool clipOn = true;
    double growth = 1.0;
    View::ViewCulling::ClipState(_viewFrame, clipOn, growth);
    SyncOverlayDepth(growth > 1.0 || !clipOn);
    const double reach = View::ViewCulling::ImageReach(_viewFrame);
    bool boundsChanged = false;
    // Rewriting bounds is needed only when one of these values moved. The result is also passed to
    // the target pass, where targets that do not move are widened only then.
    if (DiffersOrUnset(_boundsReach, reach) || DiffersOrUnset(_boundsZeta, _viewFrame.Zeta) ||
        DiffersOrUnset(_boundsYOffset, _viewFrame.YOffset))
    {
        _boundsReach = reach;
        _boundsZeta = _viewFrame.Zeta;
        _boundsYOffset = _viewFrame.YOffset;
        SetOverlayBounds(reach);
        boundsChanged = true;
    }
    const Platform::Matrix4x4 w = Node().WorldToLocalMatrix();
    if (_clipMaterials.Count() > 0)
    {
        // Comes before the target pass, which may put clip materials on renderers.
        _clipMaterials.SyncAll();
    }
    CullTargetsPass(w, clipOn, growth, reach, boundsChanged);
    CullVisualsPass(w, clipOn, growth, reach);
}

// Outside turns the renderer off, Boundary gives a clippable target its clip material, and Inside
// brings back the interior one. A target that cannot be clipped is drawn whole at the edge.
void BoardPresenter::CullTargetsPass(const Platform::Matrix4x4& w, bool clipOn, double growth, double reach,
                                     bool boundsChanged)
{
    for (CullTarget& target : _cullTargets)
    {
        const Platform::Mesh* mesh = target.Filter != nullptr ? target.Filter->SharedMesh() : nullptr;
        // A screen border that is not shown is passed over and keeps its last state until it is
        // shown again.
        if (target.Renderer == nullptr || mesh == nullptr || (target.ScreenBorder && !_screenBorderShown))
        {
            continue;
        }
        const Platform::Bounds b = TransformBounds(w * target.Renderer->Node().LocalToWorldMatrix(), mesh->Bounds());
        const View::ViewCullState state = Classify(b, clipOn, growth);
        // Renderer and material are touched only when the state changes, so State must match what
        // the renderer really shows; ResetViewCulling sets both together.
        if (state != target.State)
        {
            target.Renderer->SetForcedOff(state == View::ViewCullState::Outside);
            if (target.Clippable && target.Interior != nullptr)
            {
                target.Renderer->SetSharedMaterial(state == View::ViewCullState::Boundary
                                                       ? _clipMaterials.ClipOf(target.Interior)
                                                       : target.Interior);
            }
            target.State = state;
        }
        // The floor in ExpandBounds depends on the node's height, so a moving target needs new
        // bounds even when the view stands still.
        if (boundsChanged || target.Moving)
        {
            // Border scenery may stand outside the frame's height range and lean further.
            const double r = target.ScreenBorder ? std::max(reach, ImageLean(b)) : reach;
            ExpandBounds(*target.Renderer, mesh->Bounds(), r);
        }
    }
}

// Sorts the live pieces into _visible and counts those left out. Wrecks enter neither the list nor
// the count; only their renderers are switched.
void BoardPresenter::CullVisualsPass(const Platform::Matrix4x4& w, bool clipOn, double growth, double reach)
{
    _culledEntities = 0;
    for (EntityVisual* v : _active)
    {
        if (CullVisual(*v, w, clipOn, growth, reach))
        {
            ++_culledEntities;
            continue;
        }
        _visible.push_back(v);
    }
    // A wreck keeps being culled as the window moves: one left outside shows when the player pans
    // to it, one inside goes when the window leaves it.
    for (EntityVisual* v : _wrecks)
    {
        // A headless visual has no renderer state to change here, and the result is not used for
        // wrecks.
        if (!v->IsHeadless())
        {
            CullVisual(*v, w, clipOn, growth, reach);
        }
    }
}

// Returns true when the visual lies outside the window and switches its renderers to match. A
// headless one is tested as a tiny box at its position, and nothing is switched.
bool BoardPresenter::CullVisual(EntityVisual& visual, const Platform::Matrix4x4& w, bool clipOn, double growth,
                                double reach)
{
    EntityVisual* v = &visual;
    if (v->IsHeadless())
    {
        const Platform::Bounds b({v->X, _reliefLift + v->BaseHeight, v->Z}, {0.001f, 0.001f, 0.001f});
        return Classify(b, clipOn, growth) == View::ViewCullState::Outside;
    }
    const Platform::Bounds tiny({0.0f, 0.0f, 0.0f}, {0.001f, 0.001f, 0.001f});
    const Platform::Mesh* mesh = v->Filter != nullptr ? v->Filter->SharedMesh() : nullptr;
    // With no mesh, a tiny box at the node's origin stands in, so the piece is still classified by
    // where it stands.
    Platform::Bounds b =
        TransformBounds(w * v->SceneTransform->LocalToWorldMatrix(), mesh != nullptr ? mesh->Bounds() : tiny);
    const Platform::SkinnedMeshRenderer* figure =
        v->FigureActive && v->Figure != nullptr ? v->Figure->Renderer() : nullptr;
    if (figure != nullptr)
    {
        // Joining the figure's box keeps the piece drawn while either the mesh or the figure
        // touches the window. The recorded base is used because the live bounds are already
        // widened.
        b.Encapsulate(TransformBounds(w * SkinnedFrame(*figure).LocalToWorldMatrix(), SkinnedBase(*figure)));
    }
    const bool off = Classify(b, clipOn, growth) == View::ViewCullState::Outside;
    // The main renderer's flag speaks for the whole piece. Without a main renderer there is
    // nothing to compare, so the flags are written on each call.
    const bool change = v->Renderer == nullptr || v->Renderer->ForcedOff() != off;
    if (v->SceneTransform->ChildCount() > 0)
    {
        // The list is a shared scratch buffer and must be emptied before each use.
        _entityRenderers.clear();
        v->SceneTransform->GetComponentsInChildren(_entityRenderers, true);
        for (Platform::Renderer* r : _entityRenderers)
        {
            if (change)
            {
                r->SetForcedOff(off);
            }
            if (auto* skinned = dynamic_cast<Platform::SkinnedMeshRenderer*>(r); skinned != nullptr)
            {
                // Done on each call, also for a piece that is off, because the pose and the node
                // may have moved since the last one.
                ExpandSkinnedBounds(*skinned, reach, w);
                continue;
            }
            const Platform::Mesh* own = r == v->Renderer ? mesh : r->DrawnMesh();
            if (own != nullptr)
            {
                ExpandBounds(*r, own->Bounds(), reach);
            }
        }
    }
    else if (v->Renderer != nullptr)
    {
        if (change)
        {
            v->Renderer->SetForcedOff(off);
        }
        if (mesh != nullptr)
        {
            ExpandBounds(*v->Renderer, mesh->Bounds(), reach);
        }
    }
    return off;
}

// Undoes the culling when the view is left: renderers on, interior materials and unwidened bounds
// back. Inside is the state that matches such a renderer, so the next pass starts from a true
// record.
void BoardPresenter::ResetViewCulling()
{
    for (CullTarget& target : _cullTargets)
    {
        if (target.Renderer == nullptr)
        {
            continue;
        }
        target.Renderer->SetForcedOff(false);
        if (target.Clippable && target.Interior != nullptr && target.Renderer->SharedMaterial() != target.Interior)
        {
            target.Renderer->SetSharedMaterial(target.Interior);
        }
        target.Renderer->ResetLocalBounds();
        target.State = View::ViewCullState::Inside;
    }
    if (_miniRoot != nullptr)
    {
        // Walks the node tree instead of the piece lists, so a renderer under _miniRoot is reset
        // even if its visual is in neither _active nor _wrecks.
        _entityRenderers.clear();
        _miniRoot->GetComponentsInChildren(_entityRenderers, true);
        for (Platform::Renderer* r : _entityRenderers)
        {
            r->SetForcedOff(false);
            const auto* skinned = dynamic_cast<const Platform::SkinnedMeshRenderer*>(r);
            const auto found = skinned != nullptr ? _skinnedBase.find(skinned) : _skinnedBase.end();
            // The map is keyed by address, so the stored reference must also still point to this
            // renderer before its bounds are used.
            if (found != _skinnedBase.end() && found->second.Renderer.Get() == skinned)
            {
                r->SetLocalBounds(found->second.Base);
            }
            else
            {
                r->ResetLocalBounds();
            }
        }
        _entityRenderers.clear();
    }
    // Figures freed since they were first seen leave nothing behind.
    std::erase_if(_skinnedBase, [](const auto& item) { return item.second.Renderer.Get() == nullptr; });
    for (OverlayBatch* batch : {_table.get(), _fx.get(), _top.get()})
    {
        if (batch != nullptr)
        {
            batch->ResetBounds();
        }
    }
    _culledEntities = 0;
    // NaN equals no value, so the next frame with a view widens the bounds that were just reset,
    // even if the view itself has not changed.
    _boundsReach = std::numeric_limits<double>::quiet_NaN();
    _boundsZeta = std::numeric_limits<double>::quiet_NaN();
    _boundsYOffset = std::numeric_limits<double>::quiet_NaN();
}

} // namespace Duskvane::Presentation
