#pragma once
// One mark of the radar picture, in map fractions (x / map width, z / map depth): its centre,
// its extent (0 for units), what it is and whose.

#include <cstdint>

namespace Duskvane::Interaction
{

enum class RadarMarkKind : uint8_t
{
    Unit = 0,
    Structure = 1,
    AlloyField = 2,
    Derrick = 3,
    Uplink = 4,
};

enum class RadarTeam : uint8_t
{
    Neutral = 0,
    Player = 1,
    Opponent = 2,
};

struct RadarMark
{
    float U = 0.0f;
    float V = 0.0f;
    float SizeU = 0.0f;
    float SizeV = 0.0f;
    RadarMarkKind Kind = RadarMarkKind::Unit;
    RadarTeam Team = RadarTeam::Neutral;
    int32_t EntityId = 0; // 0 for the scenario's marks
};

} // namespace Duskvane::Interaction
