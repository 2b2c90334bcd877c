#pragma once
// The small scene structure that carries a turning turret: a pivot node "TurretPivot" that turns
// about the vertical axis, and a body node "Turret" under it that carries the turret mesh and
// kicks back along the turret's own x when it fires. Entity visuals keep one pooled rig each and
// bind their look's turret part to it; a standalone rig also carries the hull. The nodes belong
// to the rig's root; meshes and materials to the look.

#include "Platform/Math/Vector3.h"
#include "Platform/Scene/SceneRef.h"

#include <limits>
#include <memory>
#include <span>
#include <string>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class TurretRig
{
public:
    static constexpr const char* PivotName = "TurretPivot";
    static constexpr const char* BodyName = "Turret";

    TurretRig(Platform::SceneNode* root, Platform::SceneNode* pivot, Platform::SceneNode* body,
              Platform::MeshRenderer* hull, Platform::MeshRenderer* turret);

    // --- Making ---------------------------------------------------------------------------------
    // The hidden rig of an entity visual, under parent (ArgumentNullError "parent" for null),
    // with an empty mesh holder and a configured renderer on its body.
    static std::unique_ptr<TurretRig> CreatePooled(Platform::SceneNode* parent);
    // A mesh holder with the mesh and a configured renderer with the materials (when any are
    // given) on the node.
    static Platform::MeshRenderer* AddMesh(Platform::SceneNode& node, Platform::Mesh* mesh,
                                           std::span<Platform::Material* const> materials);
    // A standalone rig: the node `name` under parent, scaled by modelScale, carrying the hull,
    // with the pivot at `pivot` (model units) and the turret under it. ArgumentNullError "hull"
    // or "turret" for a missing mesh.
    static std::unique_ptr<TurretRig> Build(Platform::SceneNode* parent, Platform::Mesh* hull, Platform::Mesh* turret,
                                            Platform::Vector3 pivot, std::span<Platform::Material* const> materials,
                                            float modelScale, std::string name);

    // --- Binding a look -------------------------------------------------------------------------
    // Shows the part at pivotLocal, scaled by modelScale, in the rest pose; the materials go on
    // the turret renderer when any are given.
    void Bind(Platform::Mesh* part, Platform::Vector3 pivotLocal, float modelScale,
              std::span<Platform::Material* const> materials);
    // Rest pose, pivot hidden.
    void Unbind();
    // No recoil, the body at the pivot, yaw 0.
    void ResetPose();

    // --- Aim and recoil -------------------------------------------------------------------------
    float YawDeg() const noexcept { return _yawDeg; }
    float SlewDegPerSecond = 180.0f;
    // Turns towards the target at SlewDegPerSecond for dt seconds.
    void SetAimYaw(float targetYawDeg, float dt);
    void SnapYaw(float yawDeg);
    // A shot: the recoil starts over.
    void Recoil() noexcept { _recoilTime = 0.0f; }
    // Moves the recoil on and places the body; nothing while not recoiling.
    void Tick(float dt);
    // How far the body sits back now, in the turret's local units.
    float RecoilOffset() const noexcept;
    bool Recoiling() const noexcept;

    // --- Parts and points -----------------------------------------------------------------------
    Platform::SceneNode* Root() const noexcept { return _root.Get(); }
    Platform::SceneNode* Pivot() const noexcept { return _pivot.Get(); }
    Platform::SceneNode* Body() const noexcept { return _body.Get(); }
    Platform::MeshRenderer* HullRenderer() const noexcept { return _hullRenderer; }
    Platform::MeshRenderer* TurretRenderer() const noexcept { return _turretRenderer; }
    // The mesh in the turret's holder, or null.
    Platform::Mesh* PartMesh() const noexcept;
    // Replaces the turret mesh only when it differs.
    void SetPartMesh(Platform::Mesh* part);
    // A point of the turret's frame in world space, recoil and yaw included.
    Platform::Vector3 TurretPointToWorld(Platform::Vector3 turretLocal) const;

private:
    void ApplyYaw();
    void PlaceBody(float back);

    Platform::SceneRef<Platform::SceneNode> _root;
    Platform::SceneRef<Platform::SceneNode> _pivot;
    Platform::SceneRef<Platform::SceneNode> _body;
    Platform::MeshRenderer* _hullRenderer;
    Platform::MeshRenderer* _turretRenderer;
    float _yawDeg = 0.0f;
    float _recoilTime = std::numeric_limits<float>::infinity();
    Platform::MeshFilter* _turretFilter = nullptr;
};

} // namespace Duskvane::Presentation
