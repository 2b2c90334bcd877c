#pragma once
// A point in table space: U and V on the table plane and N, the height above it along the
// table normal, in metres.

#include "Interaction/Geometry/TablePoint.h"

#include <string>

namespace Duskvane::Interaction
{

struct TableCoord
{
    double U = 0.0;
    double V = 0.0;
    double N = 0.0;

    constexpr TableCoord() noexcept = default;
    constexpr TableCoord(double u, double v, double n) noexcept : U(u), V(v), N(n) {}

    // The point on the plane, dropping the height.
    constexpr TablePoint Planar() const noexcept { return {U, V}; }
    bool IsFinite() const noexcept;

    // "(u 0.1, v 0.2, n 0.003)": at most five decimals.
    std::string ToString() const;
};

} // namespace Duskvane::Interaction
