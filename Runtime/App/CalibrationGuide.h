#pragma once
// The on-table guide of the three-point calibration toward its third point: the expected board
// rectangle drawn from the two near points away from the player, and a pulsing ring where the
// far-centre touch belongs. Created hidden; shown each frame while the third point is awaited.

#include "Interaction/Geometry/Vec3d.h"
#include "Platform/Math/Color.h"

#include <memory>

namespace Duskvane::Platform
{
class LineStrip;
class Material;
class Scene;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::App
{

class CalibrationGuide
{
public:
    static constexpr double R2ExpectedDepthM = 0.5;
    static constexpr double V3ExpectedDepthM = 0.638;
    static constexpr float RingRadius = 0.022f;
    static constexpr double TipAboveSurfaceM = 0.0065;
    static constexpr int RingSegments = 40;
    static constexpr Platform::Color Teal{0.3f, 0.92f, 0.86f, 0.9f};

    // Builds the root "CalibrationGuide" with its two lines, inactive.
    explicit CalibrationGuide(Platform::Scene& scene);
    ~CalibrationGuide();
    CalibrationGuide(const CalibrationGuide&) = delete;
    CalibrationGuide& operator=(const CalibrationGuide&) = delete;

    // The depth of the expected board: the default product's screen picture, else the board.
    static double ExpectedDepthM() noexcept;

    // Draws the rectangle from the two near points away from the head and the ring at the far
    // edge's middle, pulsing with `now`; hidden when the near points are less than 1 mm apart
    // or not finite.
    void Show(const Interaction::Vec3d& nearLeft, const Interaction::Vec3d& nearRight,
              const Interaction::Vec3d& head, float now);
    void Hide();

    Platform::SceneNode* Root() const noexcept { return _root; }
    const Platform::LineStrip* Outline() const noexcept { return _outline; }
    const Platform::LineStrip* Ring() const noexcept { return _ring; }
    Platform::SceneNode* RingTransform() const noexcept { return _ringTransform; }

private:
    Platform::SceneNode* _root = nullptr;
    Platform::LineStrip* _outline = nullptr;
    Platform::LineStrip* _ring = nullptr;
    Platform::SceneNode* _ringTransform = nullptr;
    std::unique_ptr<Platform::Material> _material;
};

} // namespace Duskvane::App
