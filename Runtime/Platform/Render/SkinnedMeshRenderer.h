#pragma once
// Draws a rigged figure's mesh: its own shared mesh, the root bone its bounds are measured in,
// and the switches the figures set (no updates while off-screen, bone influences per vertex,
// skinned motion vectors). Skinning and animation playback are not part of the headless
// backend: the mesh is drawn as bound.

#include "Platform/Render/Mesh.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene/SceneRef.h"

#include <span>
#include <vector>

namespace Duskvane::Platform
{

class SceneNode;

class SkinnedMeshRenderer : public Renderer
{
public:
    SkinnedMeshRenderer() = default;

    Mesh* SharedMesh() const noexcept { return _mesh.Get(); }
    void SetSharedMesh(Mesh* mesh) { _mesh = RenderRef<Mesh>(mesh); }

    // The bone whose space the local bounds are in; null means the renderer's own node.
    SceneNode* RootBone() const noexcept { return _rootBone.Get(); }
    void SetRootBone(SceneNode* bone) { _rootBone = SceneRef<SceneNode>(bone); }

    // The bone nodes the mesh's vertices are weighted to, in the mesh's bone order; a destroyed
    // bone reads as null.
    int32_t BoneCount() const noexcept { return static_cast<int32_t>(_bones.size()); }
    SceneNode* GetBone(int32_t index) const noexcept
    {
        return index >= 0 && index < BoneCount() ? _bones[static_cast<std::size_t>(index)].Get() : nullptr;
    }
    void SetBones(std::span<SceneNode* const> bones)
    {
        _bones.assign(bones.begin(), bones.end());
    }

    bool UpdateWhenOffscreen() const noexcept { return _updateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool on) noexcept { _updateWhenOffscreen = on; }
    // Bone influences per vertex: 1, 2 or 4 (other values are stored as 4).
    int32_t BoneInfluences() const noexcept { return _boneInfluences; }
    void SetBoneInfluences(int32_t count) noexcept { _boneInfluences = count == 1 || count == 2 ? count : 4; }
    bool SkinnedMotionVectors() const noexcept { return _skinnedMotionVectors; }
    void SetSkinnedMotionVectors(bool on) noexcept { _skinnedMotionVectors = on; }

    // --- Renderer --------------------------------------------------------------------------
    Mesh* DrawnMesh() const noexcept override { return SharedMesh(); }

private:
    RenderRef<Mesh> _mesh;
    SceneRef<SceneNode> _rootBone;
    std::vector<SceneRef<SceneNode>> _bones;
    bool _updateWhenOffscreen = false;
    int32_t _boneInfluences = 4;
    bool _skinnedMotionVectors = true;
};

} // namespace Duskvane::Platform
