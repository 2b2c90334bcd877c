/*
 * Sends the test program's OpenAL output to a wave file and reads that file back for measuring. A
 * global test environment writes the configuration and sets the environment variables before the
 * first test runs, and File gives the one path that both the configuration and Read use. Read
 * walks the file's chunks into a WaveRecording; Between then turns a time range into a slice of
 * samples, which PeakBetween and RmsBetween reduce to one number.
 */
#include "WaveOutput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace Duskvane::Platform::Testing
{
namespace
{

std::filesystem::path Folder()
{
    // The process id keeps test programs that run at the same time out of each other's folder,
    // while repeated calls in one process give the same path.
    return std::filesystem::temp_directory_path() / ("duskvane-wave-" + std::to_string(::getpid()));
}

// Little-endian; the caller must make sure that four bytes exist from the offset on. The bytes 22
// 56 00 00 (hex) give 22050.
uint32_t U32(const std::vector<uint8_t>& b, std::size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t U16(const std::vector<uint8_t>& b, std::size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Sets the configuration up before the first test, so that OpenAL reads it when it first
// starts; removes the folder after the last.
class WaveEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::filesystem::create_directories(Folder());
        const std::filesystem::path conf = Folder() / "alsoft.conf";
        std::ofstream out(conf);
        out << "[general]\n"
            << "drivers = wave\n"
            << "channels = stereo\n"
            << "sample-type = int16\n"
            << "frequency = " << WaveOutput::Frequency << "\n"
            << "dither = false\n"
            << "output-limiter = false\n"
            << "[wave]\n"
            << "file = " << WaveOutput::File().string() << "\n";
        // Closing flushes the text, so the file is complete before the variables point OpenAL to
        // it.
        out.close();
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    void TearDown() override
    {
        // With an error code the removal reports failure without throwing, so a leftover folder
        // does not fail the run.
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    }
};

// The initializer registers the environment before main starts the tests. The framework takes
// ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new WaveEnvironment);

} // namespace

const std::filesystem::path& WaveOutput::File()
{
    // Built on the first call, so the path does not depend on the initialization order of other
    // statics.
    static const std::filesystem::path file = Folder() / "out.wav";
    return file;
}

WaveRecording WaveOutput::Read()
{
    WaveRecording recording;
    std::ifstream in(File(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first chunk follows a 12-byte RIFF header. A missing file yields no bytes and ends here
    // too, with an empty recording.
    if (bytes.size() < 12)
    {
        return recording;
    }
    // The writer fixes the chunk sizes only when it closes; the data runs to the end of the file.
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string tag(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const uint32_t size = U32(bytes, at + 4);
        if (tag == "fmt " && at + 24 <= bytes.size())
        {
            // The payload starts at at + 8 with a two-byte format tag, then come the channel count
            // and the four-byte sample rate.
            recording.Channels = U16(bytes, at + 10);
            recording.Frequency = static_cast<int32_t>(U32(bytes, at + 12));
        }
        else if (tag == "data")
        {
            // Runs to the end of the file and not to the stated size; a lone last byte is dropped.
            for (std::size_t i = at + 8; i + 1 < bytes.size(); i += 2)
            {
                recording.Samples.push_back(static_cast<int16_t>(U16(bytes, i)));
            }
            break;
        }
        // Chunks are padded to an even length: a payload of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1u);
    }
    return recording;
}

std::span<const int16_t> WaveRecording::Between(double from, double to) const
{
    const auto index = [this](double seconds)
    {
        // Counting in whole frames keeps a slice starting on the first channel. In stereo at 22050
        // Hz, 0.5 s is frame 11025 and sample 22050. Negative times count as 0, and times past the
        // end stop at the last sample.
        const auto frame = static_cast<std::size_t>(std::max(0.0, seconds) * Frequency);
        return std::min(Samples.size(), frame * static_cast<std::size_t>(Channels));
    };
    const std::size_t a = index(from);
    // A range whose end lies before its start comes out empty. The span points into Samples, so it
    // is valid only while the recording lives unchanged.
    return std::span<const int16_t>(Samples).subspan(a, std::max(a, index(to)) - a);
}

int32_t WaveRecording::PeakBetween(double from, double to) const
{
    int32_t peak = 0;
    for (const int16_t s : Between(from, to))
    {
        // Widened first, because the magnitude of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
    }
    return peak;
}

double WaveRecording::RmsBetween(double from, double to) const
{
    const std::span<const int16_t> samples = Between(from, to);
    double sum = 0.0;
    for (const int16_t s : samples)
    {
        sum += static_cast<double>(s) * s;
    }
    // An empty range counts as silence, which avoids dividing by zero. A constant 16384 gives 0.5.
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
}

} // namespace Duskvane::Platform::Testing
