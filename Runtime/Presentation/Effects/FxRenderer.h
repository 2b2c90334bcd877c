#pragma once
// The drawing back end of the larger battle effects. Every frame the effects clear it, write
// each visible sprite as a quad into one of three quad batches (by blend: clip, additive,
// multiply) and each visible solid effect (fireball, missile, shell, debris chunk) as one
// instance into a fixed-size group, then submit everything with the board's effects transform:
// one draw per non-empty batch and one instanced draw per non-empty group. All storage is
// sized at creation; what a frame wants beyond the budgets is dropped and counted until the
// next Begin. The headless form keeps the same bookkeeping without any engine object.
//
// Frame order: Begin, any number of quads and instances, one Submit. Rect may be called at any
// time.

#include "Platform/Math/Bounds.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector4.h"
#include "Presentation/Effects/FxBatch.h"
#include "Presentation/Effects/FxCatalog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class PropertyBlock;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class FxKit;

class FxRenderer
{
public:
    using Matrix4x4 = Platform::Matrix4x4;
    using Vector4 = Platform::Vector4;

    enum class Group : int32_t
    {
        Fireball = 0,
        Missile = 1,
        Shell = 2,
        DebrisGroup = 3,
    };

    // Instance slots: 0 fireballs, 1 missiles, 2 shells, 3 + m debris mesh m.
    static constexpr int32_t GroupCount = 11;
    static constexpr int32_t DebrisMeshes = 8;
    static constexpr int32_t FireballInstances = 12;
    static constexpr int32_t MissileInstances = 16;
    static constexpr int32_t ShellInstances = 28;
    static constexpr int32_t DebrisInstancesPerMesh = 120;

    // Quad capacities of the three batches.
    static constexpr int32_t ClipQuads = 432;
    static constexpr int32_t AdditiveQuads = 96;
    static constexpr int32_t MultiplyQuads = 16;
    static constexpr int32_t MaxBatchVertices = 2176;
    static_assert((ClipQuads + AdditiveQuads + MultiplyQuads) * FxBatch::QuadVertices == MaxBatchVertices);

    static constexpr std::string_view ClipBatchName = "Duskvane.Fx.ClipBatch";
    static constexpr std::string_view AdditiveBatchName = "Duskvane.Fx.AdditiveBatch";
    static constexpr std::string_view MultiplyBatchName = "Duskvane.Fx.MultiplyBatch";

    // The effects' depth layer in the view modes' bias quanta.
    static constexpr float ViewLayer = 6.0f;

    // --- Creation and life -----------------------------------------------------------------------
    // Loads the effect kit and builds batches, instance storage and materials. Null (with the
    // kit disposed again) when the kit has no atlas or quad, or any of the four effect shaders
    // is missing or not supported.
    static std::unique_ptr<FxRenderer> Create();
    // The same bookkeeping without kit, meshes, materials or draws.
    static std::unique_ptr<FxRenderer> CreateHeadless();
    ~FxRenderer();
    FxRenderer(const FxRenderer&) = delete;
    FxRenderer& operator=(const FxRenderer&) = delete;

    // Releases the batch meshes, destroys the materials and disposes the kit.
    void Dispose();

    // --- Parts -----------------------------------------------------------------------------------
    bool Headless() const noexcept { return _headless; }
    // Null when headless or disposed.
    const FxKit* Kit() const noexcept { return _kit.get(); }
    FxBatch& Clip() noexcept { return *_clip; }
    FxBatch& Additive() noexcept { return *_additive; }
    FxBatch& Multiply() noexcept { return *_multiply; }
    const FxBatch& Clip() const noexcept { return *_clip; }
    const FxBatch& Additive() const noexcept { return *_additive; }
    const FxBatch& Multiply() const noexcept { return *_multiply; }

    // The materials (null when headless or disposed).
    Platform::Material* ClipBatchMaterial() const noexcept { return _clipBatchMaterial.get(); }
    Platform::Material* ClipMeshMaterial() const noexcept { return _clipMeshMaterial.get(); }
    Platform::Material* AdditiveBatchMaterial() const noexcept { return _additiveMaterial.get(); }
    Platform::Material* MultiplyBatchMaterial() const noexcept { return _multiplyMaterial.get(); }
    Platform::Material* FireballMaterial() const noexcept { return _fireballMaterial.get(); }

    // --- Slots -----------------------------------------------------------------------------------
    // Capacity of a group's slot (a debris slot for any value past the first three).
    static int32_t CapacityOf(Group group) noexcept;
    // The slot of a group; debris goes to 3 + debrisMesh clamped to 0..7.
    static int32_t Index(Group group, int32_t debrisMesh) noexcept;

    // The atlas rectangle (U0, V0, U1, V1) of a sequence's frame; zero without a kit.
    Vector4 Rect(FxSequence sequence, int32_t frame) const noexcept;

    // --- Frame -----------------------------------------------------------------------------------
    // Empties the three batches and every slot, and forgets the drops.
    void Begin() noexcept;
    // One instance: its board-local matrix and four parameters (a colour for the solid meshes,
    // age and variation for fireballs). A full slot counts a drop.
    void AddInstance(Group group, const Matrix4x4& local, Vector4 parameters,
                     int32_t debrisMesh = 0) noexcept;
    // Draws everything written since Begin with toWorld as the object-to-world transform, the
    // local bounds moved by it as world bounds, on the layer. Nothing when headless.
    void Submit(const Matrix4x4& toWorld, const Platform::Bounds& localBounds, int32_t layer);

    // --- Probes ----------------------------------------------------------------------------------
    int32_t CountOf(Group group, int32_t debrisMesh = 0) const noexcept;
    // Instances in all eight debris slots.
    int32_t DebrisCount() const noexcept;
    // Quads and instances dropped since Begin, over the batches and slots together.
    int32_t DroppedPrimitives() const noexcept;
    // Slots holding at least one instance (one instanced draw each).
    int32_t InstancedDrawCount() const noexcept;
    // Instance i of a slot (identity / zero outside the filled part).
    Matrix4x4 LocalOf(Group group, int32_t i, int32_t debrisMesh = 0) const noexcept;
    Vector4 ParamsOf(Group group, int32_t i, int32_t debrisMesh = 0) const noexcept;

private:
    struct Slot
    {
        std::vector<Matrix4x4> Local;
        std::vector<Vector4> Params;
        std::vector<Matrix4x4> World;
        std::unique_ptr<Platform::PropertyBlock> Block;
        int32_t Count = 0;
        int32_t Dropped = 0;
    };

    explicit FxRenderer(bool headless);

    static int32_t CapacityOfSlot(int32_t slot) noexcept;
    bool CreateMaterials();
    void DrawBatch(FxBatch& batch, Platform::Material* material, const Matrix4x4& toWorld,
                   const Platform::Bounds& localBounds, const Platform::Bounds& world, int32_t layer);
    void DrawSlot(int32_t slot, Platform::Mesh* mesh, Platform::Material* material, int32_t propertyId,
                  const Matrix4x4& toWorld, const Platform::Bounds& world, int32_t layer);

    bool _headless = true;
    std::unique_ptr<FxKit> _kit;
    std::unique_ptr<FxBatch> _clip;
    std::unique_ptr<FxBatch> _additive;
    std::unique_ptr<FxBatch> _multiply;
    std::array<Slot, GroupCount> _slots;
    std::unique_ptr<Platform::Material> _clipBatchMaterial;
    std::unique_ptr<Platform::Material> _clipMeshMaterial;
    std::unique_ptr<Platform::Material> _additiveMaterial;
    std::unique_ptr<Platform::Material> _multiplyMaterial;
    std::unique_ptr<Platform::Material> _fireballMaterial;
};

} // namespace Duskvane::Presentation
