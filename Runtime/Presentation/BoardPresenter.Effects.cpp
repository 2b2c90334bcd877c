// The presenter's side of the battle effects: switching their layered half with the look,
// feeding it the view and the shown visuals, and answering the ground and anchors it asks for.

#include "Presentation/BoardPresenter.h"

#include "Platform/Render/Camera.h"
#include "Presentation/Effects/FxRenderer.h"

namespace Duskvane::Presentation
{

void BoardPresenter::SyncEffectsV3(float dt, BoardOverlays::Visuals shown)
{
    if (_lookV3 && !_fxRendererTried)
    {
        // Made once; when it cannot be made the layered half stays off until the next board.
        _fxRendererTried = true;
        _fxRenderer = FxRenderer::Create();
    }
    const bool on = _lookV3 && _fxRenderer != nullptr;
    if (_effects->V3() != on || (on && _effects->Renderer() != _fxRenderer.get()))
    {
        _effects->SetV3(on, _fxRenderer.get(), this, this);
    }
    if (!on)
    {
        return;
    }
    const Platform::Camera* camera = Platform::Camera::Main();
    const Platform::Vector3 gaze = camera != nullptr ? Node().InverseTransformDirection(camera->Forward())
                                                     : Platform::Vector3::Forward();
    _effects->SetViewState(static_cast<float>(_viewFrame.Dive), ViewerLocal(), gaze);
    _effects->Observe(shown, _wrecks, ModelMm(), dt, *_colors);
}

void BoardPresenter::TeardownEffects()
{
    _effects->Clear();
    _effects->SetV3(false, nullptr, nullptr, nullptr);
    if (_fxRenderer != nullptr)
    {
        _fxRenderer->Dispose();
        _fxRenderer.reset();
    }
    _fxRendererTried = false;
}

float BoardPresenter::GroundAt(float x, float z)
{
    return UnitBase(x, z);
}

Platform::Vector3 BoardPresenter::GroundPoint(LogicalPoint p) noexcept
{
    const float x = _geo != nullptr ? _geo->MmToMeters(static_cast<float>(p.X)) : 0.0f;
    const float z = _geo != nullptr ? _geo->MmToMeters(static_cast<float>(p.Z)) : 0.0f;
    return {x, GroundAt(x, z), z};
}

bool BoardPresenter::TryRoofFire(const EntityVisual& structure, int32_t k, Platform::Vector3& local)
{
    local = Platform::Vector3::Zero();
    Platform::Vector3 anchorMm;
    bool onTurret = false;
    if (!_dims.TryGetAnchorMm(structure.Type, "roofFire", k, anchorMm, onTurret))
    {
        return false;
    }
    Platform::Vector3 offset = anchorMm * ModelMm();
    if (!structure.IsHeadless())
    {
        const Platform::SceneNode& node = *structure.SceneObject;
        offset = node.LocalRotation() * Platform::Vector3::Scale(offset, node.LocalScale());
    }
    local = Platform::Vector3(structure.X, structure.BaseHeight, structure.Z) + offset;
    return true;
}

float BoardPresenter::RoofHeight(const EntityVisual& piece)
{
    return piece.Squash * _dims.Top(piece.Type) * ModelMm();
}

} // namespace Duskvane::Presentation
