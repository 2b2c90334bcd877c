#pragma once
// Triangulates a simple polygon with holes (a counter-clockwise outer ring and clockwise hole
// rings over one shared point table) by bridging the holes into the outer ring and clipping the
// best-shaped ears first. Seen from above in the (x, z) plane with x right and z up.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Duskvane::Presentation
{

class SeaTriangulator
{
public:
    SeaTriangulator() = delete;

    // Three point indices per counter-clockwise triangle, or nothing when a hole cannot be
    // bridged or no ear remains (a crossing or wrongly turned ring). Indices outside the point
    // table also give nothing.
    static std::optional<std::vector<int32_t>> Triangulate(std::span<const double> px, std::span<const double> pz,
                                                           std::span<const int32_t> outer,
                                                           std::span<const std::vector<int32_t>> holes);

    static double Orient(std::span<const double> px, std::span<const double> pz, int32_t a, int32_t b, int32_t c) noexcept;
    static bool Same(std::span<const double> px, std::span<const double> pz, int32_t a, int32_t b) noexcept;
    static bool Within(std::span<const double> px, std::span<const double> pz, int32_t a, int32_t b, int32_t p) noexcept;
    static bool Meet(std::span<const double> px, std::span<const double> pz, int32_t a, int32_t b, int32_t c,
                     int32_t d) noexcept;
    static bool InCone(std::span<const double> px, std::span<const double> pz, int32_t prev, int32_t v, int32_t next,
                       int32_t t) noexcept;
    static bool Blocks(std::span<const double> px, std::span<const double> pz, std::span<const int32_t> loop, int32_t a,
                       int32_t b) noexcept;
    static int32_t Rightmost(std::span<const double> px, std::span<const double> pz, std::span<const int32_t> ring) noexcept;
    static bool Bridge(std::span<const double> px, std::span<const double> pz, std::vector<int32_t>& poly,
                       std::span<const std::vector<int32_t>> holes, int32_t h, int32_t mi, std::span<const bool> merged);
    static std::optional<std::vector<int32_t>> Clip(std::span<const double> px, std::span<const double> pz,
                                                    std::span<const int32_t> poly);
};

} // namespace Duskvane::Presentation
