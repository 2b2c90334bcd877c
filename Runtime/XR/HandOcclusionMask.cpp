/*
 * Covers each tracked hand with overlapping spheres and submits the same instances twice, once
 * with the pre material and once with the post material. Start prepares the materials and one
 * shared sphere mesh; each LateUpdate then empties the instance list, refreshes the service link,
 * lets AddHand turn joints into matrices and submits the filled part. The joint arrays are scratch
 * space shared by both hands, so one hand must be finished before the next begins.
 */
#include "XR/HandOcclusionMask.h"

#include "Platform/Math/Bounds.h"
#include "Platform/Math/MathFunctions.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/XR/CameraRig.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::XR
{

using Platform::Vector3;

HandOcclusionMask::HandOcclusionMask() = default;

HandOcclusionMask::~HandOcclusionMask() = default;

// Lays out a top pole, rings - 1 circles of segments vertices and a bottom pole: 6 rings and 10
// segments give 2 + 5 * 10 = 52 vertices. Needs at least 2 rings and 3 segments to enclose a
// volume. The radius is 0.5, so an instance's scale equals its diameter.
std::unique_ptr<Platform::Mesh> HandOcclusionMask::BuildSphere(int32_t rings, int32_t segments)
{
    // The remainder closes each circle: with 10 segments, k = 10 on ring 1 maps back to vertex 1.
    const auto ringVertex = [segments](int32_t ring, int32_t k) // ring 1.., k 0..segments-1
    { return 1 + (ring - 1) * segments + (k % segments); };
    std::vector<Vector3> vertices;
    vertices.reserve(static_cast<std::size_t>(2 + (rings - 1) * segments));
    vertices.emplace_back(0.0f, 0.5f, 0.0f);
    for (int32_t i = 1; i < rings; ++i)
    {
        const float theta = static_cast<float>(i) * Platform::Pi / static_cast<float>(rings);
        for (int32_t j = 0; j < segments; ++j)
        {
            const float phi = static_cast<float>(j) * 2.0f * Platform::Pi / static_cast<float>(segments);
            vertices.emplace_back(0.5f * std::sin(theta) * std::cos(phi), 0.5f * std::cos(theta),
                                  0.5f * std::sin(theta) * std::sin(phi));
        }
    }
    const auto bottom = static_cast<int32_t>(vertices.size());
    vertices.emplace_back(0.0f, -0.5f, 0.0f);

    std::vector<int32_t> triangles;
    for (int32_t k = 0; k < segments; ++k)
    {
        triangles.insert(triangles.end(), {0, ringVertex(1, k + 1), ringVertex(1, k)});
    }
    for (int32_t r = 1; r < rings - 1; ++r)
    {
        for (int32_t k = 0; k < segments; ++k)
        {
            const int32_t a = ringVertex(r, k);
            const int32_t aNext = ringVertex(r, k + 1);
            const int32_t b = ringVertex(r + 1, k);
            const int32_t bNext = ringVertex(r + 1, k + 1);
            // Splits the quad between two circles along the edge from aNext to b. Both triangles
            // wind the same way as the pole fans, which keeps the recalculated normals facing one
            // way.
            triangles.insert(triangles.end(), {a, aNext, b, aNext, bNext, b});
        }
    }
    for (int32_t k = 0; k < segments; ++k)
    {
        triangles.insert(triangles.end(), {bottom, ringVertex(rings - 1, k), ringVertex(rings - 1, k + 1)});
    }

    auto mesh = std::make_unique<Platform::Mesh>(std::string(SphereName));
    mesh->SetVertices(vertices);
    mesh->SetTriangles(triangles, 0);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

void HandOcclusionMask::Start()
{
    _pre = Platform::RenderResources::LoadMaterial(PreMaterialName);
    _post = Platform::RenderResources::LoadMaterial(PostMaterialName);
    if (_pre == nullptr || _post == nullptr)
    {
        Platform::Log::Warning(MissingMaterialsWarning);
        SetEnabled(false);
        return;
    }
    _sphere = BuildSphere(6, 10);
    // One huge box: the instances are never culled as a group.
    const Platform::Bounds everywhere(Vector3::Zero(), Vector3(2000.0f, 2000.0f, 2000.0f));
    for (auto [params, material] : {std::pair{&_preParams, _pre}, std::pair{&_postParams, _post}})
    {
        params->Material = material;
        params->CastShadows = false;
        params->ReceiveShadows = false;
        params->Layer = Node().Layer();
        params->WorldBounds = everywhere;
    }
    // Set last, so LateUpdate does nothing unless both materials and the sphere exist.
    _ready = true;
}

bool HandOcclusionMask::Bind()
{
    if (_link.Refresh())
    {
        return true;
    }
    _link.Unlink();
    // No callback is passed, because LateUpdate reads the hands from the service directly.
    return _link.LinkFirstRunning(nullptr);
}

void HandOcclusionMask::LateUpdate()
{
    if (!_ready)
    {
        return;
    }
    // Cleared before binding, so a lost service leaves no instances from the previous frame.
    _count = 0;
    if (!Bind())
    {
        return;
    }
    const Platform::TrackingSpace* node = cameraRig != nullptr ? &cameraRig->TrackingSpaceNode() : nullptr;
    AddHand(_link.Service()->LeftHand(), node);
    AddHand(_link.Service()->RightHand(), node);
    if (_count == 0)
    {
        return;
    }
    Platform::Graphics::SubmitInstanced(_preParams, *_sphere, 0, _matrices, _count);
    Platform::Graphics::SubmitInstanced(_postParams, *_sphere, 0, _matrices, _count);
}

void HandOcclusionMask::AddHand(const Platform::TrackedHand& hand, const Platform::TrackingSpace* node)
{
    if (!hand.IsTracked())
    {
        return;
    }
    // Only the x scale is read, so the tracking space is taken to be uniformly scaled.
    const float scale = node != nullptr ? node->LossyScale().x : 1.0f;
    for (int32_t i = 0; i < JointCount; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        const Platform::HandJoint& joint = hand.Joint(i);
        Platform::Pose pose;
        // An unread joint keeps its old position and radius in the arrays; this flag is what stops
        // AddSegment and the palm from using them.
        _valid[at] = joint.TryGetPose(pose);
        if (!_valid[at])
        {
            continue;
        }
        _positions[at] = node != nullptr ? node->TransformPoint(pose.position) : pose.position;
        float radius = 0.0f;
        // A reported radius of zero or less counts as unmeasured and gives way to the fallback.
        const bool measured = joint.TryGetRadius(radius) && radius > 0.0f;
        _radii[at] = (measured ? scale * radius : fallbackRadius) * inflate;
    }
    for (const Chain& chain : Chains)
    {
        for (int32_t k = 0; k + 1 < chain.Count; ++k)
        {
            // Chain ids start at 1 and the arrays at 0, hence the subtraction.
            AddSegment(chain.Ids[static_cast<std::size_t>(k)] - 1, chain.Ids[static_cast<std::size_t>(k + 1)] - 1);
        }
    }
    constexpr std::size_t palm = 1; // joint id 2
    if (_valid[palm])
    {
        AddSphere(_positions[palm], palmRadius * scale);
    }
}

// Fills the gap between two joints with spheres at half the smaller radius apart, blending
// position and radius linearly. Radii of 10 and 8 mm over 30 mm give a step of 4 mm, 7.5 rounded
// up to 8 steps, and 9 spheres since both ends are included. The cap of 24 steps limits a segment
// to 25 spheres.
void HandOcclusionMask::AddSegment(int32_t a, int32_t b)
{
    const auto ia = static_cast<std::size_t>(a);
    const auto ib = static_cast<std::size_t>(b);
    if (!_valid[ia] || !_valid[ib])
    {
        return;
    }
    const float ra = _radii[ia];
    const float rb = _radii[ib];
    const float step = std::min(ra, rb) * 0.5f;
    int32_t n = 1;
    // A tiny step would make the division explode; n then stays 1 and only the two end spheres are
    // added.
    if (step > 1e-5f)
    {
        // Checked before the conversion: an infinite or undefined count is one step.
        const float steps = std::ceil(Vector3::Distance(_positions[ia], _positions[ib]) / step);
        if (std::isfinite(steps) && steps >= 2.0f)
        {
            n = static_cast<int32_t>(std::min(steps, 24.0f));
        }
    }
    const Vector3 pa = _positions[ia];
    const Vector3 pb = _positions[ib];
    for (int32_t i = 0; i <= n; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        AddSphere(pa + (pb - pa) * t, ra + (rb - ra) * t);
    }
}

void HandOcclusionMask::AddSphere(Vector3 centre, float radius)
{
    // Spheres past the capacity are dropped silently. The right hand is added second, so it is the
    // first to lose coverage.
    if (_count >= MaxInstances)
    {
        return;
    }
    const float size = 2.0f * radius;
    _matrices[static_cast<std::size_t>(_count)] =
        Platform::Matrix4x4::TRS(centre, Platform::Quaternion::Identity(), Vector3(size, size, size));
    ++_count;
}

} // namespace Duskvane::XR
