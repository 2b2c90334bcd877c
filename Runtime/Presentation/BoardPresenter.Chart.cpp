// The chart look of the smaller product: the painted chart on its terraced relief and sea, the
// board scenery around and on it, and the ground the pieces stand on.

#include "Presentation/BoardPresenter.h"
#include "Platform/Math/Vector4.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/Chart/ChartAssets.h"
#include "Presentation/Chart/ChartMaterial.h"
#include "Presentation/Chart/ChartSet.h"
#include "Presentation/ChartGround.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/SceneryData.h"
#include "Presentation/TerrainBuilder.h"

namespace Duskvane::Presentation
{

// Sets up, updates and releases the chart look. The chart set supplies the relief and sea meshes,
// which share one chart material, and the ground made from that set tells the scenery builder how
// high the board stands. BuildChartLook dereferences the scenario, geometry and shared materials,
// so those must exist first. UpdateChartLook only feeds light and finger fade to the material and
// does nothing while the set or the material is missing, as after ReleaseChartLook.
void BoardPresenter::BuildChartLook(bool linear, bool includeRelay, bool includeCrystals)
{
    _chartSet = ChartAssets::LoadOrGenerate(_scenario.get(), _metersPerLogicalMeter);
    // Assets that came from a bake stay unmarked; only a set generated at run time has its chart,
    // relief and sea marked as generated.
    if (!_chartSet->FromBake())
    {
        RenderSetup::MarkGenerated(_chartSet->Chart());
        RenderSetup::MarkGenerated(_chartSet->Relief());
        RenderSetup::MarkGenerated(_chartSet->Sea());
    }
    _chartMaterial = ChartMaterial::Create(_chartSet.get(), nullptr);
    RenderSetup::MarkGenerated(_chartMaterial.get());
    // The material may end up without the chart shader, so the fade value is written only after
    // this test.
    const bool chartShader = ChartMaterial::IsChartShader(_chartMaterial.get());
    if (chartShader)
    {
        _chartMaterial->SetFloat(RenderSetup::FadeKeepId, 0.15f);
    }
    // The ground has to exist before the scenery is built below, because the builder takes a raw
    // pointer to it.
    _chartGround = std::make_shared<const ChartGround>(_chartSet.get());
    _ground = BoardGround::FromChart(_chartGround);
    _fadeFloor = _ground->FadeFloor();
    // Only the chart shader sinks the relief under the fingertip.
    _reliefFades = chartShader;

    // One uniform factor on the nodes sizes both meshes, which leaves the vertex data of the set
    // untouched.
    const float scale = _chartSet->MeshScale();
    for (const auto& [name, mesh] :
         {std::pair{"ChartRelief", _chartSet->Relief()}, std::pair{"ChartSea", _chartSet->Sea()}})
    {
        Platform::MeshRenderer* renderer = nullptr;
        Platform::SceneNode* node =
            RenderSetup::CreateMeshObject(name, _relief, mesh, _chartMaterial.get(), renderer);
        node->SetLocalScale({scale, scale, scale});
        RegisterCullTarget(renderer, true, false, false);
    }
    const SceneryData scenery = TerrainBuilder::Scenery(*_geo, *_scenario, linear, false, false,
                                                        _chartGround.get(), includeRelay, includeCrystals);
    std::unique_ptr<Platform::Mesh> mesh = scenery.ToMesh("Duskvane.Scenery");
    RenderSetup::MarkGenerated(mesh.get());
    Platform::MeshRenderer* renderer = nullptr;
    RenderSetup::CreateMeshObject("Scenery", _relief, mesh.get(), _materials->Scenery(), renderer);
    RegisterCullTarget(renderer, true, false, false);
    // The renderer was given a raw pointer, so the mesh must be kept alive here. Moving the
    // unique_ptr does not change the mesh's address.
    _ownedMeshes.push_back(std::move(mesh));
}

void BoardPresenter::ReleaseChartLook()
{
    // The ground was made from a raw pointer to the set, so this reference goes before the set is
    // released.
    _chartGround.reset();
    if (_chartSet != nullptr)
    {
        _chartSet->Release();
        _chartSet.reset();
    }
    RenderSetup::DestroySafe(_chartMaterial);
}

void BoardPresenter::UpdateChartLook(Platform::Vector3 keyLight, Platform::Vector4 fade)
{
    if (_chartSet == nullptr || _chartMaterial == nullptr)
    {
        return;
    }
    ChartMaterial::SetKeyLight(_chartMaterial.get(), keyLight, false);
    // fade.z is not passed on; the radius comes from FadeRadius instead.
    ChartMaterial::SetFingerFade(_chartMaterial.get(), _chartSet.get(), fade.x, fade.y, FadeRadius, fade.w);
}

float BoardPresenter::ChartMaxTerrainHeight() const noexcept
{
    return _chartSet != nullptr ? static_cast<float>(_chartSet->Metrics().MaxTerrainHeightM()) : 0.0f;
}

} // namespace Duskvane::Presentation
