/*
 * Checks the effect tables, the catalogue and the manifest parser against exact values and exact
 * messages. Small builders assemble manifest JSON, Parse hands the text to FxKit::ParseCatalog,
 * and the tests read the result back from the FxCatalog they passed in. FxSequences and FxMeshes
 * hold fixed defaults, while a catalogue answers only from what was stored in it, through
 * SetSequence or a parse. Rects of all its sequences share one pool of 256 slots. A parse adds to
 * the catalogue without emptying it, so a test that reuses one calls Clear in between unless it
 * wants duplicates.
 */
#include "Presentation/Effects/FxCatalog.h"

#include "Contracts/Errors.h"
#include "Presentation/Effects/FxKit.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::FxBlend;
using Presentation::FxCatalog;
using Presentation::FxKit;
using Presentation::FxMesh;
using Presentation::FxMeshes;
using Presentation::FxRect;
using Presentation::FxSequence;
using Presentation::FxSequences;

using Json = nlohmann::json;

// --- Manifest builders ---------------------------------------------------------------------------

Json Rects(int n, float width = 0.1f)
{
    // Starting from an explicit array makes Rects(0) dump as [] and not as null, which the entry
    // with empty rects relies on.
    Json rects = Json::array();
    for (int i = 0; i < n; ++i)
    {
        // The column repeats every 8 rects so that long lists stay inside 0..1. With the default
        // width the rightmost edge is 7/8 + 0.1 = 0.975, and index 8 starts again at 0.
        const float u = static_cast<float>(i % 8) / 8.0f;
        rects.push_back({{"uv", {u, 0.0f, u + width, 0.5f}}});
    }
    return rects;
}

// The declared frame count and the number of rects are separate arguments so that a test can make
// them disagree. Passing frames as 0 turns the comparison off in the parser, which then takes
// whatever number of rects is there, as long as there is at least one.
Json Entry(std::string id, int frames, int rects, std::string blend = "clip")
{
    // nlohmann reads a braced list as an object only when each element is a pair that starts with
    // a string. Adding an element of another shape here would turn the entire entry into an array.
    return {{"id", id}, {"blend", blend}, {"frames", frames}, {"fps", 8.0}, {"rects", Rects(rects)}};
}

// Sequences should come from Json::array, because a braced list of entries leaves nlohmann to
// guess between array and object. The format is a parameter for the version tests.
std::string Manifest(const Json& sequences, std::string format = "duskvane-fx/1")
{
    return Json{{"format", format}, {"atlas", {{"sizePx", 512}, {"sequences", sequences}}}}.dump();
}

// Both fields can be set at once: a parse that loads one entry and drops another is Ok and still
// carries an Error with the reason.
struct Parsed
{
    bool Ok = false;
    std::optional<std::string> Error;
};

// The reference guarantees a catalogue, so the null case has to call FxKit::ParseCatalog directly.
// Whatever the catalogue already holds stays there and counts against the new entries.
Parsed Parse(const std::string& json, FxCatalog& into)
{
    Parsed p;
    p.Ok = FxKit::ParseCatalog(json, &into, p.Error);
    return p;
}

// --- Built-in tables -----------------------------------------------------------------------------

TEST(FxSequencesTest, DefaultsIdsAndParsingRoundTrip)
{
    struct Row
    {
        FxSequence S;
        const char* Id;
        FxBlend Blend;
        int32_t Frames;
        float Fps;
        bool Loop;
    };
    const Row rows[] = {
        {FxSequence::Fireball, "fireball", FxBlend::Clip, 16, 13.333333f, false},
        {FxSequence::SmokePuff, "smoke_puff", FxBlend::Clip, 8, 10.666667f, false},
        {FxSequence::Dust, "dust", FxBlend::Clip, 8, 16.0f, false},
        {FxSequence::SmokeColumn, "smoke_column", FxBlend::Clip, 8, 8.0f, true},
        {FxSequence::Flames, "flames", FxBlend::Clip, 8, 12.0f, true},
        {FxSequence::Crater, "crater", FxBlend::Multiply, 1, 0.0f, false},
        {FxSequence::MuzzleFlashA, "muzzle_flash_a", FxBlend::Additive, 1, 0.0f, false},
        {FxSequence::MuzzleFlashB, "muzzle_flash_b", FxBlend::Additive, 1, 0.0f, false},
        {FxSequence::MuzzleFlashC, "muzzle_flash_c", FxBlend::Additive, 1, 0.0f, false},
        {FxSequence::Shockwave, "shockwave", FxBlend::Additive, 1, 0.0f, false},
        {FxSequence::Flare, "flare", FxBlend::Additive, 1, 0.0f, false},
        {FxSequence::TargetRing, "target_ring", FxBlend::Clip, 1, 0.0f, false},
        {FxSequence::RepairPulse, "repair_pulse", FxBlend::Additive, 1, 0.0f, false},
        {FxSequence::Solid, "solid", FxBlend::Any, 1, 0.0f, false},
    };
    // A sequence added to the set without a row here stops the test at once, so the table can't
    // fall behind the enum.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(FxSequences::Count));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Id);
        EXPECT_EQ(FxSequences::Id(row.S), row.Id);
        EXPECT_EQ(FxSequences::Blend(row.S), row.Blend);
        EXPECT_EQ(FxSequences::Frames(row.S), row.Frames);
        // Rates such as 16 / 1.2 = 13.333... have no exact float form, so this comparison allows a
        // few units in the last place where the others are exact.
        EXPECT_FLOAT_EQ(FxSequences::Fps(row.S), row.Fps);
        EXPECT_EQ(FxSequences::Loop(row.S), row.Loop);
        FxSequence parsed{};
        ASSERT_TRUE(FxSequences::TryParse(std::string_view(row.Id), parsed));
        EXPECT_EQ(parsed, row.S);
    }

    // Seeded with a known value to show that a failed TryParse leaves its output alone. The bad
    // ids cover letter case, a trailing space, the empty string and no value; nothing is trimmed
    // or folded.
    FxSequence s = FxSequence::Dust;
    for (const std::optional<std::string_view> id :
         {std::optional<std::string_view>("Fireball"), std::optional<std::string_view>("fireball "),
          std::optional<std::string_view>(""), std::optional<std::string_view>()})
        EXPECT_FALSE(FxSequences::TryParse(id, s)) << id.value_or("(null)");
    EXPECT_EQ(s, FxSequence::Dust);

    // Outside the set.
    for (const auto outside : {static_cast<FxSequence>(14), static_cast<FxSequence>(-1)})
    {
        EXPECT_EQ(FxSequences::Id(outside), std::nullopt);
        EXPECT_EQ(FxSequences::Blend(outside), FxBlend::Any);
        EXPECT_EQ(FxSequences::Frames(outside), 1);
        EXPECT_EQ(FxSequences::Fps(outside), 0.0f);
        EXPECT_FALSE(FxSequences::Loop(outside));
        EXPECT_EQ(FxSequences::FrameAt(outside, 5.0f), 0);
    }
}

TEST(FxSequencesTest, DefaultFramesPlayOnceOrLoop)
{
    // 16 frames over the 1.2 s fireball, the last one held.
    EXPECT_EQ(FxSequences::FrameAt(FxSequence::Fireball, 0.0f), 0);
    // 0.6 s * 13.333333 fps = 8. At 5 s the product is about 66, far beyond the last index, so a
    // sequence that doesn't loop stays on frame 15.
    EXPECT_EQ(FxSequences::FrameAt(FxSequence::Fireball, 0.6f), 8);
    EXPECT_EQ(FxSequences::FrameAt(FxSequence::Fireball, 5.0f), 15);
    // The smoke column loops at 8 fps over 8 frames.
    EXPECT_EQ(FxSequences::FrameAt(FxSequence::SmokeColumn, 1.25f), 2);
    // A single frame at 0 fps stays on index 0 whatever the time.
    EXPECT_EQ(FxSequences::FrameAt(FxSequence::Crater, 3.0f), 0);
}

TEST(FxMeshesTest, IdsFilesAndDebrisClamp)
{
    // The order matters: the loop below uses the position in this array as the FxMesh value, so a
    // mesh inserted in the enum must be inserted at the same place here.
    const char* ids[] = {"debris_0", "debris_1", "debris_2",  "debris_3",   "debris_4",
                         "debris_5", "debris_6", "debris_7",  "rubble_0",   "rubble_1",
                         "missile",  "shell",    "parachute", "rally_flag", "fireball_ico"};
    ASSERT_EQ(std::size(ids), static_cast<size_t>(FxMeshes::Count));
    for (int32_t m = 0; m < FxMeshes::Count; ++m)
    {
        EXPECT_EQ(FxMeshes::Id(static_cast<FxMesh>(m)), ids[m]);
        EXPECT_EQ(FxMeshes::FileName(static_cast<FxMesh>(m)), "fx_" + std::string(ids[m]));
    }
    EXPECT_EQ(FxMeshes::FileName(FxMesh::RallyFlag), "fx_rally_flag");
    // There are 15 meshes, so 15 is the first value past the end. An unknown mesh has no file name
    // at all, rather than a bare prefix.
    EXPECT_EQ(FxMeshes::FileName(static_cast<FxMesh>(15)), std::nullopt);
    EXPECT_EQ(FxMeshes::Id(static_cast<FxMesh>(-1)), std::nullopt);
    EXPECT_EQ(FxMeshes::Debris(3), FxMesh::Debris3);
    // The debris index is clamped to 0..7 and not wrapped: 9 gives the last piece, where a modulo
    // would have given piece 1.
    EXPECT_EQ(FxMeshes::Debris(9), FxMesh::Debris7);
    EXPECT_EQ(FxMeshes::Debris(-2), FxMesh::Debris0);
}

// --- The catalogue -------------------------------------------------------------------------------

TEST(FxCatalogTest, StoringRefusesBadSlicesDuplicatesAndAFullPool)
{
    // 300 rects are more than the pool of 256, so the pool limit can be reached without running
    // off the source array. Each rect has its own left edge, which lets the later checks tell
    // exactly which one was copied.
    std::vector<FxRect> rects(300);
    for (size_t i = 0; i < rects.size(); ++i)
        rects[i] = {static_cast<float>(i) / 1000.0f, 0.0f, 0.5f, 0.5f};

    FxCatalog c;
    // The last two arguments are the start and length of the slice, so frames 0 to 3 come from
    // rects[10] to rects[13]. The negative rate and duration are accepted and stored as 0.
    ASSERT_TRUE(c.SetSequence(FxSequence::Dust, FxBlend::Additive, -3.0f, -1.0f, true, rects, 10, 4));
    EXPECT_EQ(c.FrameCount(FxSequence::Dust), 4);
    EXPECT_EQ(c.Fps(FxSequence::Dust), 0.0f);
    EXPECT_EQ(c.Duration(FxSequence::Dust), 0.0f);
    EXPECT_TRUE(c.Loop(FxSequence::Dust));
    EXPECT_EQ(c.Blend(FxSequence::Dust), FxBlend::Additive);
    EXPECT_EQ(c.Rect(FxSequence::Dust, 0), rects[10]);
    EXPECT_EQ(c.Used(), 4);

    struct Refusal
    {
        const char* Why;
        FxSequence S;
        int32_t Start;
        int32_t Count;
        size_t Available;
    };
    // Each row breaks one rule and keeps the others, so a refusal can be traced to its cause. The
    // slice row needs 8 + 3 = 11 rects from 10. The pool row asks for 253 slots when Dust has left
    // 252, while the source array is long enough.
    const Refusal refusals[] = {
        {"outside the set", static_cast<FxSequence>(14), 0, 1, 300},
        {"below the set", static_cast<FxSequence>(-1), 0, 1, 300},
        {"no frames", FxSequence::Flare, 0, 0, 300},
        {"negative start", FxSequence::Flare, -1, 2, 300},
        {"slice past the array", FxSequence::Flare, 8, 3, 10},
        {"already has frames", FxSequence::Dust, 0, 1, 300},
        {"more than the rest of the pool", FxSequence::Flare, 0, FxCatalog::MaxRects - 3, 300},
    };
    for (const Refusal& r : refusals)
    {
        // The span narrows the same array to the row's length, which is how a slice can overrun
        // without a second array.
        EXPECT_FALSE(c.SetSequence(r.S, FxBlend::Clip, 1.0f, 1.0f, false,
                                   std::span<const FxRect>(rects.data(), r.Available), r.Start, r.Count))
            << r.Why;
    }
    // A refusal must leave no trace: no slots taken, no sequence counted and nothing half stored
    // under Flare.
    EXPECT_EQ(c.Used(), 4);
    EXPECT_EQ(c.SequenceCount(), 1);
    EXPECT_FALSE(c.Has(FxSequence::Flare));

    // Exactly filling the pool is fine; the frames of each sequence stay contiguous.
    ASSERT_TRUE(c.SetSequence(FxSequence::Flare, FxBlend::Clip, 2.0f, 0.5f, false, rects, 20,
                              FxCatalog::MaxRects - 4));
    EXPECT_EQ(c.Used(), FxCatalog::MaxRects);
    EXPECT_EQ(c.Rect(FxSequence::Flare, 0), rects[20]);
    // Flare holds 252 frames, so its last index is 251, taken from rects[271]. Dust still reads
    // its own rects afterwards, so filling the pool to the end has not moved the earlier sequence.
    EXPECT_EQ(c.Rect(FxSequence::Flare, FxCatalog::MaxRects - 5), rects[20 + FxCatalog::MaxRects - 5]);
    EXPECT_EQ(c.Rect(FxSequence::Dust, 3), rects[13]);
    // One rect is a valid request in itself, but all 256 slots are taken.
    EXPECT_FALSE(c.SetSequence(FxSequence::Solid, FxBlend::Any, 0.0f, 0.0f, false, rects, 0, 1));
}

TEST(FxCatalogTest, LookupsClampFramesAndReadMissingSequencesAsEmpty)
{
    const std::vector<FxRect> rects{
        {0.0f, 0.0f, 0.1f, 0.1f}, {0.1f, 0.0f, 0.2f, 0.1f}, {0.2f, 0.0f, 0.3f, 0.1f}};
    FxCatalog c;
    ASSERT_TRUE(c.SetSequence(FxSequence::Flames, FxBlend::Clip, 4.0f, 0.75f, true, rects, 0, 3));

    // Filled with ones so that the check after the failed lookup shows the output being reset, not
    // merely left untouched.
    FxRect r{1, 1, 1, 1};
    EXPECT_FALSE(c.TryGetRect(FxSequence::Fireball, 0, r));
    EXPECT_EQ(r, FxRect{});
    EXPECT_FALSE(c.TryGetRect(static_cast<FxSequence>(99), 0, r));
    // A frame out of range is not an error for a loaded sequence: -3 reads the first rect and 12
    // the last. Only a sequence that isn't there makes the lookup fail.
    EXPECT_TRUE(c.TryGetRect(FxSequence::Flames, -3, r));
    EXPECT_EQ(r, rects[0]);
    EXPECT_TRUE(c.TryGetRect(FxSequence::Flames, 12, r));
    EXPECT_EQ(r, rects[2]);

    // Not loaded, and outside the set: nothing, whatever the defaults say.
    for (const auto s : {FxSequence::Fireball, static_cast<FxSequence>(14)})
    {
        EXPECT_EQ(c.FrameCount(s), 0);
        EXPECT_EQ(c.Fps(s), 0.0f);
        EXPECT_EQ(c.Duration(s), 0.0f);
        EXPECT_FALSE(c.Loop(s));
        EXPECT_EQ(c.Blend(s), FxBlend::Any);
        EXPECT_EQ(c.Rect(s, 0), FxRect{});
    }

    // Frames by the catalogue's own rate and looping (4 fps over 3 frames), not the defaults.
    EXPECT_EQ(c.FrameAt(FxSequence::Flames, 0.3f), 1);
    EXPECT_EQ(c.FrameAt(FxSequence::Flames, 1.0f), 1);
    EXPECT_EQ(c.RectAt(FxSequence::Flames, 0.5f), rects[2]);
    EXPECT_EQ(c.Duration(FxSequence::Flames), 0.75f);

    c.SolidUv = rects[1];
    // Clear must reset the solid patch along with the pool and the sequences. Storing Flames again
    // below would be refused as a duplicate if its old entry had survived.
    c.Clear();
    EXPECT_EQ(c.SequenceCount(), 0);
    EXPECT_EQ(c.Used(), 0);
    EXPECT_EQ(c.SolidUv, FxRect{});
    EXPECT_FALSE(c.TryGetRect(FxSequence::Flames, 0, r));
    EXPECT_TRUE(c.SetSequence(FxSequence::Flames, FxBlend::Clip, 4.0f, 0.75f, true, rects, 0, 3));
}

// --- Manifest pieces -----------------------------------------------------------------------------

TEST(FxManifestTest, RectsNeedFourNumbersInRangeWithArea)
{
    struct Case
    {
        std::optional<std::vector<float>> Uv;
        bool Valid;
    };
    // A valid rect has left < right and top < bottom, and may touch both 0 and 1. NaN needs its
    // own case because it compares false with everything, so a check written as "below 0 or above
    // 1" would let it through.
    const Case cases[] = {
        {std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f}, true},
        {std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}, true},
        {std::vector<float>{0.5f, 0.0f, 0.5f, 1.0f}, false},  // zero width
        {std::vector<float>{0.0f, 0.6f, 1.0f, 0.5f}, false},  // upside down
        {std::vector<float>{0.0f, 0.0f, 1.5f, 1.0f}, false},  // outside 0..1
        {std::vector<float>{-0.1f, 0.0f, 0.5f, 1.0f}, false}, // below 0
        {std::vector<float>{0.0f, 0.0f, 0.5f}, false},
        {std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f, 0.5f}, false},
        {std::vector<float>{0.0f, 0.0f, NAN, 0.5f}, false},
        {std::nullopt, false},
    };
    for (const Case& c : cases)
    {
        FxRect r{9, 9, 9, 9};
        // TryRect takes a pointer so that a missing uv can be passed as null, which counts as
        // malformed.
        EXPECT_EQ(FxKit::TryRect(c.Uv ? &*c.Uv : nullptr, r), c.Valid)
            << (c.Uv ? Json(*c.Uv).dump() : "null");
        if (c.Valid)
        {
            EXPECT_EQ(r, (FxRect{(*c.Uv)[0], (*c.Uv)[1], (*c.Uv)[2], (*c.Uv)[3]}));
        }
    }
    FxRect r{9, 9, 9, 9};
    const std::vector<float> three{0.1f, 0.1f, 0.2f};
    // On failure TryRect resets its output to an empty rect. TryParse and TryParseBlend differ
    // here: they leave the caller's value as it was.
    FxKit::TryRect(&three, r);
    EXPECT_EQ(r, FxRect{});
}

TEST(FxManifestTest, BlendsAreFourExactWordsAndMessagesJoin)
{
    const std::pair<const char*, FxBlend> words[] = {{"clip", FxBlend::Clip},
                                                     {"additive", FxBlend::Additive},
                                                     {"multiply", FxBlend::Multiply},
                                                     {"any", FxBlend::Any}};
    for (const auto& [word, blend] : words)
    {
        FxBlend parsed = FxBlend::Any;
        EXPECT_TRUE(FxKit::TryParseBlend(std::string(word), parsed));
        EXPECT_EQ(parsed, blend);
    }
    // Seeded with a value that no rejected word could stand for, to show that failure writes
    // nothing.
    FxBlend parsed = FxBlend::Multiply;
    for (const std::optional<std::string>& bad :
         {std::optional<std::string>("Clip"), std::optional<std::string>("alpha"),
          std::optional<std::string>(""), std::optional<std::string>()})
        EXPECT_FALSE(FxKit::TryParseBlend(bad, parsed));
    EXPECT_EQ(parsed, FxBlend::Multiply);

    // The first message stands alone, and the separator appears only once there is something
    // before it. The joined messages expected further down depend on this.
    EXPECT_EQ(FxKit::Append(std::nullopt, "a"), "a");
    EXPECT_EQ(FxKit::Append(std::string("a"), "b"), "a; b");
}

// --- Parsing the manifest ------------------------------------------------------------------------

TEST(FxManifestTest, TheDocumentMustBeAManifestWithSequences)
{
    struct Case
    {
        const char* Why;
        std::string Json;
        bool Ok;
        std::optional<std::string> Error;
    };
    const Json one = Json::array({Entry("dust", 1, 1)});
    // The rows also pin the order of the checks: {} lacks both format and atlas, yet only the
    // format is reported. Major version 1 is accepted with a minor suffix, while 2 or another
    // letter case is refused. Null entries are skipped without a message of their own.
    const Case cases[] = {
        {"empty text", "", false, "empty"},
        {"an empty object", "{}", false, "format is '', expected duskvane-fx/1"},
        {"a null format", R"({"format": null, "atlas": {"sequences": []}})", false,
         "format is '', expected duskvane-fx/1"},
        {"another version", Manifest(one, "duskvane-fx/2"), false,
         "format is 'duskvane-fx/2', expected duskvane-fx/1"},
        {"letter case", Manifest(one, "Duskvane-fx/1"), false,
         "format is 'Duskvane-fx/1', expected duskvane-fx/1"},
        {"a minor version", Manifest(one, "duskvane-fx/1.2"), true, std::nullopt},
        {"no atlas", R"({"format": "duskvane-fx/1"})", false, "no atlas sequences"},
        {"no sequences", R"({"format": "duskvane-fx/1", "atlas": {"sizePx": 64}})", false,
         "no atlas sequences"},
        {"no entries", Manifest(Json::array()), false, "no sequence loaded"},
        {"only null entries", Manifest(Json::array({nullptr, nullptr})), false, "no sequence loaded"},
    };
    for (const Case& c : cases)
    {
        // A fresh catalogue for each case, so that nothing loaded by one row can become a
        // duplicate in another.
        FxCatalog catalog;
        const Parsed p = Parse(c.Json, catalog);
        EXPECT_EQ(p.Ok, c.Ok) << c.Why;
        EXPECT_EQ(p.Error, c.Error) << c.Why;
    }

    // The reader's own message for text that is not JSON or does not fit the records.
    for (const std::string& bad : {std::string("{\"format\": "), std::string(R"({"format": 3})"),
                                  Manifest(Json::array({{{"id", "dust"}, {"frames", "eight"}}}))})
    {
        FxCatalog catalog;
        const Parsed p = Parse(bad, catalog);
        EXPECT_FALSE(p.Ok) << bad;
        ASSERT_TRUE(p.Error.has_value());
        // The wording may come from the JSON library, so the test asks only that there is some
        // text.
        EXPECT_FALSE(p.Error->empty());
        EXPECT_EQ(catalog.SequenceCount(), 0);
    }
}

TEST(FxManifestTest, EachEntryIsDroppedForItsFirstFailingRule)
{
    // Spoils the second of two rects and leaves the first good, so the parser has to check every
    // rect and drop the entry whole. Frames is 0, which keeps the count rule from firing first.
    auto uv = [](Json value)
    {
        Json e = Entry("flare", 0, 2, "additive");
        e["rects"][1]["uv"] = std::move(value);
        return e;
    };
    struct Case
    {
        const char* Why;
        Json Entry;
        std::string Message;
    };
    Json nullRect = Entry("flare", 0, 2, "additive");
    nullRect["rects"][0] = nullptr;
    Json noRects = Entry("crater", 0, 0, "multiply");
    noRects.erase("rects");
    // Both the id and the blend have the wrong letter case. Only the id is reported, which shows
    // that it is checked first.
    Json bothWrong = Entry("Fireball", 1, 1, "Clip");
    Json noId = Entry("", 1, 1);
    noId.erase("id");
    // The rules run in order: id, blend, rect count, then each rect. An absent rects key counts as
    // zero rects, and zero is refused even when frames is 0. An id that could not be recognised is
    // quoted in the message; later rules use it as a prefix.
    const Case cases[] = {
        {"unknown id, bad blend too", bothWrong, "unknown sequence 'Fireball'"},
        {"no id", noId, "unknown sequence ''"},
        {"blend in another case", Entry("dust", 1, 1, "Additive"), "dust: unknown blend 'Additive'"},
        {"fewer rects than frames", Entry("smoke_puff", 8, 3), "smoke_puff: 3 rects for 8 frames"},
        {"more rects than frames", Entry("smoke_puff", 2, 3), "smoke_puff: 3 rects for 2 frames"},
        {"no rects", noRects, "crater: 0 rects for 0 frames"},
        {"empty rects", Entry("crater", -1, 0, "multiply"), "crater: 0 rects for -1 frames"},
        {"zero-width uv", uv({0.5, 0.0, 0.5, 1.0}), "flare: a malformed uv rect"},
        {"uv outside 0..1", uv({0.0, 0.0, 1.5, 1.0}), "flare: a malformed uv rect"},
        {"three-element uv", uv({0.0, 0.0, 0.5}), "flare: a malformed uv rect"},
        {"null uv", uv(nullptr), "flare: a malformed uv rect"},
        {"null rect", nullRect, "flare: a malformed uv rect"},
    };
    for (const Case& c : cases)
    {
        FxCatalog catalog;
        // A good entry after the bad one keeps the call successful with the message kept.
        const Parsed p = Parse(Manifest(Json::array({c.Entry, Entry("dust", 1, 1)})), catalog);
        EXPECT_TRUE(p.Ok) << c.Why;
        EXPECT_EQ(p.Error, c.Message) << c.Why;
        EXPECT_EQ(catalog.SequenceCount(), 1) << c.Why;
        EXPECT_TRUE(catalog.Has(FxSequence::Dust)) << c.Why;
    }
}

TEST(FxManifestTest, GoodEntriesLoadWithTheirSettings)
{
    // The negative rate must be stored as 0, while the duration is kept as given and not derived
    // from frames and rate.
    Json column = Entry("smoke_column", 0, 3, "additive");
    column["fps"] = -2.0;
    column["durationSeconds"] = 1.5;
    column["loop"] = true;
    Json dust = Entry("dust", 4, 4);
    dust["durationSeconds"] = -1.0;
    dust["unknownKey"] = {1, 2};
    FxCatalog catalog;
    const Parsed p = Parse(Manifest(Json::array({nullptr, column, dust})), catalog);
    ASSERT_TRUE(p.Ok);
    EXPECT_EQ(p.Error, std::nullopt);
    EXPECT_EQ(catalog.SequenceCount(), 2);
    // Frames 0 accepts any number; the manifest's blend wins over the default.
    EXPECT_EQ(catalog.FrameCount(FxSequence::SmokeColumn), 3);
    EXPECT_EQ(catalog.Blend(FxSequence::SmokeColumn), FxBlend::Additive);
    EXPECT_EQ(catalog.Fps(FxSequence::SmokeColumn), 0.0f);
    EXPECT_EQ(catalog.Duration(FxSequence::SmokeColumn), 1.5f);
    EXPECT_TRUE(catalog.Loop(FxSequence::SmokeColumn));
    EXPECT_EQ(catalog.Duration(FxSequence::Dust), 0.0f);
    EXPECT_EQ(catalog.Fps(FxSequence::Dust), 8.0f);
    // Rect 1 starts at 1/8. Exact comparison works although the value went through text, because a
    // float widens to double without loss and nlohmann prints enough digits to restore it.
    EXPECT_EQ(catalog.Rect(FxSequence::Dust, 1), (FxRect{0.125f, 0.0f, 0.125f + 0.1f, 0.5f}));
    // 3 rects for the smoke column and 4 for the dust; the null entry takes no slot.
    EXPECT_EQ(catalog.Used(), 7);
}

TEST(FxManifestTest, DuplicatesAndTheFullPoolDropWholeEntries)
{
    FxCatalog catalog;
    // 100 + 100 rects fit; the third sequence of 100 would cross 256 and is dropped whole; the
    // fourth, of 56, fills the pool exactly.
    const Parsed p = Parse(
        Manifest(Json::array({Entry("fireball", 0, 100), Entry("fireball", 1, 1), Entry("smoke_puff", 0, 100),
                              Entry("dust", 0, 100), Entry("flames", 0, 56), Entry("flare", 1, 1)})),
        catalog);
    EXPECT_TRUE(p.Ok);
    // One message covers both causes. The second fireball is a duplicate; dust would bring the
    // pool to 300, and flare to 257. A dropped entry uses no slots, which is why flames still fits
    // after dust has failed.
    EXPECT_EQ(p.Error, "fireball: duplicate or too many rects; dust: duplicate or too many rects; "
                       "flare: duplicate or too many rects");
    EXPECT_EQ(catalog.FrameCount(FxSequence::Fireball), 100);
    EXPECT_FALSE(catalog.Has(FxSequence::Dust));
    EXPECT_EQ(catalog.FrameCount(FxSequence::Flames), 56);
    EXPECT_EQ(catalog.Used(), FxCatalog::MaxRects);

    // The catalogue is not cleared first: what it holds comes back as duplicates.
    const Parsed again = Parse(Manifest(Json::array({Entry("fireball", 0, 1)})), catalog);
    // Success means that this call loaded something. The catalogue still holds three sequences,
    // but the only entry was refused, so the result is false.
    EXPECT_FALSE(again.Ok);
    EXPECT_EQ(again.Error, "fireball: duplicate or too many rects; no sequence loaded");
}

TEST(FxManifestTest, AManifestWithNothingUsableListsEveryProblem)
{
    FxCatalog catalog;
    // Problems are collected in entry order and the parser goes on after each one, with the
    // overall failure appended last.
    const Parsed p = Parse(Manifest(Json::array({Entry("sparks", 1, 1), Entry("dust", 8, 3)})), catalog);
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.Error, "unknown sequence 'sparks'; dust: 3 rects for 8 frames; no sequence loaded");
    EXPECT_EQ(catalog.Used(), 0);
}

TEST(FxManifestTest, TheSolidPatchIsReadOnlyFromAGoodSolidEntry)
{
    auto solid = [](Json patch)
    {
        Json e = Entry("solid", 1, 1, "any");
        e["solidUv"] = std::move(patch);
        return e;
    };
    Json flare = Entry("flare", 1, 1, "additive");
    flare["solidUv"] = {0.1, 0.1, 0.2, 0.2};

    FxCatalog catalog;
    // These coordinates are sums of powers of two, so they are exact as floats and can be compared
    // directly.
    ASSERT_TRUE(Parse(Manifest(Json::array({flare, solid({0.25, 0.5, 0.75, 0.875})})), catalog).Ok);
    EXPECT_EQ(catalog.SolidUv, (FxRect{0.25f, 0.5f, 0.75f, 0.875f}));

    // A bad or missing patch leaves the one set before, with no message.
    catalog.Clear();
    // The patch has to be set after Clear, which would wipe it. Passing SolidUv straight to
    // TryRect while parsing would break this case, because TryRect empties its output when the
    // rect is bad.
    catalog.SolidUv = {0.0f, 0.0f, 0.5f, 0.5f};
    Json missing = Entry("solid", 1, 1, "any");
    const Parsed p = Parse(Manifest(Json::array({solid({0.5, 0.5, 0.5, 0.6})})), catalog);
    // The patch has zero width, but the entry's own rect is good, so the entry loads all the same.
    EXPECT_TRUE(p.Ok);
    EXPECT_EQ(p.Error, std::nullopt);
    EXPECT_EQ(catalog.SolidUv, (FxRect{0.0f, 0.0f, 0.5f, 0.5f}));
    // Without this the second solid entry would be refused as a duplicate and the parse would
    // fail.
    catalog.Clear();
    ASSERT_TRUE(Parse(Manifest(Json::array({missing})), catalog).Ok);
    EXPECT_EQ(catalog.SolidUv, FxRect{});

    // A solid entry that is dropped sets no patch either.
    catalog.Clear();
    Json dropped = solid({0.25, 0.5, 0.75, 0.875});
    // The patch itself is valid, but "solid" is not one of the four blend words, so the entry is
    // dropped before its patch can count.
    dropped["blend"] = "solid";
    EXPECT_FALSE(Parse(Manifest(Json::array({dropped})), catalog).Ok);
    EXPECT_EQ(catalog.SolidUv, FxRect{});
}

TEST(FxManifestTest, ANullCatalogueIsAProgrammingError)
{
    std::optional<std::string> error;
    try
    {
        // A null catalogue throws even though this text would also fail the format check, so the
        // pointer problem is not reported through the error string.
        FxKit::ParseCatalog("{}", nullptr, error);
        // FAIL records the failure and returns from the test, so it does not fall into the handler
        // below. An exception of another type would pass the handler and be reported by the test
        // runner.
        FAIL() << "no error raised";
    }
    catch (const ArgumentNullError& e)
    {
        EXPECT_EQ(e.ParamName(), "into");
    }
}

} // namespace
} // namespace Duskvane::Tests
