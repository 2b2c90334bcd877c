/*
 * Collects one frame's effect quads and instances in storage sized at construction and turns them
 * into draws. Begin resets the counters, callers fill the three batches through their accessors
 * and the instance slots through AddInstance, and Submit moves the instances into world space and
 * issues the draws. Slots are addressed by one flat index, so Index, CapacityOfSlot and Submit
 * must agree on which slot holds what. A headless renderer leaves World and Block empty, which is
 * why Submit has to return before reaching the slots.
 */
#include "Presentation/Effects/FxRenderer.h"

#include "Platform/Render/Graphics.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/ShaderProperty.h"
#include "Presentation/Effects/FxKit.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/View/ViewUniforms.h"

#include <algorithm>
#include <string>

namespace Duskvane::Presentation
{

namespace
{

const int32_t VertexPivotId = Platform::ShaderProperty::ToId("_VertexPivot");
const int32_t RoundnessId = Platform::ShaderProperty::ToId("_Roundness");
const int32_t LightAmountId = Platform::ShaderProperty::ToId("_LightAmount");
const int32_t FrameRectId = Platform::ShaderProperty::ToId("_FrameRect");

// Debris mesh m lives in slot 3 + m, so mesh 7 uses slot 10, the last of the eleven.
constexpr int32_t FirstDebrisSlot = 3;

// Effects neither cast nor receive shadows and take no probe light.
Platform::DrawSettings EffectDraw(Platform::Material* material, int32_t layer, const Platform::Bounds& world)
{
    Platform::DrawSettings settings;
    settings.Material = material;
    settings.Layer = layer;
    settings.CastShadows = false;
    settings.ReceiveShadows = false;
    settings.LightProbes = false;
    settings.ReflectionProbes = false;
    settings.WorldBounds = world;
    return settings;
}

// All five materials get the same view values, so sprites and solid meshes share one depth layer.
void SetViewProperties(Platform::Material& material)
{
    material.SetFloat(ViewUniforms::ProjectId, 1.0f);
    material.SetFloat(ViewUniforms::PivotRiseId, 1.0f);
    material.SetFloat(ViewUniforms::LayerId, FxRenderer::ViewLayer);
}

} // namespace

FxRenderer::FxRenderer(bool headless) : _headless(headless)
{
    if (headless)
    {
        _clip = std::make_unique<FxBatch>(ClipQuads);
        _additive = std::make_unique<FxBatch>(AdditiveQuads);
        _multiply = std::make_unique<FxBatch>(MultiplyQuads);
    }
    else
    {
        _clip = std::make_unique<FxBatch>(ClipBatchName, ClipQuads);
        _additive = std::make_unique<FxBatch>(AdditiveBatchName, AdditiveQuads);
        _multiply = std::make_unique<FxBatch>(MultiplyBatchName, MultiplyQuads);
    }
    // Arrays are filled to full capacity here, so their size acts as the limit and Count marks the
    // used part. AddInstance then only overwrites elements and never allocates, which its noexcept
    // relies on. World and Block serve DrawSlot alone, so headless slots go without them.
    for (int32_t s = 0; s < GroupCount; ++s)
    {
        Slot& slot = _slots[static_cast<size_t>(s)];
        const auto capacity = static_cast<size_t>(CapacityOfSlot(s));
        slot.Local.assign(capacity, Matrix4x4::Identity());
        slot.Params.assign(capacity, Vector4());
        if (!headless)
        {
            slot.World.assign(capacity, Matrix4x4::Identity());
            slot.Block = std::make_unique<Platform::PropertyBlock>();
        }
    }
}

FxRenderer::~FxRenderer()
{
    // Dispose may already have run, by the owner or on Create's failure path, so it has to stand
    // being called twice.
    Dispose();
}

std::unique_ptr<FxRenderer> FxRenderer::Create()
{
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<FxRenderer> renderer(new FxRenderer(false));
    renderer->_kit = FxKit::Load();
    if (!renderer->CreateMaterials())
    {
        renderer->Dispose();
        return nullptr;
    }
    return renderer;
}

std::unique_ptr<FxRenderer> FxRenderer::CreateHeadless()
{
    return std::unique_ptr<FxRenderer>(new FxRenderer(true));
}

bool FxRenderer::CreateMaterials()
{
    // Missing effect meshes are not tested here: DrawSlot skips a slot without a mesh while
    // everything else still draws.
    if (_kit == nullptr || _kit->Atlas() == nullptr || _kit->Quad() == nullptr)
    {
        return false;
    }
    // The clip shader gets two materials because the sprite batch and the solid meshes need
    // different values of the same properties, such as 1 and 0 for _VertexPivot. With one shared
    // material the later write would win for both.
    _clipBatchMaterial = _kit->CreateMaterial(FxKit::ClipShaderName);
    _clipMeshMaterial = _kit->CreateMaterial(FxKit::ClipShaderName);
    _additiveMaterial = _kit->CreateMaterial(FxKit::AdditiveShaderName);
    _multiplyMaterial = _kit->CreateMaterial(FxKit::MultiplyShaderName);
    _fireballMaterial = _kit->CreateMaterial(FxKit::FireballShaderName);
    // Materials created before a failure stay in their members, and Create's call to Dispose
    // destroys them.
    if (!_clipBatchMaterial || !_clipMeshMaterial || !_additiveMaterial || !_multiplyMaterial ||
        !_fireballMaterial)
    {
        return false;
    }
    _clipBatchMaterial->SetFloat(VertexPivotId, 1.0f);
    _clipMeshMaterial->SetFloat(VertexPivotId, 0.0f);
    _clipMeshMaterial->SetFloat(RoundnessId, 0.0f);
    _clipMeshMaterial->SetFloat(LightAmountId, 1.0f);
    // Without a valid solid rectangle the property stays as CreateMaterial left it.
    const FxRect solid = _kit->Catalog().SolidUv;
    if (solid.IsValid())
    {
        _clipMeshMaterial->SetVector(FrameRectId, {solid.U0, solid.V0, solid.U1, solid.V1});
    }
    _additiveMaterial->SetFloat(VertexPivotId, 1.0f);
    _multiplyMaterial->SetFloat(VertexPivotId, 1.0f);
    for (Platform::Material* material :
         {_clipBatchMaterial.get(), _clipMeshMaterial.get(), _additiveMaterial.get(), _multiplyMaterial.get(),
          _fireballMaterial.get()})
    {
        SetViewProperties(*material);
    }
    return true;
}

// The batch objects and slots outlive this call; only the batches' resources, the materials and
// the kit go. The accessors and counters therefore stay usable, and a later Submit draws nothing
// because the materials are null.
void FxRenderer::Dispose()
{
    _clip->Release();
    _additive->Release();
    _multiply->Release();
    RenderSetup::DestroySafe(_clipBatchMaterial);
    RenderSetup::DestroySafe(_clipMeshMaterial);
    RenderSetup::DestroySafe(_additiveMaterial);
    RenderSetup::DestroySafe(_multiplyMaterial);
    RenderSetup::DestroySafe(_fireballMaterial);
    if (_kit != nullptr)
    {
        _kit->Dispose();
        _kit.reset();
    }
}

int32_t FxRenderer::CapacityOfSlot(int32_t slot) noexcept
{
    // Slots 3 to 10 all take the default branch. In total the slots hold 12 + 16 + 28 + 8 * 120 =
    // 1016 instances.
    switch (slot)
    {
    case 0:
        return FireballInstances;
    case 1:
        return MissileInstances;
    case 2:
        return ShellInstances;
    default:
        return DebrisInstancesPerMesh;
    }
}

int32_t FxRenderer::CapacityOf(Group group) noexcept
{
    return CapacityOfSlot(static_cast<int32_t>(group));
}

int32_t FxRenderer::Index(Group group, int32_t debrisMesh) noexcept
{
    // The result always lies in 0..10, so callers index _slots without a check. For debris, mesh 9
    // is clamped to 7 and gives slot 10, and -1 gives slot 3; the other groups ignore debrisMesh.
    switch (group)
    {
    case Group::Fireball:
        return 0;
    case Group::Missile:
        return 1;
    case Group::Shell:
        return 2;
    default:
        return FirstDebrisSlot + std::clamp(debrisMesh, 0, DebrisMeshes - 1);
    }
}

FxRenderer::Vector4 FxRenderer::Rect(FxSequence sequence, int32_t frame) const noexcept
{
    return _kit != nullptr ? _kit->RectVector(sequence, frame) : Vector4();
}

void FxRenderer::Begin() noexcept
{
    _clip->Begin();
    _additive->Begin();
    _multiply->Begin();
    // Only the counters are reset. Old matrices and parameters stay in the arrays until
    // overwritten, so readers must respect Count.
    for (Slot& slot : _slots)
    {
        slot.Count = 0;
        slot.Dropped = 0;
    }
}

void FxRenderer::AddInstance(Group group, const Matrix4x4& local, Vector4 parameters,
                             int32_t debrisMesh) noexcept
{
    Slot& slot = _slots[static_cast<size_t>(Index(group, debrisMesh))];
    // First come, first kept: with twelve fireballs stored, the thirteenth only raises Dropped and
    // the earlier twelve are untouched.
    if (slot.Count >= static_cast<int32_t>(slot.Local.size()))
    {
        ++slot.Dropped;
        return;
    }
    slot.Local[static_cast<size_t>(slot.Count)] = local;
    slot.Params[static_cast<size_t>(slot.Count)] = parameters;
    ++slot.Count;
}

void FxRenderer::Submit(const Matrix4x4& toWorld, const Platform::Bounds& localBounds, int32_t layer)
{
    if (_headless)
    {
        return;
    }
    // Every draw of the frame shares this one box, so localBounds must enclose all quads and
    // instances, not just those of one group.
    const Platform::Bounds world = Platform::TransformBounds(toWorld, localBounds);
    // The opaque cut-out sprites first, then what darkens and what brightens the picture.
    DrawBatch(*_clip, _clipBatchMaterial.get(), toWorld, localBounds, world, layer);
    DrawBatch(*_multiply, _multiplyMaterial.get(), toWorld, localBounds, world, layer);
    DrawBatch(*_additive, _additiveMaterial.get(), toWorld, localBounds, world, layer);
    // The kit is gone after Dispose; a null mesh then makes DrawSlot return early.
    const auto meshOf = [this](FxMesh mesh) { return _kit != nullptr ? _kit->MeshOf(mesh) : nullptr; };
    DrawSlot(0, meshOf(FxMesh::FireballIco), _fireballMaterial.get(), FxKit::FxInstanceId, toWorld, world,
             layer);
    // Missiles, shells and debris share one material. Their colours stay apart because each slot
    // passes its own property block.
    DrawSlot(1, meshOf(FxMesh::Missile), _clipMeshMaterial.get(), FxKit::FxColorId, toWorld, world, layer);
    DrawSlot(2, meshOf(FxMesh::Shell), _clipMeshMaterial.get(), FxKit::FxColorId, toWorld, world, layer);
    for (int32_t m = 0; m < DebrisMeshes; ++m)
    {
        DrawSlot(FirstDebrisSlot + m, meshOf(FxMeshes::Debris(m)), _clipMeshMaterial.get(), FxKit::FxColorId,
                 toWorld, world, layer);
    }
}

void FxRenderer::DrawBatch(FxBatch& batch, Platform::Material* material, const Matrix4x4& toWorld,
                           const Platform::Bounds& localBounds, const Platform::Bounds& world, int32_t layer)
{
    // The order of the tests matters: nothing is uploaded without a material, and the mesh is only
    // asked for after a successful upload.
    if (material == nullptr || !batch.Upload(localBounds) || batch.Mesh() == nullptr)
    {
        return;
    }
    Platform::Graphics::SubmitMesh(EffectDraw(material, layer, world), *batch.Mesh(), 0, toWorld);
}

void FxRenderer::DrawSlot(int32_t index, Platform::Mesh* mesh, Platform::Material* material,
                          int32_t propertyId, const Matrix4x4& toWorld, const Platform::Bounds& world,
                          int32_t layer)
{
    Slot& slot = _slots[static_cast<size_t>(index)];
    if (slot.Count == 0 || mesh == nullptr || material == nullptr || slot.Block == nullptr)
    {
        return;
    }
    // Each local matrix is applied first and the board's transform after it. This is redone on
    // every Submit, so the board may move between frames without the stored locals changing.
    for (int32_t i = 0; i < slot.Count; ++i)
    {
        slot.World[static_cast<size_t>(i)] = toWorld * slot.Local[static_cast<size_t>(i)];
    }
    // The whole array, so the shader's array keeps one size from frame to frame.
    slot.Block->SetVectorArray(propertyId, slot.Params);
    Platform::DrawSettings settings = EffectDraw(material, layer, world);
    settings.PropertyBlock = slot.Block.get();
    // Count limits the draw to the filled part. With five fireballs, five matrices are current and
    // drawn, though all twelve parameter entries were sent.
    Platform::Graphics::SubmitInstanced(settings, *mesh, 0, slot.World, slot.Count, 0);
}

int32_t FxRenderer::CountOf(Group group, int32_t debrisMesh) const noexcept
{
    return _slots[static_cast<size_t>(Index(group, debrisMesh))].Count;
}

int32_t FxRenderer::DebrisCount() const noexcept
{
    int32_t total = 0;
    for (int32_t m = 0; m < DebrisMeshes; ++m)
    {
        total += _slots[static_cast<size_t>(FirstDebrisSlot + m)].Count;
    }
    return total;
}

int32_t FxRenderer::DroppedPrimitives() const noexcept
{
    int32_t total =
        _clip->DroppedPrimitives() + _additive->DroppedPrimitives() + _multiply->DroppedPrimitives();
    for (const Slot& slot : _slots)
    {
        total += slot.Dropped;
    }
    return total;
}

int32_t FxRenderer::InstancedDrawCount() const noexcept
{
    // This counts filled slots, not draws issued: a slot whose mesh is missing is still included,
    // and headless renderers report a number too.
    return static_cast<int32_t>(
        std::count_if(_slots.begin(), _slots.end(), [](const Slot& slot) { return slot.Count > 0; }));
}

FxRenderer::Matrix4x4 FxRenderer::LocalOf(Group group, int32_t i, int32_t debrisMesh) const noexcept
{
    const Slot& slot = _slots[static_cast<size_t>(Index(group, debrisMesh))];
    // The upper bound is Count, not the array size, so leftovers of earlier frames stay hidden:
    // with two instances stored, i = 2 gives identity.
    return i >= 0 && i < slot.Count ? slot.Local[static_cast<size_t>(i)] : Matrix4x4::Identity();
}

FxRenderer::Vector4 FxRenderer::ParamsOf(Group group, int32_t i, int32_t debrisMesh) const noexcept
{
    const Slot& slot = _slots[static_cast<size_t>(Index(group, debrisMesh))];
    return i >= 0 && i < slot.Count ? slot.Params[static_cast<size_t>(i)] : Vector4();
}

} // namespace Duskvane::Presentation
