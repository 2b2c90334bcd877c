#pragma once
// The base of the components that draw something every frame (mesh renderers, skinned mesh
// renderers, line strips): the materials per sub-mesh, the forced-off switch beside the enabled
// flag, the shadow, probe, occlusion and motion-vector switches, the sorting order, the
// local-bounds override and a per-renderer property block. A renderer draws while it is active
// and enabled, not forced off, and has something to draw.

#include "Platform/Math/Bounds.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/RenderObject.h"
#include "Platform/Scene/Component.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

class Material;
class Mesh;

class Renderer : public Component, public IFrameDrawSource
{
public:
    ~Renderer() override;

    // --- Materials (one per sub-mesh; sub-meshes past the list are not drawn) ------------------
    // The first material, or null.
    Material* SharedMaterial() const noexcept;
    // Makes the list exactly this one material (none for null).
    void SetSharedMaterial(Material* material);
    int32_t MaterialCount() const noexcept { return static_cast<int32_t>(_materials.size()); }
    // Null past the list or for a destroyed material.
    Material* GetSharedMaterial(int32_t index) const noexcept;
    // Null entries are kept as empty slots (that sub-mesh is not drawn).
    void SetSharedMaterials(std::span<Material* const> materials);
    void GetSharedMaterials(std::vector<Material*>& out) const;

    // --- Switches --------------------------------------------------------------------------
    // Rendering off without touching the enabled flag (culling code owns this one).
    bool ForcedOff() const noexcept { return _forcedOff; }
    void SetForcedOff(bool off) noexcept { _forcedOff = off; }
    bool CastShadows() const noexcept { return _castShadows; }
    void SetCastShadows(bool on) noexcept { _castShadows = on; }
    bool ReceiveShadows() const noexcept { return _receiveShadows; }
    void SetReceiveShadows(bool on) noexcept { _receiveShadows = on; }
    bool LightProbes() const noexcept { return _lightProbes; }
    void SetLightProbes(bool on) noexcept { _lightProbes = on; }
    bool ReflectionProbes() const noexcept { return _reflectionProbes; }
    void SetReflectionProbes(bool on) noexcept { _reflectionProbes = on; }
    bool DynamicOcclusion() const noexcept { return _dynamicOcclusion; }
    void SetDynamicOcclusion(bool on) noexcept { _dynamicOcclusion = on; }
    // Off forces no motion vectors for the renderer (dynamic overlays).
    bool MotionVectors() const noexcept { return _motionVectors; }
    void SetMotionVectors(bool on) noexcept { _motionVectors = on; }
    // Order among draws of the same render queue (lower first).
    int32_t SortingOrder() const noexcept { return _sortingOrder; }
    void SetSortingOrder(int32_t order) noexcept { _sortingOrder = order; }

    // --- Bounds ----------------------------------------------------------------------------
    // The override when set, else the drawn mesh's bounds (a zero box without a mesh).
    Platform::Bounds LocalBounds() const;
    void SetLocalBounds(const Platform::Bounds& bounds) noexcept;
    // Back to the mesh's own bounds.
    void ResetLocalBounds() noexcept { _hasLocalBounds = false; }
    bool HasLocalBoundsOverride() const noexcept { return _hasLocalBounds; }
    // LocalBounds() moved to world space by the node's transform.
    Platform::Bounds WorldBounds() const;

    // --- Property block --------------------------------------------------------------------
    // Takes a copy; an empty block clears the renderer's.
    void SetPropertyBlock(const PropertyBlock& block);
    void ClearPropertyBlock() noexcept;
    bool HasPropertyBlock() const noexcept { return _hasBlock; }
    // Copies the renderer's block into out (empty when it has none).
    void GetPropertyBlock(PropertyBlock& out) const;

    // --- Drawing ---------------------------------------------------------------------------
    // The mesh this renderer draws, or null.
    virtual Mesh* DrawnMesh() const noexcept = 0;
    // Active and enabled, not forced off.
    bool IsDrawing() const noexcept;

    // --- IFrameDrawSource ------------------------------------------------------------------
    // One draw per sub-mesh that has a live material, while IsDrawing() and a mesh is there.
    void RecordDraws(RenderFrame& frame) const override;

protected:
    Renderer();
    // A draw of this renderer with its switches, transform and block filled in.
    DrawSubmission MakeDraw(DrawKind kind) const;
    const PropertyBlock* BlockOrNull() const noexcept { return _hasBlock ? &_block : nullptr; }

private:
    std::vector<RenderRef<Material>> _materials;
    bool _forcedOff = false;
    bool _castShadows = true;
    bool _receiveShadows = true;
    bool _lightProbes = true;
    bool _reflectionProbes = true;
    bool _dynamicOcclusion = true;
    bool _motionVectors = true;
    int32_t _sortingOrder = 0;
    Platform::Bounds _localBounds;
    bool _hasLocalBounds = false;
    PropertyBlock _block;
    bool _hasBlock = false;
};

} // namespace Duskvane::Platform
