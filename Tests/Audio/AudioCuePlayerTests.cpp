/*
 * Exercises the cue player on a running scene, from building its voices to stealing, fading and
 * cooling down. A test sets the player's fields, registers clips through Init, starts cues and
 * keeps the returned handles, which lead to the voice and its source. Frame moves time on, and
 * with it cooldowns and fades. Fields such as voiceCount must be set before Init, because the
 * voices are built once. A sound that is cut short moves to one of a few release voices, so tests
 * look at both groups.
 */
#include "Audio/AudioCuePlayer.h"
#include "Audio/CueCatalog.h"
#include "AudioTestSupport.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::Audio
{
namespace
{

using Platform::AudioSource;
using Platform::Vector3;
using Testing::MakeClip;

class AudioCuePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Time::Reset();
        Platform::Application::SetPlaying(true);
        _node = _scene.CreateNode("Cues");
        // Off the origin, so that a voice at the player's node can be told from one at the world's
        // origin.
        _node->SetPosition({0.5f, 0.75f, 0.25f});
        Player = _node->AddComponent<AudioCuePlayer>();
        // Without a folder only the clips passed to Init are registered; tests that need the
        // folder set it again.
        Player->resourcesPath.clear();
    }
    void TearDown() override
    {
        Platform::Application::SetPlaying(false);
        Platform::Time::Reset();
    }

    // Registers the clips and builds the voices.
    void Init(std::vector<std::shared_ptr<const Platform::AudioClip>> clips)
    {
        Player->clips = std::move(clips);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(Player->EnsureInitialised());
    }
    void Frame(float seconds) { _scene.RunFrame(seconds); }
    std::vector<std::string> ChildNames() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < _node->ChildCount(); ++i)
        {
            names.push_back(_node->GetChild(i)->Name());
        }
        return names;
    }
    const Platform::SceneNode& PlayerNode() const { return *_node; }

    AudioCuePlayer* Player = nullptr;

private:
    Platform::Scene _scene;
    Platform::SceneNode* _node = nullptr;
};

TEST_F(AudioCuePlayerTest, BuildsItsVoicesOnceWithTheSourceSettingsOfACue)
{
    Player->SetEnabled(true);
    Platform::Application::SetPlaying(false);
    // The refusal is not remembered: once the playing flag is back, Init below succeeds on the
    // same player.
    EXPECT_FALSE(Player->EnsureInitialised()) << "nothing is built outside play";
    EXPECT_EQ(0, Player->CueCount());
    EXPECT_FALSE(Player->PlayUi("ui_tap").IsValid());
    Platform::Application::SetPlaying(true);

    // Set before the voices are built and read back from each source below.
    Player->outputGroup = "Cues";
    Init({MakeClip("ui_tap", 0.1)});
    // Eight cue voices by default. The twelve child nodes are these and four release voices.
    ASSERT_EQ(8, Player->VoicePoolSize());
    EXPECT_EQ((std::vector<std::string>{"CueSource0", "CueSource1", "CueSource2", "CueSource3", "CueSource4",
                                        "CueSource5", "CueSource6", "CueSource7", "CueSource8", "CueSource9",
                                        "CueSource10", "CueSource11"}),
              ChildNames());
    for (int32_t i = 0; i < 12; ++i)
    {
        // Indexes 0 to 7 are cue voices and 8 to 11 map to release voices 0 to 3; both groups must
        // have the same settings, since sources move between them.
        const AudioSource* source = i < 8 ? Player->Voice(i) : Player->ReleaseVoice(i - 8);
        ASSERT_NE(nullptr, source);
        SCOPED_TRACE(i);
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_FALSE(source->Loop());
        EXPECT_EQ(0.0f, source->DopplerLevel());
        EXPECT_EQ(0.0f, source->Spread());
        EXPECT_EQ(Platform::AudioRolloff::Logarithmic, source->Rolloff());
        EXPECT_EQ(1.0f, source->MinDistance());
        EXPECT_EQ(8.0f, source->MaxDistance());
        EXPECT_FLOAT_EQ(0.6f, source->SpatialBlend());
        EXPECT_EQ("Cues", source->MixerGroup());
    }
    EXPECT_TRUE(Player->EnsureInitialised());
    // A repeated call reports success but adds no nodes.
    EXPECT_EQ(12, PlayerNode().ChildCount()) << "initialised once";
}

TEST(AudioCuePlayerVoices, ThePoolHoldsOneToThirtyTwoVoices)
{
    Platform::Application::SetPlaying(true);
    // Pairs of requested and built counts: 0 and -5 are raised to 1, 3 is kept, and 40 is cut to
    // 32.
    for (const auto& [asked, made] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{3, 3}, std::pair{40, 32}})
    {
        Platform::Scene scene;
        auto* player = scene.CreateNode("Cues")->AddComponent<AudioCuePlayer>();
        player->resourcesPath.clear();
        player->voiceCount = asked;
        ASSERT_TRUE(player->EnsureInitialised());
        EXPECT_EQ(made, player->VoicePoolSize()) << asked;
        // The release voices come on top of the pool whatever its size, so asking for 3 gives 7
        // nodes.
        EXPECT_EQ(made + AudioCuePlayer::ReleaseVoiceCount, player->Node().ChildCount());
    }
    Platform::Application::SetPlaying(false);
}

TEST_F(AudioCuePlayerTest, ConfiguredClipsWinOverTheFoldersAndUnknownNamesGetTheDefaultTuning)
{
    const Testing::TempResources root("folder");
    root.Add("Sfx", *MakeClip("ui_tap", 0.5));
    root.Add("Sfx", *MakeClip("harbour_bell", 0.2));
    // Same name as the clip in the folder but another length and object, so the two can be told
    // apart.
    const auto configured = MakeClip("ui_tap", 0.1);
    Player->resources = std::make_shared<const Platform::Resources>(root.Root());
    Player->resourcesPath = "Sfx";
    Init({configured, nullptr});
    // The null entry is skipped, and the name found in both places counts once.
    EXPECT_EQ(2, Player->CueCount());
    EXPECT_TRUE(Player->HasCue("ui_tap"));
    EXPECT_TRUE(Player->HasCue("harbour_bell"));
    EXPECT_FALSE(Player->HasCue(""));
    EXPECT_FALSE(Player->HasCue("ui_select"));

    const CueHandle tap = Player->PlayUi("ui_tap");
    ASSERT_TRUE(tap.IsValid());
    // Comparing the pointers shows that the configured clip itself is played, not the one loaded
    // from the folder.
    EXPECT_EQ(configured, Player->Voice(tap.Voice)->Clip());
    EXPECT_FLOAT_EQ(0.48f, Player->Voice(tap.Voice)->Volume());
    // The source's priority number runs the other way: a cue priority of 60 becomes 68, and a more
    // important cue gets a smaller number.
    EXPECT_EQ(128 - 60, Player->Voice(tap.Voice)->Priority());

    // Outside the catalogue: volume 1, priority 50, a 0.03 s cooldown.
    const CueHandle bell = Player->PlayUi("harbour_bell", 0.5f);
    ASSERT_TRUE(bell.IsValid());
    EXPECT_FLOAT_EQ(0.5f, Player->Voice(bell.Voice)->Volume());
    EXPECT_EQ(128 - 50, Player->Voice(bell.Voice)->Priority());
    Frame(0.02f);
    // 0.02 s is within the cooldown of 0.03 s. The refusal does not start it anew, or the request
    // 0.01 s later would fail as well.
    EXPECT_FALSE(Player->PlayUi("harbour_bell").IsValid());
    Frame(0.01f);
    EXPECT_TRUE(Player->PlayUi("harbour_bell").IsValid());
}

TEST_F(AudioCuePlayerTest, ANewCueStealsOnlyFromCuesAtMostAsImportantAndTheCutSoundFadesOut)
{
    std::vector<std::shared_ptr<const Platform::AudioClip>> clips;
    // Eight long clips fill the default pool, and none ends while the test runs.
    for (int32_t i = 0; i < 8; ++i)
    {
        clips.push_back(MakeClip("bed" + std::to_string(i), 5.0)); // priority 50
    }
    clips.push_back(MakeClip("hit_small", 0.5));  // priority 10
    clips.push_back(MakeClip("mode_raise", 0.5)); // priority 80
    Init(clips);
    std::vector<CueHandle> beds;
    for (int32_t i = 0; i < 8; ++i)
    {
        beds.push_back(Player->PlayUi("bed" + std::to_string(i)));
        ASSERT_TRUE(beds.back().IsValid());
        // Staggers the starts, so that the first bed is the one that will end first.
        Frame(0.05f);
    }
    EXPECT_FALSE(Player->PlayUi("hit_small").IsValid()) << "less important than every busy voice";

    // Keeps the source itself, because the voice index will belong to another source after the
    // steal.
    AudioSource* cut = Player->Voice(beds[0].Voice);
    const float cutVolume = cut->Volume();
    const CueHandle raise = Player->PlayUi("mode_raise");
    ASSERT_TRUE(raise.IsValid());
    EXPECT_EQ(beds[0].Voice, raise.Voice) << "the voice ending soonest";
    EXPECT_FALSE(Player->IsPlaying(beds[0]));
    EXPECT_TRUE(Player->IsPlaying(raise));
    EXPECT_NE(cut, Player->Voice(raise.Voice)) << "the cut sound moved to a release voice";
    EXPECT_EQ("mode_raise", Player->Voice(raise.Voice)->Clip()->Name());
    // The two sources change places: the cut one goes on sounding in the release group while the
    // new cue starts on a fresh one. Nothing is copied or restarted.
    EXPECT_EQ(cut, Player->ReleaseVoice(0));
    EXPECT_TRUE(cut->IsPlaying());
    EXPECT_EQ(1, Player->FadingCount());

    Frame(0.015f);
    // The fade takes 0.03 s and is linear, so after 0.015 s half the volume is left.
    EXPECT_NEAR(cutVolume / 2.0f, cut->Volume(), 1e-4f);
    Frame(0.015f);
    // A little extra time, so that rounding cannot leave the fade just short of its end.
    Frame(0.005f);
    EXPECT_EQ(0.0f, cut->Volume());
    EXPECT_EQ(0, Player->FadingCount());
    EXPECT_TRUE(cut->IsPlaying()) << "a faded sound is left silent, not stopped";
}

TEST_F(AudioCuePlayerTest, ACueCoolsDownUntilItsStartIsStopped)
{
    Init({MakeClip("ui_deny", 0.4)});
    const CueHandle first = Player->PlayUi("ui_deny");
    ASSERT_TRUE(first.IsValid());
    // A refused start returns a handle equal to the default one.
    EXPECT_EQ(CueHandle(), Player->PlayUi("ui_deny"));
    Player->Stop(first);
    EXPECT_FALSE(Player->IsPlaying(first));
    const CueHandle again = Player->PlayUi("ui_deny");
    ASSERT_TRUE(again.IsValid()) << "stopping lifts the cooldown";
    EXPECT_TRUE(Player->IsPlaying(again));

    // A stale handle, and the default one, stop nothing.
    Player->Stop(first);
    // A handle stands for one particular start, so an old one cannot stop a later start of the
    // same cue.
    Player->Stop(CueHandle());
    EXPECT_TRUE(Player->IsPlaying(again));
    EXPECT_FALSE(Player->IsPlaying(CueHandle()));

    // Stopping with a fade of its own.
    Player->Stop(again, 0.1f);
    EXPECT_FALSE(Player->IsPlaying(again));
    // No frame has run since the first stop, so its fade is still under way beside the second.
    EXPECT_EQ(2, Player->FadingCount()) << "both stopped sounds fade on release voices";
    Player->StopAll();
    // StopAll also ends running fades at once and does not wait for them.
    EXPECT_EQ(0, Player->FadingCount());
    for (int32_t r = 0; r < AudioCuePlayer::ReleaseVoiceCount; ++r)
    {
        EXPECT_FALSE(Player->ReleaseVoice(r)->IsPlaying());
    }
}

TEST_F(AudioCuePlayerTest, TheStartChainRefusesInItsOrderAndDrawsThePitchEvenWhenTheCooldownRefuses)
{
    Init({MakeClip("ui_select", 0.3), MakeClip("order_move", 0.3)});
    const uint32_t seed = Player->RngState();
    // The generator starts from a fixed constant, which makes pitches repeatable and lets the test
    // predict them.
    EXPECT_EQ(AudioCuePlayer::RngSeed, seed);

    // Unregistered, silent or muted requests stop before the draw and leave the cooldown alone.
    EXPECT_FALSE(Player->PlayUi("ui_confirm").IsValid());
    // A volume of zero counts as silent, and the cue is refused though its clip is registered.
    EXPECT_FALSE(Player->PlayUi("ui_select", 0.0f).IsValid());
    Player->SetMasterVolume(0.0f);
    EXPECT_FALSE(Player->PlayUi("ui_select").IsValid());
    Player->SetMasterVolume(5.0f);
    // The master volume is limited to 1; this also undoes the zero set above.
    EXPECT_EQ(1.0f, Player->MasterVolume());
    Player->SetMuted(true);
    EXPECT_FALSE(Player->PlayUi("ui_select").IsValid());
    Player->SetMuted(false);
    // The state is unchanged, so none of the refusals above reached the draw.
    EXPECT_EQ(seed, Player->RngState());

    uint32_t expected = seed;
    ASSERT_TRUE(Player->PlayUi("ui_select").IsValid()) << "no cooldown was started by the refusals";
    // NextSigned advances the state passed to it, so this local copy is kept in step with the
    // player's generator.
    AudioCuePlayer::NextSigned(expected);
    EXPECT_EQ(expected, Player->RngState());
    EXPECT_FALSE(Player->PlayUi("ui_select").IsValid()) << "cooling down";
    AudioCuePlayer::NextSigned(expected);
    EXPECT_EQ(expected, Player->RngState()) << "the draw came before the cooldown's refusal";

    // Muting silences what plays.
    const CueHandle move = Player->PlayUi("order_move");
    ASSERT_TRUE(Player->IsPlaying(move));
    Player->SetMuted(true);
    EXPECT_FALSE(Player->IsPlaying(move));
    Player->SetMuted(false);
    EXPECT_TRUE(Player->PlayUi("order_move").IsValid()) << "muting forgot the cooldowns";

    // A disabled player is silenced and starts nothing.
    Player->SetEnabled(false);
    // Disabling is checked in two ways: no new start, and no cue voice still playing.
    EXPECT_FALSE(Player->PlayUi("ui_select").IsValid());
    for (int32_t v = 0; v < Player->VoicePoolSize(); ++v)
    {
        EXPECT_FALSE(Player->Voice(v)->IsPlaying());
    }
}

TEST_F(AudioCuePlayerTest, PitchJitterIsLimitedAndFlatCuesHaveNone)
{
    std::vector<std::shared_ptr<const Platform::AudioClip>> clips;
    for (int32_t i = 0; i < 6; ++i)
    {
        // A different cue for each case, so no cooldown can refuse a start.
        clips.push_back(MakeClip("thing" + std::to_string(i), 0.2));
    }
    Init(clips);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float Jitter;
        float Scale;
    };
    // The requested jitter and the one applied: 2.0 is limited to 0.5, while negative values and
    // NaN count as none.
    const Case cases[] = {{2.0f, 0.5f}, {0.5f, 0.5f},  {0.04f, 0.04f},
                          {0.0f, 0.0f}, {-1.0f, 0.0f}, {nan, 0.0f}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].Jitter);
        uint32_t state = Player->RngState();
        // Draws from a copy of the state before Play makes the same draw, which gives the value to
        // expect.
        const float r = AudioCuePlayer::NextSigned(state);
        const CueHandle handle = Player->Play("thing" + std::to_string(i), {1, 1, 1}, 1.0f, cases[i].Jitter);
        ASSERT_TRUE(handle.IsValid());
        const float pitch = Player->Voice(handle.Voice)->Pitch();
        // The pitch is 1 plus jitter times draw. With the largest jitter of 0.5 and draws from -1
        // up to but not including 1, it lies from 0.5 up to but not including 1.5.
        EXPECT_FLOAT_EQ(1.0f + cases[i].Scale * r, pitch);
        EXPECT_GE(pitch, 0.5f);
        EXPECT_LT(pitch, 1.5f);
    }
    // Draws of the generator lie in [-1, 1).
    uint32_t state = AudioCuePlayer::RngSeed;
    // Checks the range on a fresh state, apart from the player, since the pitch limits above rest
    // on it.
    for (int i = 0; i < 1000; ++i)
    {
        const float r = AudioCuePlayer::NextSigned(state);
        ASSERT_GE(r, -1.0f);
        ASSERT_LT(r, 1.0f);
    }
}

TEST_F(AudioCuePlayerTest, ACueIsPlacedInTheRoomOnlyAtAFinitePosition)
{
    Init({MakeClip("destroy_unit", 0.5), MakeClip("shot_lancer", 0.5), MakeClip("ui_tap", 0.5)});
    Player->SetSpatialBlend(0.8f);
    const CueHandle placed = Player->Play("destroy_unit", {2.0f, 1.0f, -3.0f}, 1.0f, 0.0f);
    ASSERT_TRUE(placed.IsValid());
    const AudioSource* source = Player->Voice(placed.Voice);
    EXPECT_FLOAT_EQ(0.8f, source->SpatialBlend());
    // A placed cue pauses along with the listener; the flat ones below ignore that pause.
    EXPECT_FALSE(source->IgnoreListenerPause());
    const Vector3 at = source->Node().Position();
    EXPECT_FLOAT_EQ(2.0f, at.x);
    EXPECT_FLOAT_EQ(1.0f, at.y);
    EXPECT_FLOAT_EQ(-3.0f, at.z);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad component at a time, so each axis must be checked for itself.
    for (const Vector3 bad : {Vector3{nan, 0, 0}, Vector3{0, inf, 0}, Vector3{0, 0, -inf}})
    {
        // No frame runs between the rounds, so the sound and any cooldown of the previous one must
        // be cleared first.
        Player->StopAll();
        const CueHandle flat = Player->Play("shot_lancer", bad, 1.0f, 0.04f);
        ASSERT_TRUE(flat.IsValid());
        const AudioSource* voice = Player->Voice(flat.Voice);
        EXPECT_EQ(0.0f, voice->SpatialBlend());
        EXPECT_TRUE(voice->IgnoreListenerPause());
        // A flat voice returns to the player's own node. Its local position is zero, while its
        // world position is that of the node.
        const Vector3 local = voice->Node().LocalPosition();
        EXPECT_EQ(0.0f, local.x);
        EXPECT_EQ(0.0f, local.y);
        EXPECT_EQ(0.0f, local.z);
    }
    Player->SetSpatialBlend(7.0f);
    EXPECT_EQ(1.0f, Player->SpatialBlend());
}

TEST_F(AudioCuePlayerTest, TheDistanceRangeBlendsGeometricallyOnEveryVoice)
{
    Init({MakeClip("ui_tap", 0.1)});
    // Checks the values the player reports and those of each source, release voices included,
    // since a fading sound must follow the range too.
    const auto expectRange = [this](float min, float max)
    {
        EXPECT_NEAR(min, Player->CurrentMinDistance(), 1e-3f);
        EXPECT_NEAR(max, Player->CurrentMaxDistance(), 1e-2f);
        for (int32_t i = 0; i < Player->VoicePoolSize() + AudioCuePlayer::ReleaseVoiceCount; ++i)
        {
            const AudioSource* source = i < Player->VoicePoolSize()
                                            ? Player->Voice(i)
                                            : Player->ReleaseVoice(i - Player->VoicePoolSize());
            EXPECT_NEAR(min, source->MinDistance(), 1e-3f) << i;
            EXPECT_NEAR(max, source->MaxDistance(), 1e-2f) << i;
        }
    };
    Player->SetRangeBlend(0.5f);
    EXPECT_FLOAT_EQ(0.5f, Player->RangeBlend());
    // The range goes from 1 and 8 to 15 and 500, by ratio and not by difference. Halfway the
    // minimum is the root of 1 * 15, about 3.873, and the maximum the root of 8 * 500, about
    // 63.25.
    expectRange(3.873f, 63.25f);
    Player->SetRangeBlend(4.0f);
    EXPECT_EQ(1.0f, Player->RangeBlend());
    expectRange(15.0f, 500.0f);
    Player->SetRangeBlend(0.25f);
    // 62.5 is 500 / 8, so a quarter of the way gives about 1.97 and 22.5.
    expectRange(std::pow(15.0f, 0.25f), 8.0f * std::pow(62.5f, 0.25f));
    Player->SetRangeBlend(std::numeric_limits<float>::quiet_NaN());
    // NaN falls back to 0, which restores the near range.
    EXPECT_EQ(0.0f, Player->RangeBlend());
    expectRange(1.0f, 8.0f);

    // Edited settings are repaired and written again.
    Player->minDistance = 2.0f;
    // Below the minimum on purpose: validation lifts the maximum to 0.01 above it, here 2.01. The
    // blend is 0 at this point, so the edited values show unchanged.
    Player->maxDistance = 0.5f;
    Player->voiceCount = 99;
    Player->OnValidate();
    EXPECT_EQ(32, Player->voiceCount);
    EXPECT_FLOAT_EQ(2.01f, Player->maxDistance);
    expectRange(2.0f, 2.01f);
}

TEST_F(AudioCuePlayerTest, AVoiceWhoseSoundEndedIsFreeForAnyCue)
{
    // With a single voice the second cue must either steal it or be refused.
    Player->voiceCount = 1;
    Init({MakeClip("relay_captured", 3.0), MakeClip("hit_small", 0.1)});
    const CueHandle long_ = Player->PlayUi("relay_captured");
    ASSERT_TRUE(long_.IsValid());
    EXPECT_FALSE(Player->PlayUi("hit_small").IsValid()) << "the one voice is busy with a stronger cue";
    // Stopped behind the player's back, long before the 3 s are over. The player must look at the
    // source itself and not only at the expected end.
    Player->Voice(0)->Stop(); // ended early (as a backend or a disabled source may)
    EXPECT_TRUE(Player->PlayUi("hit_small").IsValid());
}

TEST_F(AudioCuePlayerTest, PlaysABattleEventInPlaceOrFlatByItsType)
{
    Init({MakeClip("destroy_structure", 0.3), MakeClip("relay_contested", 0.3)});
    SimEvent destroyed = Testing::Event(SimEventType::EntityDestroyed);
    // The type of the destroyed thing selects the cue. Only the structure clip is registered, so a
    // valid handle shows that it was chosen.
    destroyed.EntityType = EntityType::Foundry;
    const CueHandle placed = Player->PlayEvent(destroyed, nullptr, {1, 0, 1});
    ASSERT_TRUE(placed.IsValid());
    EXPECT_FLOAT_EQ(0.6f, Player->Voice(placed.Voice)->SpatialBlend());
    const CueHandle flat =
        Player->PlayEvent(Testing::Event(SimEventType::RelayContested), nullptr, {1, 0, 1});
    ASSERT_TRUE(flat.IsValid());
    // Flat although a position was passed, because the type of event decides this.
    EXPECT_EQ(0.0f, Player->Voice(flat.Voice)->SpatialBlend());
    EXPECT_FALSE(Player->PlayEvent(Testing::Event(SimEventType::Damaged), nullptr, {1, 0, 1}).IsValid());
}

TEST_F(AudioCuePlayerTest, TellsOfEveryRequestAndNamesMissingClips)
{
    Init({MakeClip("ui_tap", 0.1), MakeClip("victory", 0.1), MakeClip("harbour_bell", 0.1)});
    std::vector<std::string> requests;
    // Notes a plus for a started cue and a minus for a refused one.
    Player->cueRequested = [&](std::string_view cue, CueHandle handle)
    { requests.push_back(std::string(cue) + (handle.IsValid() ? "+" : "-")); };
    Player->PlayUi("ui_tap");
    Player->PlayUi("ui_tap");
    Player->Play("ui_select", {0, 0, 0});
    // The listener hears of refusals too: the second tap fell into the cooldown, and ui_select has
    // no clip.
    EXPECT_EQ((std::vector<std::string>{"ui_tap+", "ui_tap-", "ui_select-"}), requests);

    // Set after the voices were built, so nothing is loaded from it; it only appears in the
    // warning.
    Player->resourcesPath = "Sfx";
    Platform::Log::Capture capture;
    Player->WarnUnknown("ui_select");
    // The repeated call must add no line: a cue is warned about once.
    Player->WarnUnknown("ui_select");
    Player->ReportMissingCatalogCues();
    std::string missing;
    // Builds the expected list in catalogue order, leaving out the two registered cues that belong
    // to it. The bell is not in the catalogue and so cannot be missing from it.
    for (int32_t i = 0; i < CueCatalog::Count; ++i)
    {
        const std::string& id = CueCatalog::Get(i).Id;
        if (id != "ui_tap" && id != "victory")
        {
            missing += (missing.empty() ? "" : ", ") + id;
        }
    }
    const std::vector<Platform::LogLine> lines = capture.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(Platform::LogLevel::Warning, lines[0].Level);
    EXPECT_EQ("[AudioCuePlayer] No clip for cue 'ui_select'.", lines[0].Text);
    EXPECT_EQ(Platform::LogLevel::Warning, lines[1].Level);
    EXPECT_EQ("[AudioCuePlayer] Missing clips for: " + missing + " (expected under Resources/Sfx).",
              lines[1].Text);
}

TEST_F(AudioCuePlayerTest, StartingStoppingAndFadingAllocateNothingOnceWarm)
{
    // Two voices for three cues, so the third start in each round has to steal.
    Player->voiceCount = 2;
    Init({MakeClip("objective_captured", 0.2), MakeClip("deposit_depleted", 0.2), MakeClip("ui_tap", 0.2)});
    Player->cueRequested = [](std::string_view, CueHandle) {};
    const auto round = [this]
    {
        const CueHandle a = Player->Play("objective_captured", {1, 2, 3}, 1.0f, 0.04f);
        const CueHandle b = Player->PlayUi("deposit_depleted");
        Player->PlayUi("ui_tap"); // steals a voice: a fade on a release voice
        // Switches between 0.2 and 0.8, so every round really changes the distances of the voices.
        Player->SetRangeBlend(Player->RangeBlend() > 0.5f ? 0.2f : 0.8f);
        Frame(0.01f);
        Player->Stop(a, 0.05f);
        Player->Stop(b);
        Frame(0.02f);
        // Long enough for the 0.2 s clips and their fades to end, so that each round begins from
        // the same idle state.
        Frame(2.0f);
    };
    // One round before counting starts, so that first-time allocations are not held against the
    // player.
    round();
    Duskvane::Testing::AllocationScope scope;
    for (int i = 0; i < 20; ++i)
    {
        round();
    }
    // None of the twenty measured rounds may allocate, the steals and fades included.
    EXPECT_EQ(0, scope.Close());
}

} // namespace
} // namespace Duskvane::Audio
