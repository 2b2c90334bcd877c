#pragma once
// Small in-code scenarios for the battle's tests, drawn as ASCII pictures of the terrain.
//
// A picture is a list of equally long rows. Row 0 is z = 0 and the first character of a row
// is x = 0, so the picture reads in cell-index order (index = x + z * width); "north" (+z) is
// down the page. One character per cell:
//
//     .  Ground      ~  Water      #  Cliff      ^  Hill      ,  Shore      =  Bridge
//
// and these markers, each standing on Ground:
//
//     P  lowest cell of the player's Core (3 x 3)      O  lowest cell of the opponent's Core
//     R  the relay, at the centre of this cell          D  a deposit (lowest cell of its 2 x 2)
//
// Any other character raises std::invalid_argument (as does a ragged or empty picture).
//
// Use:
//     ScenarioDef s = Fixtures::FromPicture({
//         "P.......",
//         "...~~...",
//         "...==..R",
//         "...~~..O",   // (a real map needs room for the 3 x 3 Cores)
//     });
//
// FromPicture sets GridWidth, GridDepth, CellMm (1000 mm unless given), Terrain, Id "fixture"
// and the markers' fields: with an 'O' the scenario has an opponent side (and keeps
// OpponentAiEnabled true), without one it has none and OpponentAiEnabled is false; without a
// 'P' the player's Core stays at [0,0]; without an 'R' the relay stays at (0mm, 0mm).
// Deposits are listed in cell-index order. Every other field keeps its ScenarioDef default
// ("r2" rules, no start units, empty lists), so a picture with room for both Cores and a relay
// on open ground passes the structural checks.

#include "Contracts/Enums.h"
#include "Contracts/ScenarioDef.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Fixtures
{

// The terrain kind a picture character stands for; markers stand on Ground.
inline TerrainKind TerrainOf(char c)
{
    switch (c)
    {
    case '.':
    case 'P':
    case 'O':
    case 'R':
    case 'D':
        return TerrainKind::Ground;
    case '~':
        return TerrainKind::Water;
    case '#':
        return TerrainKind::Cliff;
    case '^':
        return TerrainKind::Hill;
    case ',':
        return TerrainKind::Shore;
    case '=':
        return TerrainKind::Bridge;
    default:
        throw std::invalid_argument(std::string("unknown terrain picture character '") + c + "'");
    }
}

// Builds a scenario from a terrain picture (see the top of this file).
inline ScenarioDef FromPicture(std::initializer_list<std::string_view> rows, int32_t cellMm = 1000)
{
    if (rows.size() == 0 || rows.begin()->empty())
    {
        throw std::invalid_argument("empty terrain picture");
    }
    ScenarioDef s;
    s.Id = "fixture";
    s.GridWidth = static_cast<int32_t>(rows.begin()->size());
    s.GridDepth = static_cast<int32_t>(rows.size());
    s.CellMm = cellMm;
    s.Terrain.clear();
    s.Deposits = std::vector<GridCell>{};
    s.Opponent.reset();
    s.OpponentAiEnabled = false;
    int32_t z = 0;
    for (const std::string_view row : rows)
    {
        if (static_cast<int32_t>(row.size()) != s.GridWidth)
        {
            throw std::invalid_argument("terrain picture rows differ in length");
        }
        for (int32_t x = 0; x < s.GridWidth; ++x)
        {
            const char c = row[static_cast<size_t>(x)];
            s.Terrain.push_back(TerrainOf(c));
            switch (c)
            {
            case 'P':
                s.Player->CoreCell = GridCell{x, z};
                break;
            case 'O':
                s.Opponent.emplace();
                s.Opponent->CoreCell = GridCell{x, z};
                s.OpponentAiEnabled = true;
                break;
            case 'R':
                s.Relay = s.CellCenter(GridCell{x, z});
                break;
            case 'D':
                s.Deposits->push_back(GridCell{x, z});
                break;
            default:
                break;
            }
        }
        ++z;
    }
    return s;
}

// An open field of Ground, width by depth cells, with nothing else set (see FromPicture).
inline ScenarioDef OpenField(int32_t width, int32_t depth, int32_t cellMm = 1000)
{
    ScenarioDef s;
    s.Id = "fixture";
    s.GridWidth = width;
    s.GridDepth = depth;
    s.CellMm = cellMm;
    s.Terrain.assign(static_cast<size_t>(width) * static_cast<size_t>(depth), TerrainKind::Ground);
    s.Opponent.reset();
    s.OpponentAiEnabled = false;
    return s;
}

// Sets the terrain of one cell of a scenario built above.
inline void SetTerrain(ScenarioDef& s, int32_t x, int32_t z, TerrainKind kind)
{
    s.Terrain.at(static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(s.GridWidth)) = kind;
}

} // namespace Duskvane::Fixtures
