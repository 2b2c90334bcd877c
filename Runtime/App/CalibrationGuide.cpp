/*
 * Shows where the third calibration point is expected, using two line strips under one root node.
 * The constructor builds both lines once and leaves the root inactive; Show then moves them from
 * the current near points and head, and Hide switches the root off. The outline holds world-space
 * points rewritten by each Show, while the ring keeps fixed local points and is moved and pulsed
 * through its node.
 */
#include "App/CalibrationGuide.h"

#include "App/AppShaders.h"
#include "Platform/Render/LineStrip.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "View/ViewFeatures.h"

#include <array>
#include <cmath>
#include <numbers>

namespace Duskvane::App
{

namespace
{

Platform::LineStrip* MakeLine(Platform::Scene& scene, const char* name, Platform::SceneNode* parent, float width,
                              int32_t points, bool loop, bool worldSpace, Platform::Material* material)
{
    Platform::SceneNode* node = scene.CreateNode(name, parent);
    auto* line = node->AddComponent<Platform::LineStrip>();
    line->SetWidth(width);
    line->SetPointCount(points);
    line->SetLoop(loop);
    line->SetWorldSpace(worldSpace);
    line->SetSharedMaterial(material);
    line->SetCastShadows(false);
    line->SetReceiveShadows(false);
    line->SetCapVertices(2);
    line->SetColors(Platform::Color::White(), Platform::Color::White());
    return line;
}

} // namespace

CalibrationGuide::CalibrationGuide(Platform::Scene& scene)
{
    _root = scene.CreateNode("CalibrationGuide");
    std::shared_ptr<const Platform::Shader> shader = Platform::ShaderLibrary::Find("Duskvane/Overlay");
    if (shader == nullptr)
    {
        shader = AppShaders::Unlit();
    }
    if (shader != nullptr)
    {
        _material = std::make_unique<Platform::Material>(shader, "CalibrationGuide");
        _material->SetRenderQueue(3040);
        if (_material->HasProperty("_BaseColor"))
        {
            _material->SetColor(Platform::ShaderProperty::ToId("_BaseColor"), Teal);
        }
    }
    // Five points without a loop: the fifth repeats the first to close the rectangle.
    _outline = MakeLine(scene, "Outline", _root, 0.0025f, 5, false, true, _material.get());
    _ring = MakeLine(scene, "FarTarget", _root, 0.004f, RingSegments, true, false, _material.get());
    _ringTransform = &_ring->Node();
    for (int32_t i = 0; i < RingSegments; ++i)
    {
        // Forty points lie 9 degrees apart; point 10 is at 90 degrees, (0, 0, 0.022). The loop
        // flag joins the last point to the first.
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(RingSegments);
        _ring->SetPoint(i, {RingRadius * std::cos(a), 0.0f, RingRadius * std::sin(a)});
    }
    _root->SetActive(false);
}

// Defined here because the header only forward-declares Material, and the unique_ptr needs the
// full type to delete it.
CalibrationGuide::~CalibrationGuide() = default;

double CalibrationGuide::ExpectedDepthM() noexcept
{
    return View::ViewFeatures::ScreenFlatten() ? V3ExpectedDepthM : R2ExpectedDepthM;
}

void CalibrationGuide::Show(const Interaction::Vec3d& nearLeft, const Interaction::Vec3d& nearRight,
                            const Interaction::Vec3d& head, float now)
{
    // Height is left out, so the length test and the direction along the near edge are purely
    // horizontal.
    const Interaction::Vec3d d(nearRight.X - nearLeft.X, 0.0, nearRight.Z - nearLeft.Z);
    // A NaN length fails this test too: no guide from points that are not there.
    if (!(d.LengthSquared() >= 1e-6))
    {
        Hide();
        return;
    }
    const Interaction::Vec3d u = d.Normalized();
    // Being horizontal and of unit length, u gives a w that is a level unit vector across the near
    // edge: u (1, 0, 0) gives w (0, 0, 1). If the head lies on that side, say at z 0.4 from the
    // middle, the dot product is positive and w flips to -z, away from the player.
    Interaction::Vec3d w = Interaction::Vec3d::Cross(u, Interaction::Vec3d(0.0, 1.0, 0.0));
    const Interaction::Vec3d mid = (nearLeft + nearRight) * 0.5;
    const Interaction::Vec3d toHead(head.X - mid.X, 0.0, head.Z - mid.Z);
    if (Interaction::Vec3d::Dot(w, toHead) > 0.0)
    {
        w = -w;
    }
    // The touches are recorded 6.5 mm above the surface, so their mean height is lowered by that
    // much to lay the guide on the table.
    const double y = (nearLeft.Y + nearRight.Y) * 0.5 - TipAboveSurfaceM;
    const double depth = ExpectedDepthM();
    const auto level = [y](const Interaction::Vec3d& p) {
        return Platform::Vector3(static_cast<float>(p.X), static_cast<float>(y), static_cast<float>(p.Z));
    };
    const std::array<Platform::Vector3, 5> outline = {level(nearLeft), level(nearRight), level(nearRight + w * depth),
                                                      level(nearLeft + w * depth), level(nearLeft)};
    _outline->SetPoints(outline);
    const Interaction::Vec3d far = mid + w * depth;
    // One millimetre above the outline, so the ring does not coincide with the far edge it is
    // centred on.
    _ringTransform->SetPosition({static_cast<float>(far.X), static_cast<float>(y + 0.001), static_cast<float>(far.Z)});
    _ringTransform->SetRotation(Platform::Quaternion::Identity());
    // The scale swings between 0.8 and 1.2, a radius of 17.6 to 26.4 mm, 1.2 times per unit of
    // now.
    const float s = 1.0f + 0.2f * std::sin(2.0f * std::numbers::pi_v<float> * 1.2f * now);
    _ringTransform->SetLocalScale({s, 1.0f, s});
    // Activated last, so the lines already hold their new points when they appear.
    if (!_root->ActiveSelf())
    {
        _root->SetActive(true);
    }
}

void CalibrationGuide::Hide()
{
    if (_root->ActiveSelf())
    {
        _root->SetActive(false);
    }
}

} // namespace Duskvane::App
