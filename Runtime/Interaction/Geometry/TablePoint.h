#pragma once
// A point on the table plane: U along the near edge from the player's left to right and V away
// from the player, in metres.

#include <cstdint>
#include <string>
#include <type_traits>

namespace Duskvane::Interaction
{

struct TablePoint
{
    double U = 0.0;
    double V = 0.0;

    static const TablePoint Zero;

    constexpr TablePoint() noexcept = default;
    constexpr TablePoint(double u, double v) noexcept : U(u), V(v) {}

    double Length() const noexcept;
    bool IsFinite() const noexcept;

    static double Distance(const TablePoint& a, const TablePoint& b) noexcept;

    friend constexpr TablePoint operator+(const TablePoint& a, const TablePoint& b) noexcept
    {
        return {a.U + b.U, a.V + b.V};
    }
    friend constexpr TablePoint operator-(const TablePoint& a, const TablePoint& b) noexcept
    {
        return {a.U - b.U, a.V - b.V};
    }
    friend constexpr TablePoint operator*(const TablePoint& p, double s) noexcept
    {
        return {p.U * s, p.V * s};
    }

    // Exact IEEE comparison: a NaN coordinate is never equal.
    friend constexpr bool operator==(const TablePoint& a, const TablePoint& b) noexcept
    {
        return a.U == b.U && a.V == b.V;
    }

    // Equality under which NaN equals NaN and +0 equals -0 (the hash agrees).
    bool Equals(const TablePoint& other) const noexcept;
    template <typename T>
    bool Equals(const T& other) const noexcept
    {
        if constexpr (std::is_same_v<T, TablePoint>)
        {
            return Equals(static_cast<const TablePoint&>(other));
        }
        else
        {
            return false;
        }
    }

    // (h(U) * 397) ^ h(V), wrapping.
    int32_t GetHashCode() const noexcept;

    // "(u 0.12345 m, v 0.5 m)": at most five decimals.
    std::string ToString() const;
};

inline constexpr TablePoint TablePoint::Zero{0.0, 0.0};

} // namespace Duskvane::Interaction
