/*
 * Fixes a pick's kind from its candidate count when it is built, then answers bounded queries on
 * its four id slots and renders it as text.
 */
#include "Interaction/Targeting/TargetPick.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

namespace Duskvane::Interaction
{

TargetPick::TargetPick(int32_t count, int32_t overlapCount, int32_t excludedCount, int32_t nearestExcludedId,
                       int32_t id0, int32_t id1, int32_t id2, int32_t id3) noexcept
    : Kind(count <= 0 ? PickKind::None : (count == 1 ? PickKind::Single : PickKind::Ambiguous)), Count(count),
      OverlapCount(overlapCount), ExcludedCount(excludedCount), NearestExcludedId(nearestExcludedId), _id0(id0),
      _id1(id1), _id2(id2), _id3(id3)
{
}

int32_t TargetPick::GetCandidate(int32_t index) const
{
    // Count is stored as given, so the four slots are bounded separately: index 4 is refused even
    // if Count is 5.
    if (index < 0 || index >= Count || index > 3)
    {
        throw ArgumentOutOfRangeError("index");
    }
    const int32_t ids[] = {_id0, _id1, _id2, _id3};
    return ids[index];
}

bool TargetPick::ContainsCandidate(int32_t id) const noexcept
{
    const int32_t ids[] = {_id0, _id1, _id2, _id3};
    // Stopping at Count keeps unused slots out of the search, so id 0 does not match a slot that
    // was merely left at 0.
    for (int32_t i = 0; i < Count && i < 4; ++i)
    {
        if (ids[i] == id)
        {
            return true;
        }
    }
    return false;
}

std::string TargetPick::ToString() const
{
    switch (Kind)
    {
    case PickKind::Single:
        return "Single(e" + IntegerText(_id0) + ")";
    case PickKind::None:
        return ExcludedCount > 0 ? "Ground (excluded " + IntegerText(ExcludedCount) + ")" : std::string("Ground");
    default:
        break;
    }
    std::string text = "Ambiguous(";
    for (int32_t i = 0; i < Count && i < 4; ++i)
    {
        text += (i == 0 ? "e" : ", e") + IntegerText(GetCandidate(i));
    }
    // With 4 candidates out of 6 overlapping targets the text ends in ", +2)".
    if (OverlapCount > Count)
    {
        text += ", +" + IntegerText(OverlapCount - Count);
    }
    return text + ")";
}

} // namespace Duskvane::Interaction
