// The presenter's view hooks: following the screen-flatten switch, the frame of the view, and
// the per-frame culling of the flattened view with its widened bounds.

#include "Presentation/BoardPresenter.h"

#include "Platform/Math/Matrix4x4.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/View/ViewUniforms.h"
#include "View/ScreenFlatten.h"
#include "View/ViewCulling.h"
#include "View/ViewFeatures.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

bool DiffersOrUnset(double stored, double value) noexcept
{
    return std::isnan(stored) || stored != value;
}

} // namespace

void BoardPresenter::SyncFlattenMode()
{
    const bool on = View::ViewFeatures::ScreenFlatten();
    if (!_initialized || on == _flattenView)
    {
        return;
    }
    _flattenView = on;
    if (!on)
    {
        _screenRise = 1.0f;
        _towardVc = {0.0f, 1.0f, 0.0f};
    }
    SyncViewMode(on);
    if (_fx != nullptr && _fx->Node() != nullptr)
    {
        _fx->Node()->SetLocalPosition({0.0f, on ? _reliefLift : 0.0f, 0.0f});
    }
    SyncChartSea(on);
}

void BoardPresenter::SyncViewMode(bool on)
{
    if (_materials != nullptr)
    {
        for (Platform::Material* m : {_materials->TableOverlay(), _materials->Effects(), _materials->TopOverlay(),
                                      _materials->Miniature(), _materials->MiniatureFlash()})
        {
            ViewClipMaterials::SetKeyword(m, on);
        }
    }
    if (!on)
    {
        _hasViewFrame = false;
        SyncOverlayDepth(false);
        SyncScreenBorder(false);
        ResetViewCulling();
        SetCurtainRise(0.0);
    }
}

void BoardPresenter::SetScreenView(const View::ViewFrame& frame)
{
    _screenRise = ViewUniforms::Rise(frame.Rise);
    const Platform::Vector3 forward = ViewUniforms::VirtualCameraForwardBoard(frame.ThetaDeg);
    _towardVc = {-forward.x, -forward.y, -forward.z};
    OnViewFrame(frame);
}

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
            r[row] += std::fabs(m.At(row, col)) * e[col];
        }
    }
    out.extents = {r[0], r[1], r[2]};
    return out;
}

double BoardPresenter::SafeZeta() const noexcept
{
    const double z = _viewFrame.Zeta;
    return z > 0.0 && std::isfinite(z) ? z : 1.0;
}

View::ViewCullState BoardPresenter::Classify(const Platform::Bounds& b, bool clipOn, double growth) const noexcept
{
    const Platform::Vector3 lo = b.Min();
    const Platform::Vector3 hi = b.Max();
    return View::ViewCulling::ClassifyModelBox(_viewFrame, _viewFlatten, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, clipOn,
                                               growth);
}

void BoardPresenter::ExpandBounds(Platform::Renderer& renderer, const Platform::Bounds& local, double reach) const
{
    const Platform::Vector3 lossy = renderer.Node().LossyScale();
    const auto safe = [](float v) { return std::max(std::fabs(v), 1e-6f); };
    const float sx = safe(lossy.x);
    const float sy = safe(lossy.y);
    const float sz = safe(lossy.z);
    const double z = SafeZeta();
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
    lo.y = std::min(lo.y, floor);
    renderer.SetLocalBounds(Platform::Bounds::FromMinMax(lo, hi));
}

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
        _fx->SetBounds(Platform::Bounds({centre.x, centre.y - _reliefLift, centre.z}, size));
    }
}

void BoardPresenter::UpdateViewCulling()
{
    UpdateTerrainView();
    _visible.clear();
    if (!_flattenView)
    {
        return;
    }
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
        _clipMaterials.SyncAll();
    }
    for (CullTarget& target : _cullTargets)
    {
        const Platform::Mesh* mesh = target.Filter != nullptr ? target.Filter->SharedMesh() : nullptr;
        if (target.Renderer == nullptr || mesh == nullptr || (target.ScreenBorder && !_screenBorderShown))
        {
            continue;
        }
        const Platform::Bounds b = TransformBounds(w * target.Renderer->Node().LocalToWorldMatrix(), mesh->Bounds());
        const View::ViewCullState state = Classify(b, clipOn, growth);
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
        if (boundsChanged || target.Moving)
        {
            ExpandBounds(*target.Renderer, mesh->Bounds(), reach);
        }
    }
    _culledEntities = 0;
    const Platform::Bounds tiny({0.0f, 0.0f, 0.0f}, {0.001f, 0.001f, 0.001f});
    for (EntityVisual* v : _active)
    {
        if (v->IsHeadless())
        {
            const Platform::Bounds b({v->X, _reliefLift + v->BaseHeight, v->Z}, {0.001f, 0.001f, 0.001f});
            if (Classify(b, clipOn, growth) == View::ViewCullState::Outside)
            {
                ++_culledEntities;
                continue;
            }
            _visible.push_back(v);
            continue;
        }
        const Platform::Mesh* mesh = v->Filter != nullptr ? v->Filter->SharedMesh() : nullptr;
        const Platform::Bounds local = mesh != nullptr ? mesh->Bounds() : tiny;
        const Platform::Bounds b = TransformBounds(w * v->SceneTransform->LocalToWorldMatrix(), local);
        const View::ViewCullState state = Classify(b, clipOn, growth);
        const bool off = state == View::ViewCullState::Outside;
        if (v->Renderer != nullptr)
        {
            if (v->Renderer->ForcedOff() != off)
            {
                v->Renderer->SetForcedOff(off);
            }
            if (mesh != nullptr)
            {
                ExpandBounds(*v->Renderer, mesh->Bounds(), reach);
            }
        }
        if (off)
        {
            ++_culledEntities;
            continue;
        }
        _visible.push_back(v);
    }
}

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
        _entityRenderers.clear();
        std::vector<Platform::MeshRenderer*>& renderers = _resetScratch;
        renderers.clear();
        _miniRoot->GetComponentsInChildren(renderers, true);
        for (Platform::MeshRenderer* r : renderers)
        {
            r->SetForcedOff(false);
            r->ResetLocalBounds();
        }
    }
    for (OverlayBatch* batch : {_table.get(), _fx.get(), _top.get()})
    {
        if (batch != nullptr)
        {
            batch->ResetBounds();
        }
    }
    _culledEntities = 0;
    _boundsReach = std::numeric_limits<double>::quiet_NaN();
    _boundsZeta = std::numeric_limits<double>::quiet_NaN();
    _boundsYOffset = std::numeric_limits<double>::quiet_NaN();
}

} // namespace Duskvane::Presentation
