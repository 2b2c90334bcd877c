#pragma once
// The layered terrain's own order of cell classes (not the scenario's TerrainKind order).

#include <cstdint>

namespace Duskvane::Presentation
{

enum class TerrainClass : uint8_t
{
    Water = 0,
    Shore = 1,
    Ground = 2,
    Hill = 3,
    Cliff = 4,
    Bridge = 5,
};

} // namespace Duskvane::Presentation
