#pragma once
// Which clip the builder figure shows (idle, walk, work, fall) from its motion and its order,
// with hysteresis on the walking speed; a falling figure never leaves the fall.

#include "Contracts/EntityView.h"
#include "Presentation/Pieces/RiggedFigure.h"

#include <string_view>

namespace Duskvane
{
class ISimulationView;
}

namespace Duskvane::Presentation
{

class WrightActivity
{
public:
    static constexpr float WalkStartMmPerSecond = 3.0f;
    static constexpr float WalkStopMmPerSecond = 1.5f;
    // How close, in model mm, a builder must be to a footprint to count as at the build site.
    static constexpr float AdjacentMm = 8.0f;

    static std::string_view ClipName(FigureState state) noexcept;
    static FigureState Next(FigureState current, float speedMmPerSecond, bool working, bool dead) noexcept;
    static bool OrderReadsAsWork(const EntityView& builder, const ISimulationView* sim);
    static float DistanceToFootprint(float x, float z, float x0, float z0, float size) noexcept;
};

} // namespace Duskvane::Presentation
