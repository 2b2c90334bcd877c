#pragma once
// The packed scenarios of Resources/Scenarios for the terrain and chart tests, and a byte digest
// of computed arrays.

#include "Contracts/ScenarioDef.h"
#include "Support/PackedScenarios.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane::Presentation::Testing
{

inline constexpr std::array<std::string_view, 4> PackedIds{"harbour-delta", "last-harbor", "tutorial-capture",
                                                           "tutorial-delta"};

using Duskvane::Testing::LoadPacked;

// 64-bit FNV-1a over raw bytes, chained through the running value.
class Digest
{
public:
    template <typename T>
    void Add(std::span<const T> values)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
        for (size_t n = 0; n < values.size_bytes(); ++n)
        {
            _value ^= bytes[n];
            _value *= 0x100000001B3ull;
        }
    }
    template <typename T>
    void AddValue(const T& value)
    {
        Add(std::span<const T>(&value, 1));
    }
    uint64_t Value() const noexcept { return _value; }

private:
    uint64_t _value = 0xCBF29CE484222325ull;
};

// A scenario of the given size from rows of legend characters ('.' Ground, '~' Water, '#' Cliff,
// '^' Hill, ',' Shore, '=' Bridge), row 0 at z = 0.
inline ScenarioDef Synthetic(std::initializer_list<std::string_view> rows, int32_t cellMm = 500)
{
    ScenarioDef s;
    s.Id = "synthetic";
    s.GridDepth = static_cast<int32_t>(rows.size());
    s.GridWidth = static_cast<int32_t>(rows.begin()->size());
    s.CellMm = cellMm;
    for (std::string_view row : rows)
        for (char c : row)
            s.Terrain.push_back(c == '~'   ? TerrainKind::Water
                                : c == '#' ? TerrainKind::Cliff
                                : c == '^' ? TerrainKind::Hill
                                : c == ',' ? TerrainKind::Shore
                                : c == '=' ? TerrainKind::Bridge
                                           : TerrainKind::Ground);
    return s;
}

} // namespace Duskvane::Presentation::Testing
