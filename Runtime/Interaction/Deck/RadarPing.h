#pragma once
// One visible ping of the radar: where (map fractions), what kind, how far through its life,
// and the ring's radius (a fraction of the map picture's depth) and opacity.

#include <cstdint>

namespace Duskvane::Interaction
{

enum class RadarPingKind : uint8_t
{
    Info = 0,
    Attack = 1,
    Objective = 2,
};

struct RadarPing
{
    float U = 0.0f;
    float V = 0.0f;
    RadarPingKind Kind = RadarPingKind::Info;
    float Age01 = 0.0f;
    float Radius = 0.0f;
    float Alpha = 0.0f;
};

} // namespace Duskvane::Interaction
