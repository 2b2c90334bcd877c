#pragma once
// One map objective of a scenario (a derrick): where it stands, how far its capture reaches
// and how many uncontested ticks capture it.

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>

namespace Duskvane
{

struct ObjectiveDef
{
    ObjectiveKind Kind = ObjectiveKind::Derrick;
    LogicalPoint Position;
    int32_t RadiusMm = 0;
    int32_t CaptureTicks = 0;
};

} // namespace Duskvane
