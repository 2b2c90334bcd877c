// The rally flags of the player's producers: a pool of small flag miniatures built once per board,
// each standing on the relief at a producer's rally point and turned away from its producer.

#include "Presentation/BoardPresenter.h"

#include "Contracts/ISimulationViewV3.h"
#include "Contracts/Ruleset.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Effects/FxKit.h"
#include "Presentation/Palette.h"
#include "Presentation/Pieces/PieceMeshLoader.h"
#include "Presentation/PresentationMath.h"
#include "Presentation/RenderSetup.h"

#include <cmath>
#include <vector>

namespace Duskvane::Presentation
{

// Decides whether rally flags can be shown and keeps the pool that shows them. The first
// successful check loads the flag mesh, recolours it, creates one shared material and fills a
// fixed set of inactive scene nodes; later checks reuse them. PlaceRallyFlag then poses one slot
// for a producer, and HideRallyFlags switches off the slots from a given index upward. Placing
// needs a filled pool, so EnsureRallyFlags must have succeeded first.
void BoardPresenter::SyncRally()
{
    // The order matters: EnsureRallyFlags runs last, so nothing is loaded for a battle whose rules
    // have no rally points.
    _rallyOn = _simV3 != nullptr && _battleRules != nullptr && _battleRules->Rally() && EnsureRallyFlags();
    if (!_rallyOn)
    {
        HideRallyFlags(0);
    }
}

bool BoardPresenter::EnsureRallyFlags()
{
    if (_rallyPooled > 0)
    {
        return true;
    }
    // Without a relief there is no parent for the flags. That case returns before _rallyTried is
    // set, so a later call can still build them.
    if (_rallyTried || _relief == nullptr)
    {
        return false;
    }
    // Set before loading, so a missing mesh or shader is not looked up again on every sync.
    _rallyTried = true;
    std::unique_ptr<Platform::Mesh> mesh = LoadRallyMesh(_lookLinear);
    if (mesh == nullptr)
    {
        return false;
    }
    // The raw pointer is taken before the move, which leaves mesh null. _ownedMeshes then owns the
    // flag mesh; it is not added to _lookMeshes, so RebuildLooks does not destroy it.
    _rallyMesh = mesh.get();
    _ownedMeshes.push_back(std::move(mesh));
    _rallyMaterial = CreateRallyMaterial();
    if (_rallyMaterial == nullptr)
    {
        WarnRally(std::string(RallyShaderName) + " is unavailable; rally flags stay off");
        return false;
    }
    _rallyBlock = std::make_unique<Platform::PropertyBlock>();
    _rallyRoot = RenderSetup::MarkGenerated(GetScene().CreateNode(std::string(RallyRootName), _relief));
    for (int32_t k = 0; k < RallyFlagCapacity; ++k)
    {
        Platform::MeshRenderer* renderer = nullptr;
        Platform::SceneNode* flag = RenderSetup::CreateMeshObject(std::string(RallyFlagName), _rallyRoot,
                                                                  _rallyMesh, _rallyMaterial.get(), renderer);
        RenderSetup::MarkGenerated(flag);
        flag->SetActive(false);
        _rallyFlags[static_cast<size_t>(k)] = flag;
        _rallyRenderers[static_cast<size_t>(k)] = renderer;
        // Mirrors the node's active state, letting PlaceRallyFlag and HideRallyFlags call
        // SetActive only on a change.
        _rallyActive[static_cast<size_t>(k)] = false;
        RegisterProp(flag);
    }
    // Set only after every slot is filled, so a non-zero count guarantees that the accessors and
    // loops below it see finished entries.
    _rallyPooled = RallyFlagCapacity;
    return true;
}

// Returns null after a warning when the resource is missing or its loader throws; otherwise the
// caller receives ownership of a mesh with its zone colours baked in.
std::unique_ptr<Platform::Mesh> BoardPresenter::LoadRallyMesh(bool linear)
{
    const std::string path =
        "Fx/" + std::string(FxMeshes::FileName(FxMesh::RallyFlag).value_or(std::string_view()));
    std::shared_ptr<const Platform::TextResource> bytes = Platform::Resources::Default()->LoadText(path);
    if (bytes == nullptr)
    {
        WarnRally("Resources/" + path + ".bytes is missing; rally flags stay off");
        return nullptr;
    }
    std::unique_ptr<Platform::Mesh> mesh;
    try
    {
        mesh = PieceMeshLoader::Load(bytes->Bytes(), std::string(RallyMaterialName));
    }
    catch (const std::exception& failure)
    {
        WarnRally("Resources/" + path + ".bytes is unreadable (" + failure.what() +
                  "); rally flags stay off");
    }
    // Reached after a failed parse too, because the catch block does not return, so the resource
    // is released on both paths.
    Platform::Resources::Release(bytes);
    if (mesh == nullptr)
    {
        return nullptr;
    }
    RenderSetup::MarkGenerated(mesh.get());
    // Must come before the recolouring below, which reads the baked colours and replaces only two
    // zones.
    FxKit::BakeZones(mesh.get(), linear);
    // The skin in ceramic and the cloth in the player's colour; the other zones keep their bake.
    std::vector<Platform::Vector4> uvs;
    mesh->GetUVs(0, uvs);
    std::vector<Platform::Color32> colors(mesh->Colors().begin(), mesh->Colors().end());
    // The shorter of the two arrays sets the limit, so a mesh lacking UVs or colours is left as it
    // is.
    const size_t n = std::min(uvs.size(), colors.size());
    for (size_t i = 0; i < n; ++i)
    {
        // The zone is stored in u as quarters and rounded to the nearest: 0.75 gives 3, the cloth,
        // and 0.1 gives 0, the skin. v carries the brightness.
        const auto zone = static_cast<int32_t>(std::nearbyint(uvs[i].x * 4.0f));
        const float brightness = PresentationMath::Clamp01(uvs[i].y);
        if (zone == 0)
        {
            colors[i] = Palette::Vertex(Palette::Scale(Palette::Ceramic, brightness), linear, 1.0f);
        }
        else if (zone == 3)
        {
            colors[i] =
                Palette::Vertex(Palette::Scale(Palette::Team(Side::Player), brightness), linear, 1.0f);
        }
    }
    mesh->SetColors(colors);
    return mesh;
}

std::unique_ptr<Platform::Material> BoardPresenter::CreateRallyMaterial()
{
    const std::shared_ptr<const Platform::Shader> shader = Platform::ShaderLibrary::Find(RallyShaderName);
    if (shader == nullptr || !shader->IsSupported())
    {
        return nullptr;
    }
    auto material = std::make_unique<Platform::Material>(shader, std::string(RallyMaterialName));
    RenderSetup::MarkGenerated(material.get());
    material->SetInstancingEnabled(false);
    Platform::Texture2D* atlas = Platform::RenderResources::LoadTexture("Fx/fx_atlas");
    const FxRect patch = SolidPatch();
    // A patch without positive width and height, or a missing atlas, leaves the texture and frame
    // unset; the material is still returned.
    if (atlas != nullptr && patch.U1 > patch.U0 && patch.V1 > patch.V0)
    {
        material->SetTexture(RenderSetup::BaseMapId, atlas);
        material->SetVector(FrameRectId, {patch.U0, patch.V0, patch.U1, patch.V1});
    }
    material->SetColor(RenderSetup::BaseColorId, Platform::Color(1.0f, 1.0f, 1.0f, 1.0f));
    material->SetFloat(VertexPivotId, 0.0f);
    material->SetFloat(RoundnessId, 0.0f);
    material->SetFloat(LightAmountId, 1.0f);
    material->SetFloat(Platform::ShaderProperty::ToId("_DvProject"), 1.0f);
    material->SetFloat(Platform::ShaderProperty::ToId("_DvPivotRise"), 1.0f);
    material->SetFloat(Platform::ShaderProperty::ToId("_DvLayer"), 0.0f);
    return material;
}

// Reads the catalogue's solid UV rectangle, and returns a default FxRect when the text is missing
// or does not parse.
FxRect BoardPresenter::SolidPatch()
{
    std::shared_ptr<const Platform::TextResource> text = Platform::Resources::Default()->LoadText("Fx/fx");
    if (text == nullptr)
    {
        return {};
    }
    FxCatalog catalog;
    std::optional<std::string> error;
    const bool parsed = FxKit::ParseCatalog(text->Text(), &catalog, error);
    Platform::Resources::Release(text);
    return parsed ? catalog.SolidUv : FxRect{};
}

void BoardPresenter::WarnRally(const std::string& message)
{
    // One flag covers all rally warnings, so after the first message any different one is dropped
    // as well.
    if (s_rallyWarned)
    {
        return;
    }
    s_rallyWarned = true;
    Platform::Log::Warning("[Duskvane.Presentation] " + message);
}

// Expects k to be a filled slot, as it indexes the arrays without a check. Position, scale and
// opacity are worked out anew on each call.
void BoardPresenter::PlaceRallyFlag(int32_t k, EntityVisual& producer)
{
    const auto slot = static_cast<size_t>(k);
    const float x = _geo->MmToMeters(static_cast<float>(producer.RallyPoint.X));
    const float z = _geo->MmToMeters(static_cast<float>(producer.RallyPoint.Z));
    Platform::SceneNode* flag = _rallyFlags[slot];
    if (!_rallyActive[slot])
    {
        flag->SetActive(true);
        _rallyActive[slot] = true;
    }
    const float dx = x - producer.X;
    const float dz = z - producer.Z;
    // Points from the producer towards the flag: a flag straight along +Z gives atan2(dz, 0), a
    // quarter turn. Within about a micrometre the direction is meaningless, so facing falls back
    // to 0.
    const float facing = dx * dx + dz * dz > 1e-12f ? std::atan2(dz, dx) : 0.0f;
    // RevealScale is given the time remaining, not the age; once RallyAge reaches RevealDuration
    // the flag stays at full scale.
    const float s =
        producer.RallyAge < RevealDuration ? RevealScale(RevealDuration - producer.RallyAge) : 1.0f;
    const float scale = _geo->ModelScale();
    const float squash = MiniatureSquash(x, z);
    flag->SetLocalPose({x, UnitBase(x, z), z},
                       Platform::Quaternion::AngleAxis(PresentationMath::FacingToYawDegrees(facing),
                                                       Platform::Vector3::Up()));
    // The squash applies to height alone, so the flag flattens without narrowing.
    flag->SetLocalScale({s * scale, s * scale * squash, s * scale});
    // A selected producer's flag is fully opaque. Otherwise it fades as RallyTimer runs below
    // RallyFadeSeconds: half the time left gives 0.5.
    const float opacity =
        producer.Selected ? 1.0f : PresentationMath::Clamp01(producer.RallyTimer / RallyFadeSeconds);
    // One property block serves all flags, so the colour has to be written immediately before it
    // is set on this slot's renderer.
    _rallyBlock->SetColor(RenderSetup::BaseColorId, Platform::Color(1.0f, 1.0f, 1.0f, opacity));
    _rallyRenderers[slot]->SetPropertyBlock(*_rallyBlock);
    producer.RallyFlagX = x;
    producer.RallyFlagZ = z;
}

void BoardPresenter::HideRallyFlags(int32_t from)
{
    // A negative start is raised to 0, and an unbuilt pool has a count of 0, so the loop then does
    // nothing.
    for (int32_t k = std::max(from, 0); k < _rallyPooled; ++k)
    {
        const auto slot = static_cast<size_t>(k);
        if (!_rallyActive[slot])
        {
            continue;
        }
        if (_rallyFlags[slot] != nullptr)
        {
            _rallyFlags[slot]->SetActive(false);
        }
        _rallyActive[slot] = false;
    }
}

Platform::SceneNode* BoardPresenter::RallyFlag(int32_t k) const noexcept
{
    // An index outside the filled pool gives null rather than reading past the array.
    return k >= 0 && k < _rallyPooled ? _rallyFlags[static_cast<size_t>(k)] : nullptr;
}

Platform::MeshRenderer* BoardPresenter::RallyRenderer(int32_t k) const noexcept
{
    return k >= 0 && k < _rallyPooled ? _rallyRenderers[static_cast<size_t>(k)] : nullptr;
}

} // namespace Duskvane::Presentation
