#pragma once
// A cell of the map grid: column X and row Z. Cell (x, z) covers millimetres x * CellMm
// (inclusive) to (x + 1) * CellMm (exclusive) in X, likewise in Z; the conversions between
// points and cells belong to the scenario definition.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace Duskvane
{

struct GridCell
{
    int32_t X = 0;
    int32_t Z = 0;

    constexpr GridCell() noexcept = default;
    constexpr GridCell(int32_t x, int32_t z) noexcept : X(x), Z(z) {}

    // Equal when both components are equal. There is deliberately no comparison with a
    // LogicalPoint: a cell and a point never name the same thing.
    friend constexpr bool operator==(const GridCell&, const GridCell&) noexcept = default;

    // Equality with a value of any type: only another GridCell can be equal.
    template <typename T>
    constexpr bool Equals(const T& other) const noexcept
    {
        if constexpr (std::is_same_v<T, GridCell>)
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
        return static_cast<int32_t>((static_cast<uint32_t>(X) * 397u) ^ static_cast<uint32_t>(Z));
    }

    // "[3,7]", with no blank after the comma.
    std::string ToString() const;
};

} // namespace Duskvane

template <>
struct std::hash<Duskvane::GridCell>
{
    std::size_t operator()(const Duskvane::GridCell& cell) const noexcept
    {
        return static_cast<std::size_t>(static_cast<uint32_t>(cell.GetHashCode()));
    }
};
