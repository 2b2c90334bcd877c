/*
 * Builds and drives a node chain of root, pivot and body: yaw is written to the pivot's rotation
 * and recoil to the body's local x, so a kick follows wherever the turret points. Bind and Unbind
 * show and hide a pooled rig, and both go through ResetPose, so no aim or recoil carries over from
 * one look to the next. Aim and recoil advance separately, through SetAimYaw and Tick, and each
 * needs its own call per frame.
 */
#include "Presentation/Pieces/TurretRig.h"

#include "Contracts/Errors.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/Pieces/TurretRigMath.h"
#include "Presentation/RenderSetup.h"

#include <utility>

namespace Duskvane::Presentation
{

// The mesh filter is asked of the turret renderer once, here, and kept. With a null renderer there
// is no filter, and the part mesh methods then do nothing or give null.
TurretRig::TurretRig(Platform::SceneNode* root, Platform::SceneNode* pivot, Platform::SceneNode* body,
                     Platform::MeshRenderer* hull, Platform::MeshRenderer* turret)
    : _root(root), _pivot(pivot), _body(body), _hullRenderer(hull), _turretRenderer(turret),
      _turretFilter(turret != nullptr ? turret->Filter() : nullptr)
{
}

// The parent itself serves as the root, so no extra node is made for it, and the hull renderer
// stays null.
std::unique_ptr<TurretRig> TurretRig::CreatePooled(Platform::SceneNode* parent)
{
    if (parent == nullptr)
    {
        throw ArgumentNullError("parent");
    }
    Platform::Scene& scene = parent->GetScene();
    Platform::SceneNode* pivot = RenderSetup::MarkGenerated(scene.CreateNode(PivotName, parent));
    Platform::SceneNode* body = RenderSetup::MarkGenerated(scene.CreateNode(BodyName, pivot));
    body->AddComponent<Platform::MeshFilter>();
    auto* renderer = body->AddComponent<Platform::MeshRenderer>();
    RenderSetup::ConfigureRenderer(*renderer, false);
    // Hidden until Bind supplies a mesh, a place and a scale.
    pivot->SetActive(false);
    return std::make_unique<TurretRig>(parent, pivot, body, nullptr, renderer);
}

Platform::MeshRenderer* TurretRig::AddMesh(Platform::SceneNode& node, Platform::Mesh* mesh,
                                          std::span<Platform::Material* const> materials)
{
    node.AddComponent<Platform::MeshFilter>(mesh);
    auto* renderer = node.AddComponent<Platform::MeshRenderer>();
    if (!materials.empty())
    {
        renderer->SetSharedMaterials(materials);
    }
    RenderSetup::ConfigureRenderer(*renderer, false);
    return renderer;
}

std::unique_ptr<TurretRig> TurretRig::Build(Platform::SceneNode* parent, Platform::Mesh* hull, Platform::Mesh* turret,
                                            Platform::Vector3 pivot, std::span<Platform::Material* const> materials,
                                            float modelScale, std::string name)
{
    if (hull == nullptr)
    {
        throw ArgumentNullError("hull");
    }
    if (turret == nullptr)
    {
        throw ArgumentNullError("turret");
    }
    // Without a parent the rig goes into the active scene; the error is raised only when there is
    // no such scene either.
    Platform::Scene* scene = parent != nullptr ? &parent->GetScene() : Platform::Scene::Active();
    if (scene == nullptr)
    {
        throw ArgumentNullError("parent");
    }
    Platform::SceneNode* root = RenderSetup::MarkGenerated(scene->CreateNode(std::move(name), parent));
    // The scale sits on the root, so it also shrinks the pivot's offset: with modelScale 0.5 a
    // pivot at x 2 ends up 1 unit from the root in the parent's space.
    root->SetLocalScale(Platform::Vector3::One() * modelScale);
    Platform::MeshRenderer* hullRenderer = AddMesh(*root, hull, materials);
    Platform::SceneNode* pivotNode = RenderSetup::MarkGenerated(scene->CreateNode(PivotName, root));
    pivotNode->SetLocalPosition(pivot);
    Platform::SceneNode* body = RenderSetup::MarkGenerated(scene->CreateNode(BodyName, pivotNode));
    Platform::MeshRenderer* turretRenderer = AddMesh(*body, turret, materials);
    return std::make_unique<TurretRig>(root, pivotNode, body, hullRenderer, turretRenderer);
}

// Unlike Build, the scale goes on the pivot node, which leaves the pivot's own offset alone:
// pivotLocal is in the root's units, and x 2 stays 2 at any modelScale.
void TurretRig::Bind(Platform::Mesh* part, Platform::Vector3 pivotLocal, float modelScale,
                     std::span<Platform::Material* const> materials)
{
    if (_turretFilter != nullptr)
    {
        _turretFilter->SetSharedMesh(part);
    }
    // An empty span keeps the materials of the previous look.
    if (_turretRenderer != nullptr && !materials.empty())
    {
        _turretRenderer->SetSharedMaterials(materials);
    }
    if (Platform::SceneNode* pivot = Pivot(); pivot != nullptr)
    {
        pivot->SetLocalPosition(pivotLocal);
        pivot->SetLocalScale(Platform::Vector3::One() * modelScale);
    }
    // Posed before it is shown, so that the new part does not appear with the old yaw or kick.
    ResetPose();
    if (Platform::SceneNode* pivot = Pivot(); pivot != nullptr)
    {
        pivot->SetActive(true);
    }
}

// The mesh and materials stay on the body; only the pose and visibility change.
void TurretRig::Unbind()
{
    ResetPose();
    if (Platform::SceneNode* pivot = Pivot(); pivot != nullptr)
    {
        pivot->SetActive(false);
    }
}

void TurretRig::ResetPose()
{
    // Infinity lies past any recoil duration, so Recoiling() is false. Tick then returns early,
    // which is why the body has to be put back here.
    _recoilTime = std::numeric_limits<float>::infinity();
    PlaceBody(0.0f);
    SnapYaw(0.0f);
}

void TurretRig::SetAimYaw(float targetYawDeg, float dt)
{
    // At the default 180 degrees per second and dt 0.1, a yaw of 0 aimed at 90 moves to 18.
    _yawDeg = TurretRigMath::Slew(_yawDeg, targetYawDeg, SlewDegPerSecond, dt);
    ApplyYaw();
}

void TurretRig::SnapYaw(float yawDeg)
{
    _yawDeg = TurretRigMath::WrapDeg(yawDeg);
    ApplyYaw();
}

// Recoil() only resets the clock; the body moves at the next Tick.
void TurretRig::Tick(float dt)
{
    if (!Recoiling())
    {
        return;
    }
    // A zero, negative or NaN dt leaves the clock as it is, and the body is placed again at the
    // same offset.
    if (dt > 0.0f)
    {
        _recoilTime += dt;
    }
    PlaceBody(RecoilOffset());
    if (_recoilTime >= TurretRigMath::RecoilSeconds)
    {
        PlaceBody(0.0f);
    }
}

float TurretRig::RecoilOffset() const noexcept
{
    return TurretRigMath::RecoilOffset(_recoilTime, TurretRigMath::RecoilDistance, TurretRigMath::RecoilSeconds);
}

bool TurretRig::Recoiling() const noexcept
{
    return _recoilTime < TurretRigMath::RecoilSeconds;
}

Platform::Mesh* TurretRig::PartMesh() const noexcept
{
    return _turretFilter != nullptr ? _turretFilter->SharedMesh() : nullptr;
}

void TurretRig::SetPartMesh(Platform::Mesh* part)
{
    if (_turretFilter != nullptr && _turretFilter->SharedMesh() != part)
    {
        _turretFilter->SetSharedMesh(part);
    }
}

Platform::Vector3 TurretRig::TurretPointToWorld(Platform::Vector3 turretLocal) const
{
    Platform::SceneNode* body = Body();
    // Without a body the point comes back unconverted.
    return body != nullptr ? body->TransformPoint(turretLocal) : turretLocal;
}

void TurretRig::ApplyYaw()
{
    if (Platform::SceneNode* pivot = Pivot(); pivot != nullptr)
    {
        pivot->SetLocalRotation(Platform::Quaternion::AngleAxis(_yawDeg, Platform::Vector3::Up()));
    }
}

void TurretRig::PlaceBody(float back)
{
    if (Platform::SceneNode* body = Body(); body != nullptr)
    {
        // The turret points along +x, so moving back is negative x.
        body->SetLocalPosition({-back, 0.0f, 0.0f});
    }
}

} // namespace Duskvane::Presentation
