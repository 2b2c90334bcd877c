// The scenery props of the board: the relay tower and one crystal cluster per deposit made from
// loaded pieces, standing on the ground under them, hidden while the relief is nearly flat and
// sinking with the relief under the fingertip.

#include "Presentation/BoardPresenter.h"

#include "Platform/Math/Quaternion.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/Pieces/PieceSet.h"
#include "Presentation/PresentationMath.h"

#include <algorithm>

namespace Duskvane::Presentation
{

void BoardPresenter::BuildProps(bool wantRelay, bool wantDeposits)
{
    _relayProp = nullptr;
    _depositProps.clear();
    _depositAnchors.clear();
    _propsVisible = true;
    const float scale = _geo->ModelScale();
    if (wantRelay)
    {
        _relayX = _geo->MmToMeters(static_cast<float>(_scenario->Relay.X));
        _relayZ = _geo->MmToMeters(static_cast<float>(_scenario->Relay.Z));
        _relayProp = PieceSet::CreateProp(RelayPropId, _relief, scale, _materials.get(), _ownedMeshes);
        RegisterProp(_relayProp);
    }
    if (wantDeposits)
    {
        const std::vector<GridCell>& deposits = *_scenario->Deposits;
        for (size_t i = 0; i < deposits.size(); ++i)
        {
            Platform::SceneNode* prop = PieceSet::CreateProp(DepositPropId, _relief, scale, _materials.get(),
                                                             _ownedMeshes);
            // A deposit without its prop ends the props; the earlier ones keep theirs, so props and
            // anchors stay in step.
            if (prop == nullptr)
            {
                break;
            }
            const auto yaw = static_cast<float>(static_cast<int32_t>(i) * DepositYawStep + DepositYawStart);
            prop->SetLocalRotation(Platform::Quaternion::AngleAxis(yaw, Platform::Vector3::Up()));
            _depositProps.push_back(prop);
            Platform::Vector3 anchor = _layeredTerrain ? V3DepositAnchor(deposits[i]) : ChartDepositAnchor(deposits[i]);
            anchor.y += scale * DepositPlateTopMm * 0.001f;
            _depositAnchors.push_back(anchor);
            RegisterProp(prop);
        }
    }
    UpdateProps();
}

void BoardPresenter::RegisterProp(Platform::SceneNode* prop)
{
    if (prop == nullptr)
    {
        return;
    }
    std::vector<Platform::MeshRenderer*> renderers;
    prop->GetComponentsInChildren(renderers, true);
    for (Platform::MeshRenderer* renderer : renderers)
    {
        RegisterCullTarget(renderer, false, true, false);
    }
}

Platform::Vector3 BoardPresenter::V3DepositAnchor(GridCell cell) const
{
    const float c = _geo->CellMeters();
    const float x0 = static_cast<float>(cell.X) * c;
    const float z0 = static_cast<float>(cell.Z) * c;
    const float y = _ground.has_value() ? _ground->Footprint(x0, z0, x0 + 2.0f * c, z0 + 2.0f * c) : 0.0f;
    return {x0 + c, y, z0 + c};
}

float BoardPresenter::RelayBaseHeight() const
{
    const float x = _geo->MmToMeters(static_cast<float>(_scenario->Relay.X));
    const float z = _geo->MmToMeters(static_cast<float>(_scenario->Relay.Z));
    if (!_ground.has_value())
    {
        return _geo->SampleHeight(x, z);
    }
    // The highest ground under the relay's plinth.
    const float half = _geo->ModelScale() * RelayBaseHalfMm * 0.001f;
    return _ground->Footprint(x - half, z - half, x + half, z + half);
}

Platform::Vector3 BoardPresenter::ChartDepositAnchor(GridCell cell) const
{
    const float c = _geo->CellMeters();
    const float x0 = static_cast<float>(cell.X) * c;
    const float z0 = static_cast<float>(cell.Z) * c;
    if (_ground.has_value())
    {
        return V3DepositAnchor(cell);
    }
    // The plain relief: the highest of its nine corners under the deposit, never below the plane.
    float y = 0.0f;
    for (int32_t j = 0; j <= 2; ++j)
    {
        for (int32_t i = 0; i <= 2; ++i)
        {
            y = std::max(y, _geo->CornerHeight(cell.X + i, cell.Z + j));
        }
    }
    return {x0 + c, y, z0 + c};
}

void BoardPresenter::UpdateProps()
{
    const bool visible = _heightScale > PropMinHeightScale;
    if (visible != _propsVisible)
    {
        _propsVisible = visible;
        if (_relayProp != nullptr)
        {
            _relayProp->SetActive(visible);
        }
        for (Platform::SceneNode* prop : _depositProps)
        {
            prop->SetActive(visible);
        }
    }
    if (!visible)
    {
        return;
    }
    if (_relayProp != nullptr)
    {
        PlaceProp(_relayProp, _relayX, _relayBase, _relayZ);
    }
    for (size_t i = 0; i < _depositProps.size(); ++i)
    {
        const Platform::Vector3& anchor = _depositAnchors[i];
        PlaceProp(_depositProps[i], anchor.x, anchor.y, anchor.z);
    }
}

void BoardPresenter::PlaceProp(Platform::SceneNode* prop, float x, float baseHeight, float z)
{
    const float w = FingerWeightAt(x, z, _reliefFadeStrength);
    prop->SetLocalPosition({x, PresentationMath::FadeReliefHeight(baseHeight, _fadeFloor, w), z});
    // A prop standing above the floor flattens as it sinks; one below it keeps its shape.
    prop->SetLocalScale({1.0f, baseHeight >= _fadeFloor ? 1.0f - PropFingerSink * w : 1.0f, 1.0f});
}

int32_t BoardPresenter::PropCount() const noexcept
{
    return (_relayProp != nullptr ? 1 : 0) + static_cast<int32_t>(_depositProps.size());
}

int32_t BoardPresenter::PropKindCount() const noexcept
{
    return (_relayProp != nullptr ? 1 : 0) + (_depositProps.empty() ? 0 : 1);
}

} // namespace Duskvane::Presentation
