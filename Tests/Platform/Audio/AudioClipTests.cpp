/*
 * Checks the WAV decoder, the AudioClip constructor and the loading of clips from a folder. The
 * helpers build files in memory: FmtChunk and DataChunk encode a WavShape, Riff puts the file
 * header before any chunks, and Wav joins them into a file that is valid with the default shape.
 * The tests then bend a field or splice the bytes and compare the decoder's reason word for word.
 */
#include "Contracts/Errors.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioResources.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Services/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

// WAV stores numbers low byte first, so the bytes are split by hand whatever the host's order:
// 8000 is 0x1F40 and becomes 40 1F. Bits above the lowest 16 are dropped.
void PutU16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// The defaults describe a valid mono PCM file. The fields are not checked against each other, so a
// test can make them disagree.
struct WavShape
{
    uint32_t format = 1;
    uint32_t channels = 1;
    uint32_t rate = 8000;
    uint32_t bits = 16;
    int32_t blockAlign = -1; // -1: channels * 2
    std::vector<int16_t> samples{100, -200, 300, -400};
};

std::string FmtChunk(const WavShape& shape)
{
    std::string chunk = "fmt ";
    // Size of the body that follows: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    PutU32(chunk, 16);
    PutU16(chunk, shape.format);
    PutU16(chunk, shape.channels);
    PutU32(chunk, shape.rate);
    // Counts two bytes a sample whatever bits says, so an 8-bit mono shape still gets a block
    // align of 2.
    const uint32_t align = shape.blockAlign < 0 ? shape.channels * 2 : static_cast<uint32_t>(shape.blockAlign);
    PutU32(chunk, shape.rate * align);
    PutU16(chunk, align);
    PutU16(chunk, shape.bits);
    return chunk;
}

std::string DataChunk(const std::vector<int16_t>& samples)
{
    std::string chunk = "data";
    PutU32(chunk, static_cast<uint32_t>(samples.size() * 2));
    for (const int16_t sample : samples)
    {
        // The cast keeps the bit pattern of negative samples: -200 becomes 0xFF38, written as 38
        // FF.
        PutU16(chunk, static_cast<uint16_t>(sample));
    }
    return chunk;
}

std::string Riff(const std::string& chunks)
{
    std::string file = "RIFF";
    // The size covers what comes after it, the 4 bytes of WAVE and the chunks. The default file
    // has 24 + 16 bytes of chunks, so it states 44 and is 52 bytes long.
    PutU32(file, static_cast<uint32_t>(chunks.size() + 4));
    return file + "WAVE" + chunks;
}

std::string Wav(const WavShape& shape = {})
{
    return Riff(FmtChunk(shape) + DataChunk(shape.samples));
}

// A view and not a copy, so the string has to outlive the span.
std::span<const uint8_t> AsBytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(AudioClipTest, DecodesPcm16SkippingOtherChunksWithOddPadding)
{
    WavShape shape;
    shape.channels = 2;
    shape.rate = 4;
    shape.samples = {1, -1, 32767, -32768, 5, 6, 7, 8};
    // Chunks start at even offsets, so a 3-byte body is followed by a pad byte its size does not
    // count. Skipping 3 bytes alone would look for the data header one byte too early.
    std::string odd = "LIST";
    PutU32(odd, 3);
    odd += "abc";
    odd += '\0'; // the pad byte
    const std::string file = Riff(FmtChunk(shape) + odd + DataChunk(shape.samples));

    std::string error;
    const auto clip = AudioResources::DecodeWav(AsBytes(file), "chime", error);
    ASSERT_NE(nullptr, clip) << error;
    EXPECT_EQ("chime", clip->Name());
    EXPECT_EQ(2, clip->Channels());
    EXPECT_EQ(4, clip->Frequency());
    // 8 samples over 2 channels make 4 frames, and 4 frames at 4 Hz last one second.
    EXPECT_EQ(4, clip->Frames());
    EXPECT_DOUBLE_EQ(1.0, clip->Length());
    EXPECT_EQ(shape.samples, std::vector<int16_t>(clip->Samples().begin(), clip->Samples().end()));
}

TEST(AudioClipTest, RefusesMalformedFilesWithTheirReason)
{
    const std::string good = Wav();
    WavShape eightBit;
    eightBit.bits = 8;
    WavShape floats;
    floats.format = 3;
    WavShape surround;
    surround.channels = 6;
    WavShape noRate;
    noRate.rate = 0;
    WavShape badAlign;
    // A mono 16-bit frame takes 2 bytes, so 4 contradicts the channel count.
    badAlign.blockAlign = 4;
    WavShape halfFrame;
    halfFrame.channels = 2;
    // Three samples are 6 bytes, one and a half stereo frames of 4.
    halfFrame.samples = {1, 2, 3};
    // Claims the largest 32-bit size with no body at all; added to an offset in 32 bits it would
    // wrap round and seem to fit.
    std::string hugeChunk = "data";
    PutU32(hugeChunk, 0xFFFFFFFFu);
    std::string shortFmt = "fmt ";
    PutU32(shortFmt, 4);
    shortFmt += "abcd";

    // Each row pairs the bytes with the exact reason expected, so a file refused by the wrong
    // check fails the test too.
    const struct
    {
        std::string name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "not a RIFF file"},
        {"short header", "RIFF", "not a RIFF file"},
        {"not RIFF", "RIFX" + good.substr(4), "not a RIFF file"},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), "not a WAVE file"},
        {"no chunks", Riff(""), "no fmt chunk"},
        {"no data", Riff(FmtChunk({})), "no data chunk"},
        {"data before fmt", Riff(DataChunk({1, 2}) + FmtChunk({})), "no fmt chunk before the data"},
        {"truncated chunk header", Riff("fmt"), "truncated chunk header"},
        {"chunk past the end", Riff(FmtChunk({}) + hugeChunk), "chunk 'data' runs past the end of the file"},
        {"cut data", good.substr(0, good.size() - 1), "chunk 'data' runs past the end of the file"},
        {"short fmt", Riff(shortFmt), "the fmt chunk is too short"},
        {"float samples", Wav(floats), "format 3 is not PCM"},
        {"8-bit", Wav(eightBit), "8-bit samples are not supported (16 only)"},
        {"6 channels", Wav(surround), "6 channels are not supported (1 or 2)"},
        {"no rate", Wav(noRate), "sample rate 0 is out of range"},
        {"bad block align", Wav(badAlign), "block align 4 does not match the channels"},
        {"half a frame", Wav(halfFrame), "the data is not a whole number of frames"},
    };
    for (const auto& c : cases)
    {
        // Fresh for each row, so a reason left by the row before can't pass for this one.
        std::string error;
        EXPECT_EQ(nullptr, AudioResources::DecodeWav(AsBytes(c.bytes), "x", error)) << c.name;
        EXPECT_EQ(c.reason, error) << c.name;
    }
}

TEST(AudioClipTest, RefusesImpossibleShapes)
{
    EXPECT_THROW(AudioClip("x", 0, 8000, {}), ArgumentOutOfRangeError);
    EXPECT_THROW(AudioClip("x", 3, 8000, {}), ArgumentOutOfRangeError);
    EXPECT_THROW(AudioClip("x", 1, 0, {}), ArgumentOutOfRangeError);
    // One sample can't fill a frame of two channels.
    EXPECT_THROW(AudioClip("x", 2, 8000, {1}), ArgumentOutOfRangeError);
}

TEST(AudioClipTest, LoadsAFolderByNameLoggingUnreadableClips)
{
    const Tests::TempFolder root;
    // Written out of name order and next to a text file: the clips come back sorted by name, and
    // notes.txt is passed over without a warning.
    root.Write("Audio/Cues/b-click.wav", Wav());
    root.Write("Audio/Cues/a-horn.wav", Wav());
    root.Write("Audio/Cues/broken.wav", "RIFF");
    root.Write("Audio/Cues/notes.txt", "not audio");
    const Resources resources(root.Path());

    Log::Capture capture;
    const auto clips = AudioResources::LoadFolder(resources, "Audio/Cues");
    ASSERT_EQ(2u, clips.size());
    EXPECT_EQ("a-horn", clips[0]->Name());
    EXPECT_EQ("b-click", clips[1]->Name());
    EXPECT_EQ(std::vector<std::string>{"[Audio] clip 'Audio/Cues/broken' is unreadable: not a RIFF file"},
              capture.Texts(LogLevel::Warning));

    EXPECT_NE(nullptr, AudioResources::LoadClip(resources, "Audio/Cues/a-horn"));
    EXPECT_EQ(nullptr, AudioResources::LoadClip(resources, "Audio/Cues/missing"));
    EXPECT_TRUE(AudioResources::LoadFolder(resources, "../Cues").empty());
    EXPECT_TRUE(AudioResources::LoadFolder(resources, "Audio/None").empty());
    // The missing clip, the path with .. and the missing folder add nothing to the log; its one
    // line is still the broken file's.
    EXPECT_EQ(1u, capture.Lines().size());
}

} // namespace
} // namespace Duskvane::Platform
