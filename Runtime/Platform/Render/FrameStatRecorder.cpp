/*
 * Collects one number per finished frame in a fixed-size ring. A valid recorder registers itself
 * with Graphics, whose EndFrame then calls Record, and unregisters on destruction. _first marks
 * the oldest sample and _count how many are held, so readers turn an age into a slot by wrapping
 * around the capacity.
 */
#include "Platform/Render/FrameStatRecorder.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/RenderFrame.h"

namespace Duskvane::Platform
{

std::string ToString(FrameStat value)
{
    switch (value)
    {
    case FrameStat::DrawCalls:
        return "DrawCalls";
    case FrameStat::Triangles:
        return "Triangles";
    case FrameStat::Vertices:
        return "Vertices";
    case FrameStat::SetPassCalls:
        return "SetPassCalls";
    case FrameStat::Batches:
        return "Batches";
    }
    return std::to_string(static_cast<int>(value));
}

// The limit of 4 is the value of Batches, so a new statistic needs this bound raised as well as a
// case in Record.
FrameStatRecorder::FrameStatRecorder(FrameStat stat, int32_t capacity)
    : _stat(stat), _valid(capacity >= 1 && capacity <= MaxCapacity && static_cast<uint8_t>(stat) <= 4)
{
    if (_valid)
    {
        // Sized once, so Record never allocates, and before registration, because Capacity() is
        // the size of this vector.
        _samples.resize(static_cast<std::size_t>(capacity));
        Graphics::AddRecorder(this);
    }
}

FrameStatRecorder::~FrameStatRecorder()
{
    if (_valid)
    {
        Graphics::RemoveRecorder(this);
    }
}

int64_t FrameStatRecorder::Sample(int32_t index) const
{
    if (index < 0 || index >= _count)
    {
        throw ArgumentOutOfRangeError("index", "no such sample");
    }
    // With capacity 4 and _first at 3, index 2 reads slot (3 + 2) % 4 = 1.
    return _samples[static_cast<std::size_t>((_first + index) % Capacity())];
}

int64_t FrameStatRecorder::LastValue() const noexcept
{
    // Also covers an invalid recorder, whose capacity of 0 would make the modulo below divide by
    // zero.
    if (_count == 0)
    {
        return 0;
    }
    return _samples[static_cast<std::size_t>((_first + _count - 1) % Capacity())];
}

void FrameStatRecorder::Reset() noexcept
{
    // Old values stay in the vector but are unreachable, since _count bounds the reads.
    _first = 0;
    _count = 0;
}

void FrameStatRecorder::Record(const FrameStatistics& statistics) noexcept
{
    if (!_valid)
    {
        return;
    }
    int64_t value = 0;
    switch (_stat)
    {
    case FrameStat::DrawCalls:
        value = statistics.DrawCalls;
        break;
    case FrameStat::Triangles:
        value = statistics.Triangles;
        break;
    case FrameStat::Vertices:
        value = statistics.Vertices;
        break;
    case FrameStat::SetPassCalls:
        value = statistics.SetPassCalls;
        break;
    case FrameStat::Batches:
        value = statistics.Batches;
        break;
    }
    if (_count < Capacity())
    {
        _samples[static_cast<std::size_t>((_first + _count) % Capacity())] = value;
        ++_count;
        return;
    }
    // When full, the oldest slot takes the new value and _first moves on. Capacity 3 fed 1, 2, 3,
    // 4 holds 4, 2, 3 with _first at 1, which reads back as 2, 3, 4.
    _samples[static_cast<std::size_t>(_first)] = value;
    _first = (_first + 1) % Capacity();
}

} // namespace Duskvane::Platform
