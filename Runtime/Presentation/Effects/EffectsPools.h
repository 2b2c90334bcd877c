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

// Ages the live records by dt and retires those whose age reaches end(record).
template <typename Record, typename End>
void AgeUntil(std::vector<Record>& pool, float dt, End end) noexcept
{
    for (Record& record : pool)
    {
        if (!record.Alive)
        {
            continue;
        }
        record.Age += dt;
        if (record.Age >= end(record))
        {
            record.Alive = false;
        }
    }
}

// A live record whose start delay has run out.
template <typename Record>
bool Started(const Record& record) noexcept
{
    return record.Alive && record.Age >= 0.0f;
}

} // namespace Duskvane::Presentation::EffectsPools
