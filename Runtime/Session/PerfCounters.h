#pragma once
// The eight render statistics of one performance report window: the platform's per-frame draw
// calls, triangles, vertices, set-pass calls and batches, and the board's pieces drawn, pieces
// drawn with their reduced-detail mesh and effect vertices.

#include "Session/PerfStat.h"

namespace Duskvane
{

struct PerfCounters
{
    PerfStat Draws;
    PerfStat Triangles;
    PerfStat Vertices;
    PerfStat SetPass;
    PerfStat Batches;
    PerfStat Pieces;
    PerfStat PiecesLod1;
    PerfStat FxVertices;

    void Clear() noexcept
    {
        Draws.Clear();
        Triangles.Clear();
        Vertices.Clear();
        SetPass.Clear();
        Batches.Clear();
        Pieces.Clear();
        PiecesLod1.Clear();
        FxVertices.Clear();
    }
};

} // namespace Duskvane
