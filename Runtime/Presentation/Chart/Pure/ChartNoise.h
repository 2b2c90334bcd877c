#pragma once
// Deterministic 32-bit hash, value noise and fractal noise shared by the chart relief, the
// chart painter and the layered terrain. All integer arithmetic wraps in 32 bits, so the same
// inputs give the same values on every build.

#include <cstdint>

namespace Duskvane::Presentation
{

class ChartNoise
{
public:
    ChartNoise() = delete;

    // 32 well-mixed bits of a lattice point and a seed.
    static uint32_t Hash(int32_t x, int32_t y, uint32_t seed) noexcept;
    // The low 24 bits of Hash scaled to [0, 1]; both ends occur.
    static float Hash01(int32_t x, int32_t y, uint32_t seed) noexcept;
    // Smooth value noise in [0, 1] from the hashes of the four surrounding lattice points.
    static float Value(double x, double y, uint32_t seed) noexcept;
    // A sum of octaves of value noise, each half as strong and on a rotated, scaled lattice,
    // normalised to [-1, 1]; 0 for no octaves.
    static double Fbm(double x, double y, uint32_t seed, int32_t octaves) noexcept;
};

} // namespace Duskvane::Presentation
