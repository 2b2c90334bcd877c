#pragma once
// A running integer statistic of one performance counter over a report window: how many
// samples, their maximum and their mean rounded to a whole number.

#include <cstdint>

namespace Duskvane
{

class PerfStat
{
public:
    // --- Reading ------------------------------------------------------------------------------
    int32_t Samples() const noexcept { return _samples; }
    bool Valid() const noexcept { return _samples > 0; }
    int64_t Max() const noexcept { return _max; }
    // (2 x sum + samples) / (2 x samples): the mean rounded half up for non-negative values;
    // 0 without samples.
    int64_t RoundedMean() const noexcept
    {
        if (_samples <= 0)
        {
            return 0;
        }
        // Wrapping like the 64-bit sum itself; only absurd sums come near it.
        const auto numerator =
            static_cast<int64_t>(static_cast<uint64_t>(_sum) * 2u + static_cast<uint64_t>(_samples));
        return numerator / (2 * static_cast<int64_t>(_samples));
    }

    // --- Writing ------------------------------------------------------------------------------
    // The first sample, or one above the maximum, becomes the maximum (so a first sample below 0
    // does too).
    void Add(int64_t value) noexcept
    {
        if (_samples == 0 || value > _max)
        {
            _max = value;
        }
        ++_samples;
        _sum = static_cast<int64_t>(static_cast<uint64_t>(_sum) + static_cast<uint64_t>(value));
    }
    void Clear() noexcept
    {
        _sum = 0;
        _max = 0;
        _samples = 0;
    }

private:
    int64_t _sum = 0;
    int64_t _max = 0;
    int32_t _samples = 0;
};

} // namespace Duskvane
