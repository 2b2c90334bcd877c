#pragma once
// The glowing marker a tutorial points with: a breathing ring on the board, optionally with a
// thin pillar rising from it, drawn through terrain so that it is never hidden. Used by both
// products' tutorials and by the debug tap check. A plain class owning its scene objects.

#include "Platform/Math/Vector3.h"

#include <memory>
#include <string>

namespace Duskvane::Platform
{
class Material;
class Mesh;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::App
{

class TutorialBeacon
{
public:
    static constexpr int32_t RingSegments = 40;
    static constexpr float RingInner = 0.018f;
    static constexpr float RingOuter = 0.026f;
    static constexpr float RingLift = 0.0008f;
    static constexpr float PillarHalfWidth = 0.0015f;
    static constexpr float PillarHeight = 0.075f;
    static constexpr float PulseHz = 1.1f;
    static constexpr float PulseAmount = 0.18f;
    static constexpr int32_t RenderQueue = 3040;

    // An inactive object of that name under the board, with its "Ring" and, with the pillar,
    // its "Pillar".
    TutorialBeacon(Platform::SceneNode& board, bool pillar, const std::string& name);
    ~TutorialBeacon();
    TutorialBeacon(const TutorialBeacon&) = delete;
    TutorialBeacon& operator=(const TutorialBeacon&) = delete;

    // At a board-local position (its height ignored), breathing with the unscaled clock.
    void Show(Platform::Vector3 boardLocal);
    void Hide();
    // Destroys the objects, the material and the meshes; later calls do nothing.
    void Destroy();

    Platform::SceneNode* Root() const noexcept { return _root; }
    Platform::SceneNode* Ring() const noexcept { return _ring; }
    Platform::SceneNode* Pillar() const noexcept { return _pillar; }
    const Platform::Material* SharedMaterial() const noexcept { return _material.get(); }
    bool Visible() const noexcept;

    // The ring's scale across at a time: the 1.1 Hz breathing pulse.
    static float PulseAt(double now) noexcept;

private:
    Platform::SceneNode* _root = nullptr;
    Platform::SceneNode* _ring = nullptr;
    Platform::SceneNode* _pillar = nullptr;
    std::unique_ptr<Platform::Material> _material;
    std::unique_ptr<Platform::Mesh> _ringMesh;
    std::unique_ptr<Platform::Mesh> _pillarMesh;
};

} // namespace Duskvane::App
