// A small scenario drawn as rows of terrain characters, for tests that build a terrain from a grid.
#pragma once

#include "Contracts/Enums.h"
#include "Contracts/ScenarioDef.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace Duskvane::Testing
{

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

} // namespace Duskvane::Testing
