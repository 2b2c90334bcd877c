/*
 * Measures the sounds packed with the program, to catch clips that are missing, silent, clicking,
 * duplicated or badly looped. Clips are loaded from the repository's resources as 16-bit samples
 * and reduced to a few numbers: peak and RMS level as fractions of full scale, and a brightness
 * that follows pitch. The cue test first lets the real player load its folder, then examines each
 * clip and compares some with one another; the loop test looks at the point where the end meets
 * the beginning.
 */
#include "Audio/AmbiencePlayer.h"
#include "Audio/AudioCuePlayer.h"
#include "Audio/CueCatalog.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioResources.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Audio
{
namespace
{

const Platform::Resources& Packed()
{
    // Built on the first call and shared by all later ones, so the reference stays valid for the
    // whole run.
    static const Platform::Resources resources(DUSKVANE_SOURCE_DIR "/Resources");
    return resources;
}

double Peak(std::span<const int16_t> samples)
{
    int32_t peak = 0;
    for (const int16_t s : samples)
    {
        // Widened before taking the absolute value, because -32768 has no positive counterpart in
        // 16 bits; it gives a peak of exactly 1.0.
        peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
    }
    return peak / 32768.0;
}

double Rms(std::span<const int16_t> samples)
{
    double sum = 0.0;
    for (const int16_t s : samples)
    {
        sum += static_cast<double>(s) * s;
    }
    // Dividing by at least 1 makes an empty span give 0 and not a division of zero by zero.
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, samples.size()))) / 32768.0;
}

// How bright a stretch of sound is: the level of its sample-to-sample steps against its own
// level (2 sin(pi f / rate) for a pure tone of frequency f), weighted by loudness.
double Brightness(std::span<const int16_t> samples)
{
    double steps = 0.0;
    double level = 0.0;
    // Starts at the second sample, since a step needs a predecessor. The level skips the first
    // sample too, so both sums have the same number of terms.
    for (std::size_t i = 1; i < samples.size(); ++i)
    {
        const double d = static_cast<double>(samples[i]) - samples[i - 1];
        steps += d * d;
        level += static_cast<double>(samples[i]) * samples[i];
    }
    // Silence gives 0 and avoids dividing by zero. Samples that alternate between 1000 and -1000
    // give 2, a constant value gives 0.
    return level > 0.0 ? std::sqrt(steps / level) : 0.0;
}

TEST(AudioContent, EveryCueOfTheCatalogueHasAShortCleanClipUnderSfx)
{
    Platform::Application::SetPlaying(true);
    Platform::Log::Capture capture;
    {
        Platform::Scene scene;
        auto* player = scene.CreateNode("Cues")->AddComponent<AudioCuePlayer>();
        player->resources = std::make_shared<const Platform::Resources>(Packed().Root());
        ASSERT_TRUE(player->EnsureInitialised());
        // An equal count also rules out extra files in the folder that belong to no cue.
        EXPECT_EQ(CueCatalog::Count, player->CueCount()) << "one clip per cue and nothing else";
        player->ReportMissingCatalogCues();
    }
    Platform::Application::SetPlaying(false);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front().Text;

    // Keeps a copy of the samples, because each clip is released at the end of its round while the
    // comparisons further down still need the sound.
    std::map<std::string, std::vector<int16_t>> seen;
    for (int32_t i = 0; i < CueCatalog::Count; ++i)
    {
        const std::string& id = CueCatalog::Get(i).Id;
        SCOPED_TRACE(id);
        const std::shared_ptr<const Platform::AudioClip> clip =
            Platform::AudioResources::LoadClip(Packed(), "Sfx/" + id);
        ASSERT_NE(nullptr, clip);
        EXPECT_EQ(id, clip->Name());
        EXPECT_EQ(1, clip->Channels());
        EXPECT_GE(clip->Length(), 0.04);
        EXPECT_LE(clip->Length(), 1.3);
        const std::span<const int16_t> samples = clip->Samples();
        EXPECT_GT(Peak(samples), 0.3) << "heard";
        // The first and last sample together stay under 200 of 32768, about 0.6 percent of full
        // scale.
        EXPECT_LT(std::abs(samples.front()) + std::abs(samples.back()), 200)
            << "starts and ends without a click";
        for (const auto& [other, otherSamples] : seen)
        {
            // This form of std::equal compares lengths as well, so a clip that is only the
            // beginning of another does not count as the same sound.
            EXPECT_FALSE(std::equal(samples.begin(), samples.end(), otherSamples.begin(), otherSamples.end()))
                << "the same sound as " << other;
        }
        seen.emplace(id, std::vector<int16_t>(samples.begin(), samples.end()));
    }

    // A few signatures of what the sounds signal: the whistle and the flattening fall, the
    // charge and the rise climb, explosions sit far below a tap.
    const auto rate = [&seen](const std::string& id, double from, double to)
    {
        // Throws for an id that the catalogue does not hold, so a renamed cue fails here.
        const std::vector<int16_t>& s = seen.at(id);
        // The bounds are fractions of the clip, so the same windows suit clips of different
        // lengths.
        const auto a = static_cast<std::size_t>(from * static_cast<double>(s.size()));
        const auto b = static_cast<std::size_t>(to * static_cast<double>(s.size()));
        return Brightness(std::span<const int16_t>(s).subspan(a, b - a));
    };
    // For tones far below the sample rate brightness grows in step with frequency, so the factor
    // 1.5 asks for a clear fall in pitch and not a slight drift.
    EXPECT_GT(rate("shell_whistle", 0.0, 0.3), 1.5 * rate("shell_whistle", 0.7, 1.0));
    EXPECT_LT(1.5 * rate("ui_hold_charge", 0.0, 0.3), rate("ui_hold_charge", 0.7, 1.0));
    // These windows leave out the outer 5 percent at both ends.
    EXPECT_LT(rate("mode_raise", 0.05, 0.3), rate("mode_raise", 0.7, 0.95));
    EXPECT_GT(rate("mode_flatten", 0.05, 0.3), rate("mode_flatten", 0.7, 0.95));
    for (const char* boom : {"destroy_unit", "destroy_structure", "shell_impact"})
    {
        EXPECT_LT(3.0 * rate(boom, 0.0, 1.0), rate("ui_tap", 0.0, 1.0)) << boom;
    }
}

TEST(AudioContent, TheAmbienceLoopsWrapWithoutASeam)
{
    for (const std::string_view path : {AmbiencePlayer::SeaResource, AmbiencePlayer::DiveResource})
    {
        SCOPED_TRACE(std::string(path));
        const std::shared_ptr<const Platform::AudioClip> clip =
            Platform::AudioResources::LoadClip(Packed(), path);
        ASSERT_NE(nullptr, clip);
        EXPECT_GE(clip->Length(), 2.0);
        EXPECT_LE(clip->Length(), 6.0);
        const std::span<const int16_t> s = clip->Samples();
        EXPECT_GT(Rms(s), 0.05) << "heard";

        // The step across the wrap is an ordinary step of the sound, not a jump.
        std::vector<int32_t> steps;
        for (std::size_t i = 1; i < s.size(); ++i)
        {
            // The subtraction is done in int, so even a step from -32768 to 32767 does not
            // overflow.
            steps.push_back(std::abs(s[i] - s[i - 1]));
        }
        std::sort(steps.begin(), steps.end());
        // The 99th percentile of the sorted steps: of 1000 steps it is the one at index 990.
        // Taking the largest would let one stray jump excuse a bad seam.
        const int32_t typical = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(s.front() - s.back()), typical);

        // The level across the wrap carries on.
        const std::size_t tenth = static_cast<std::size_t>(clip->Frequency() / 10);
        // Compares the first and the last tenth of a second; at 44100 Hz that is 4410 samples
        // each.
        const double head = Rms(s.first(tenth));
        const double tail = Rms(s.last(tenth));
        // Larger over smaller makes the limit the same whichever end is louder.
        EXPECT_LT(std::max(head, tail) / std::min(head, tail), 1.5);
    }
}

} // namespace
} // namespace Duskvane::Audio
