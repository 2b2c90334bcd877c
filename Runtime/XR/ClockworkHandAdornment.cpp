/*
 * Places a plate on each hand by joining two inputs: joint poses delivered by the hand-tracking
 * callback and hand samples passed in by the caller. OnHands caches the joints, their arrival time
 * and a validity flag; UpdateVisuals loads the resources on the first permitted call, keeps the
 * link bound and then poses or hides the plates from that cache. Index 0 is the left hand and 1
 * the right in the per-hand arrays. The caller has to ask again every frame, or LateUpdate hides
 * the plates. A failed load is final, while a lost link is tried again on the next permitted
 * update.
 */
#include "XR/ClockworkHandAdornment.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/XR/CameraRig.h"
#include "XR/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace Duskvane::XR
{

using Interaction::HandPoseSample;
using Platform::Quaternion;
using Platform::Vector3;

namespace
{

bool Finite(Vector3 v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Fresh(double age) noexcept
{
    return std::isfinite(age) && age >= 0.0 && age <= ClockworkHandAdornment::FreshSeconds;
}

} // namespace

ClockworkHandAdornment::ClockworkHandAdornment() = default;

// The callback handed to the link captures this, so the link is dropped before the object goes
// away.
ClockworkHandAdornment::~ClockworkHandAdornment()
{
    Unbind();
}

// --- Orchestration ---------------------------------------------------------------------------

void ClockworkHandAdornment::Configure(const Platform::TrackingSpace* trackingSpace, float depthBiasM)
{
    _trackingSpace = trackingSpace;
    if (!std::isfinite(depthBiasM) || depthBiasM < 0.0f)
    {
        _depthBiasM = 0.0f;
    }
    else
    {
        _depthBiasM = std::min(depthBiasM, MaxDepthBiasM);
    }
    // Before loading there is no material to update; the stored bias is then applied by Load.
    if (_material)
    {
        _material->SetFloat(Platform::ShaderProperty::ToId(DepthBiasProperty), _depthBiasM);
    }
}

void ClockworkHandAdornment::UpdateVisuals(bool permitted, const HandPoseSample& left, const HandPoseSample& right,
                                           double now)
{
    // Recorded ahead of the early returns, so a refused or failed request still counts as a
    // request for LateUpdate.
    _lastRequestFrame = Platform::Time::FrameCount();
    // A system gesture on either hand hides both plates.
    if (!permitted || left.AimSuppressed || right.AimSuppressed)
    {
        Hide();
        return;
    }
    // Nothing needs hiding here, because the failed Load has already destroyed the plates.
    if (_failed)
    {
        return;
    }
    if (!_loaded && !Load())
    {
        Hide();
        return;
    }
    Bind();
    UpdateHand(0, left, now);
    UpdateHand(1, right, now);
}

// Only switches the renderers off. Meshes, material and cached joints stay, so the next permitted
// update can show the plates without loading again.
void ClockworkHandAdornment::Hide()
{
    for (const auto& renderer : _renderers)
    {
        if (Platform::MeshRenderer* plate = renderer.Get())
        {
            plate->SetEnabled(false);
        }
    }
}

bool ClockworkHandAdornment::LeftVisible() const noexcept
{
    const Platform::MeshRenderer* plate = _renderers[0].Get();
    return plate != nullptr && plate->Enabled();
}

bool ClockworkHandAdornment::RightVisible() const noexcept
{
    const Platform::MeshRenderer* plate = _renderers[1].Get();
    return plate != nullptr && plate->Enabled();
}

void ClockworkHandAdornment::LateUpdate()
{
    if (_lastRequestFrame != Platform::Time::FrameCount())
    {
        Hide();
    }
}

// Unbinding also discards the cached joints, so after re-enabling a plate waits for a new callback
// rather than appearing at an old pose.
void ClockworkHandAdornment::OnDisable()
{
    Hide();
    Unbind();
}

// The plates go before the material because their renderers were given a raw pointer to it.
void ClockworkHandAdornment::OnDestroy()
{
    Unbind();
    DestroyPlates();
    _material.reset();
}

// --- Loading ---------------------------------------------------------------------------------

bool ClockworkHandAdornment::Load()
{
    try
    {
        const std::shared_ptr<const Platform::Shader> shader = Platform::ShaderLibrary::Find(ShaderName);
        if (!shader)
        {
            throw InvalidOperationError(std::string(ShaderMissing));
        }
        // This component owns the material and the meshes; the scene nodes created below receive
        // raw pointers, so both must outlive the nodes.
        _material = std::make_unique<Platform::Material>(shader, std::string(MaterialName));
        _material->SetFloat(Platform::ShaderProperty::ToId(DepthBiasProperty), _depthBiasM);

        const std::shared_ptr<const Platform::Resources> resources = Platform::Resources::Default();
        for (std::size_t hand = 0; hand < 2; ++hand)
        {
            const std::string_view label = hand == 0 ? LeftLabel : RightLabel;
            const std::string path = std::string(PlateResourcePrefix) + (hand == 0 ? "left" : "right");
            std::shared_ptr<const Platform::TextResource> text = resources ? resources->LoadText(path) : nullptr;
            if (!text)
            {
                throw InvalidOperationError(std::string(PlateDataMissing));
            }
            _meshes[hand] = DecodeMesh(text->Text(), label);
            Platform::Resources::Release(text);

            Platform::SceneNode* plate = Node().GetScene().CreateNode(std::string(label), &Node());
            plate->AddComponent<Platform::MeshFilter>(_meshes[hand].get());
            auto* renderer = plate->AddComponent<Platform::MeshRenderer>();
            renderer->SetSharedMaterial(_material.get());
            renderer->SetCastShadows(false);
            renderer->SetReceiveShadows(false);
            renderer->SetLightProbes(false);
            renderer->SetReflectionProbes(false);
            // Starts hidden, since the node has no hand pose until UpdateHand sets one.
            renderer->SetEnabled(false);
            _renderers[hand] = renderer;
        }
    }
    catch (const std::exception& failure)
    {
        // Rolls back whatever was built: when the right plate fails, the left one is already in
        // the scene. Setting _failed stops UpdateVisuals from trying again and repeating the
        // warning each frame.
        _failed = true;
        DestroyPlates();
        _material.reset();
        Platform::Log::Warning(std::string(DisabledWarning) + failure.what());
        return false;
    }
    _loaded = true;
    return true;
}

// Works on a half-loaded pair as well, because empty slots are skipped or reset harmlessly. Each
// node is destroyed before its mesh is released, as the mesh filter holds a raw pointer to it.
void ClockworkHandAdornment::DestroyPlates()
{
    for (std::size_t hand = 0; hand < 2; ++hand)
    {
        if (Platform::MeshRenderer* plate = _renderers[hand].Get())
        {
            plate->SetEnabled(false);
            Node().GetScene().Destroy(&plate->Node());
        }
        _renderers[hand].Reset();
        _meshes[hand].reset();
    }
}

// --- The hand-tracking service ---------------------------------------------------------------

void ClockworkHandAdornment::Bind()
{
    // A link that still holds keeps its samples. Otherwise they are cleared before linking anew,
    // so a pose from the previous service is not shown under the next one.
    if (_link.Refresh())
    {
        return;
    }
    Unbind();
    _link.LinkFirstRunning([this](Platform::HandTrackingService& from, uint32_t flags, Platform::HandsUpdateType type)
                           { OnHands(from, flags, type); });
}

void ClockworkHandAdornment::Unbind()
{
    _link.Unlink();
    _valid = {false, false};
    // With minus infinity as the sample time the age becomes infinite, which Fresh rejects.
    _sampleTime.fill(-std::numeric_limits<double>::infinity());
}

void ClockworkHandAdornment::OnHands(Platform::HandTrackingService& service, uint32_t successFlags,
                                     Platform::HandsUpdateType updateType)
{
    // Other update types leave the cached sample and its time untouched.
    if (updateType != Platform::HandsUpdateType::Regular)
    {
        return;
    }
    SampleHand(0, service.LeftHand(), (successFlags & Platform::HandTrackingService::LeftJointsUpdated) != 0);
    SampleHand(1, service.RightHand(), (successFlags & Platform::HandTrackingService::RightJointsUpdated) != 0);
}

void ClockworkHandAdornment::SampleHand(std::size_t hand, const Platform::TrackedHand& tracked, bool updated)
{
    // The time is stamped and the flag cleared before anything can return, so a callback without
    // this hand hides its plate at the next update instead of letting the last pose age out. The
    // flag is set again only once both joints have been read.
    _sampleTime[hand] = Platform::Time::UnscaledTimeAsDouble();
    _valid[hand] = false;
    _proximalPositions[hand] = Vector3::Zero();
    if (!updated || !tracked.IsTracked())
    {
        return;
    }
    Platform::Pose metacarpal;
    if (!tracked.Joint(Platform::HandJointId::MiddleMetacarpal).TryGetPose(metacarpal))
    {
        return;
    }
    _poses[hand] = metacarpal;
    Platform::Pose proximal;
    if (!tracked.Joint(Platform::HandJointId::MiddleProximal).TryGetPose(proximal))
    {
        return;
    }
    _proximalPositions[hand] = proximal.position;
    _valid[hand] = true;
}

// --- Placing a plate -------------------------------------------------------------------------

void ClockworkHandAdornment::UpdateHand(std::size_t hand, const HandPoseSample& sample, double now)
{
    Platform::MeshRenderer* plate = _renderers[hand].Get();
    if (plate == nullptr)
    {
        return;
    }
    const bool tracked = sample.Tracked && sample.HasPalmPose;
    Vector3 position;
    Quaternion rotation;
    float scale = 1.0f;
    // The sample and the cached joints are aged separately, so either one going stale hides the
    // plate. The caller's now must run on the same clock as UnscaledTimeAsDouble for the second
    // age to mean anything. Permission is passed as true because UpdateVisuals has already
    // returned without it. TryWorldPose fills the outputs only when it succeeds, and they are read
    // only then.
    bool show = _valid[hand] && _link.Running() &&
                CanShow(true, tracked, sample.Synthetic, sample.AimSuppressed, now - sample.FrameTime) &&
                Fresh(now - _sampleTime[hand]) && TryWorldPose(_poses[hand], _trackingSpace, position, rotation, scale);
    if (show)
    {
        // The proximal joint takes the same transform as the metacarpal, so that their difference
        // is a direction in world space.
        const Vector3 distal = _trackingSpace != nullptr ? _trackingSpace->TransformPoint(_proximalPositions[hand])
                                                         : _proximalPositions[hand];
        show = MatchesJointConvention(position, rotation, distal, ToVector3(sample.BackNormal));
    }
    if (!show)
    {
        plate->SetEnabled(false);
        return;
    }
    Platform::SceneNode& node = plate->Node();
    node.SetPose(position, rotation);
    node.SetLocalScale(Vector3(scale, scale, scale));
    plate->SetEnabled(true);
}

bool ClockworkHandAdornment::CanShow(bool permitted, bool tracked, bool synthetic, bool suppressed,
                                     double age) noexcept
{
    return permitted && tracked && !synthetic && !suppressed && Fresh(age);
}

// The outputs are written only on the paths that return true.
bool ClockworkHandAdornment::TryWorldPose(const Platform::Pose& pose, const Platform::TrackingSpace* node,
                                          Vector3& position, Quaternion& rotation, float& scale) noexcept
{
    const float lengthSq = pose.rotation.LengthSquared();
    // The tolerance applies to the squared length, so an all-zero rotation gives 0 and is refused.
    if (!Finite(pose.position) || !std::isfinite(lengthSq) || !(std::fabs(lengthSq - 1.0f) <= 0.001f))
    {
        return false;
    }
    if (node == nullptr)
    {
        position = pose.position;
        rotation = pose.rotation;
        scale = 1.0f;
        return true;
    }
    const Vector3 lossy = node->LossyScale();
    // Only the x scale is passed on, so y and z have to match it: (1, 1, 1.01) is refused, as is a
    // mirrored or zero scale.
    if (!Finite(lossy) || !(lossy.x > 0.0f) || !(std::fabs(lossy.y - lossy.x) <= 1e-4f) ||
        !(std::fabs(lossy.z - lossy.x) <= 1e-4f))
    {
        return false;
    }
    const Vector3 world = node->TransformPoint(pose.position);
    if (!Finite(world))
    {
        return false;
    }
    position = world;
    rotation = node->WorldRotation() * pose.rotation;
    scale = lossy.x;
    return true;
}

bool ClockworkHandAdornment::MatchesJointConvention(Vector3 jointPosition, Quaternion jointRotation,
                                                    Vector3 distalPoint, Vector3 backNormal) noexcept
{
    const Vector3 d = distalPoint - jointPosition;
    // Both vectors are normalised below, so very short ones are refused first. The limit of 1e-8
    // on the squared distance means the joints must be at least 0.1 mm apart.
    if (!Finite(d) || !Finite(backNormal) || !(d.LengthSquared() >= 1e-8f) || !(backNormal.LengthSquared() >= 0.5f))
    {
        return false;
    }
    const Vector3 forward = jointRotation.Rotate(Vector3::Forward());
    const Vector3 up = jointRotation.Rotate(Vector3::Up());
    // A dot product of 0.8 allows about 37 degrees between forward and the finger direction, and
    // 0.65 about 49 degrees between up and the back normal. A flipped joint gives a negative up
    // product and fails.
    return Vector3::Dot(forward, d.Normalized()) >= 0.8f && Vector3::Dot(up, backNormal.Normalized()) >= 0.65f;
}

} // namespace Duskvane::XR
