#pragma once
// The map points the default product's tutorial marks, worked out once from its scenario: where
// to pan, move, build, rally and attack.

#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"

namespace Duskvane
{

struct TutorialPointsV3
{
    // The relay (Uplink) the palm pan looks for.
    LogicalPoint PanTarget;
    // Where the first unit is sent.
    LogicalPoint MoveBeacon;
    // The deposit the Wright builds its Extractor on, and that Extractor's footprint centre;
    // both (0, 0) when the scenario has no free deposit.
    GridCell BuildDeposit;
    LogicalPoint BuildPoint;
    // Where the Foundry's rally point is set.
    LogicalPoint RallyPoint;
    // The enemy structure to attack.
    LogicalPoint OutpostPoint;

    friend constexpr bool operator==(const TutorialPointsV3&, const TutorialPointsV3&) noexcept = default;
};

} // namespace Duskvane
