#pragma once
// A position on the map plane in whole millimetres: X along the map's width, Z along its depth,
// with the map's origin corner at (0, 0).

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace Duskvane
{

struct LogicalPoint
{
    int32_t X = 0;
    int32_t Z = 0;

    // The map's origin corner (0, 0).
    static const LogicalPoint Zero;

    constexpr LogicalPoint() noexcept = default;
    constexpr LogicalPoint(int32_t x, int32_t z) noexcept : X(x), Z(z) {}

    // Converts metres to millimetres, rounding halves away from zero. Sets `point` to (0, 0)
    // first and answers false for an infinite or not-a-number input or a result outside the
    // 32-bit range.
    static bool TryFromMeters(double xMeters, double zMeters, LogicalPoint& point) noexcept;

    double XMeters() const noexcept { return static_cast<double>(X) / 1000.0; }
    double ZMeters() const noexcept { return static_cast<double>(Z) / 1000.0; }

    // Squared distance in 64 bits: map-wide differences already exceed the 32-bit range.
    constexpr int64_t DistanceSquared(LogicalPoint other) const noexcept
    {
        const int64_t dx = static_cast<int64_t>(other.X) - static_cast<int64_t>(X);
        const int64_t dz = static_cast<int64_t>(other.Z) - static_cast<int64_t>(Z);
        return dx * dx + dz * dz;
    }

    // Component-wise sum and difference; both wrap around on 32-bit overflow.
    friend constexpr LogicalPoint operator+(LogicalPoint a, LogicalPoint b) noexcept
    {
        return {Wrap(static_cast<uint32_t>(a.X) + static_cast<uint32_t>(b.X)),
                Wrap(static_cast<uint32_t>(a.Z) + static_cast<uint32_t>(b.Z))};
    }
    friend constexpr LogicalPoint operator-(LogicalPoint a, LogicalPoint b) noexcept
    {
        return {Wrap(static_cast<uint32_t>(a.X) - static_cast<uint32_t>(b.X)),
                Wrap(static_cast<uint32_t>(a.Z) - static_cast<uint32_t>(b.Z))};
    }

    // Equal when both components are equal. There is deliberately no comparison with a
    // GridCell: a cell and a point never name the same thing.
    friend constexpr bool operator==(const LogicalPoint&, const LogicalPoint&) noexcept = default;

    // Equality with a value of any type: only another LogicalPoint can be equal.
    template <typename T>
    constexpr bool Equals(const T& other) const noexcept
    {
        if constexpr (std::is_same_v<T, LogicalPoint>)
        {
            return *this == other;
        }
        else
        {
            return false;
        }
    }

    // (X * 397) ^ Z in wrapping 32-bit arithmetic.
    constexpr int32_t GetHashCode() const noexcept
    {
        return Wrap((static_cast<uint32_t>(X) * 397u) ^ static_cast<uint32_t>(Z));
    }

    // "(1500mm, -20mm)".
    std::string ToString() const;

private:
    static constexpr int32_t Wrap(uint32_t bits) noexcept { return static_cast<int32_t>(bits); }
};

inline constexpr LogicalPoint LogicalPoint::Zero{0, 0};

} // namespace Duskvane

template <>
struct std::hash<Duskvane::LogicalPoint>
{
    std::size_t operator()(const Duskvane::LogicalPoint& point) const noexcept
    {
        return static_cast<std::size_t>(static_cast<uint32_t>(point.GetHashCode()));
    }
};
