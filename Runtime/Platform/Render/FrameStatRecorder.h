#pragma once
// A recorder of one frame statistic: from construction until destruction it keeps the value of
// every finished frame, the newest Capacity() of them.

#include <cstdint>
#include <string>
#include <vector>

namespace Duskvane::Platform
{

struct FrameStatistics;

enum class FrameStat : uint8_t
{
    DrawCalls = 0,
    Triangles = 1,
    Vertices = 2,
    SetPassCalls = 3,
    Batches = 4,
};

std::string ToString(FrameStat value);

class FrameStatRecorder
{
public:
    static constexpr int32_t MaxCapacity = 1 << 20;

    // Starts recording. A capacity outside 1..MaxCapacity or an unknown statistic leaves the
    // recorder invalid: it records nothing.
    FrameStatRecorder(FrameStat stat, int32_t capacity);
    ~FrameStatRecorder();
    FrameStatRecorder(const FrameStatRecorder&) = delete;
    FrameStatRecorder& operator=(const FrameStatRecorder&) = delete;

    bool Valid() const noexcept { return _valid; }
    FrameStat Stat() const noexcept { return _stat; }
    int32_t Capacity() const noexcept { return static_cast<int32_t>(_samples.size()); }

    // Samples kept, oldest first; ArgumentOutOfRangeError "index" outside 0..SampleCount-1.
    int32_t SampleCount() const noexcept { return _count; }
    int64_t Sample(int32_t index) const;
    // The newest sample, 0 with none.
    int64_t LastValue() const noexcept;
    // Forgets the samples and goes on recording.
    void Reset() noexcept;

    // Takes one frame's value (Graphics calls this when a frame ends).
    void Record(const FrameStatistics& statistics) noexcept;

private:
    FrameStat _stat;
    bool _valid;
    std::vector<int64_t> _samples; // a ring
    int32_t _first = 0;
    int32_t _count = 0;
};

} // namespace Duskvane::Platform
