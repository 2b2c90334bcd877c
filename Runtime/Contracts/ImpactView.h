#pragma once
// A read-only snapshot of one artillery or power shell in flight: when it was fired, when and
// where it lands, how far it splashes and who fired it.

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>

namespace Duskvane
{

struct ImpactView
{
    int32_t LaunchTick = 0;
    int32_t LandTick = 0;
    // Where the shell lands.
    LogicalPoint Point;
    int32_t SplashRadiusMm = 0;
    Duskvane::Side Side = Duskvane::Side::Player;
    // The firing entity, 0 for none.
    int32_t SourceId = 0;
    EntityType SourceType = EntityType::Skimmer;
    int32_t TargetId = 0;
    // None for an ordinary shot's shell.
    PowerKind Power = PowerKind::None;

    ImpactView() = default;
    ImpactView(int32_t launchTick, int32_t landTick, LogicalPoint point, int32_t splashRadiusMm,
               Duskvane::Side side, int32_t sourceId, EntityType sourceType, int32_t targetId,
               PowerKind power)
        : LaunchTick(launchTick), LandTick(landTick), Point(point), SplashRadiusMm(splashRadiusMm),
          Side(side), SourceId(sourceId), SourceType(sourceType), TargetId(targetId), Power(power)
    {
    }

    friend bool operator==(const ImpactView&, const ImpactView&) = default;
};

} // namespace Duskvane
