#pragma once
// What a pick found under a fingertip: up to four accepted candidates, nearest first (ties to
// the lower id), how many accepted targets overlapped the point, and how many the filter refused
// with the nearest of those. The all-zero pick stands for no pick at all.

#include "Interaction/Targeting/TargetFilter.h"

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

struct TargetPick
{
    PickKind Kind = PickKind::None;
    int32_t Count = 0;
    int32_t OverlapCount = 0;
    int32_t ExcludedCount = 0;
    int32_t NearestExcludedId = 0;

    TargetPick() = default;
    TargetPick(int32_t count, int32_t overlapCount, int32_t excludedCount, int32_t nearestExcludedId, int32_t id0,
               int32_t id1, int32_t id2, int32_t id3) noexcept;

    // The one candidate of a Single pick, else 0.
    int32_t Id() const noexcept { return Kind == PickKind::Single ? _id0 : 0; }
    // Raises an argument-out-of-range error naming "index" outside 0 .. Count - 1.
    int32_t GetCandidate(int32_t index) const;
    bool ContainsCandidate(int32_t id) const noexcept;
    // "Single(e7)", "Ground (excluded 2)", "Ambiguous(e1, e2, e3, e4, +2)".
    std::string ToString() const;

private:
    int32_t _id0 = 0;
    int32_t _id1 = 0;
    int32_t _id2 = 0;
    int32_t _id3 = 0;
};

} // namespace Duskvane::Interaction
