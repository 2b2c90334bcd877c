#pragma once
// OpenAL Soft's wave-file writer as the only output of the desktop test program: before any test
// runs, a configuration of its own (in a private temporary folder) chooses the "wave" backend,
// 16-bit stereo at a fixed rate without dither, written to File(). Every device a test opens then
// mixes into that file in real time, from the moment it opens; closing the device finishes it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace Duskvane::Platform::Testing
{

struct WaveRecording
{
    int32_t Channels = 0;
    int32_t Frequency = 0;
    // Interleaved 16-bit samples.
    std::vector<int16_t> Samples;

    std::size_t Frames() const noexcept { return Channels > 0 ? Samples.size() / Channels : 0; }
    // The largest magnitude and the RMS level (of full scale) of the frames in [from, to) seconds.
    int32_t PeakBetween(double from, double to) const;
    double RmsBetween(double from, double to) const;
    // The interleaved samples of the frames in [from, to) seconds.
    std::span<const int16_t> Between(double from, double to) const;
};

class WaveOutput
{
public:
    static constexpr int32_t Frequency = 22050;

    // The file every device writes.
    static const std::filesystem::path& File();
    // Reads back what the last closed device wrote; empty when there is nothing readable.
    static WaveRecording Read();
};

} // namespace Duskvane::Platform::Testing
