#pragma once
// Whole-pool steps shared by both halves of the effects system: every record type has an
// Alive flag, and pools are fixed-size vectors of records.

#include <cstdint>
#include <vector>

namespace Duskvane::Presentation::EffectsPools
{

template <typename Record>
int32_t CountAlive(const std::vector<Record>& pool) noexcept
{
    int32_t count = 0;
    for (const Record& record : pool)
    {
        count += record.Alive ? 1 : 0;
    }
    return count;
}

template <typename Record>
void RetireAll(std::vector<Record>& pool) noexcept
{
    for (Record& record : pool)
    {
        record.Alive = false;
    }
}

} // namespace Duskvane::Presentation::EffectsPools
