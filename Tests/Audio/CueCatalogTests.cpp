/*
 * Checks the cue catalogue's tuning against a hand-kept copy and the blending of hearing ranges
 * against worked results. The table here is matched to the catalogue by position, so order counts
 * as much as the numbers do. Unknown ids are expected to fall back to a default spec, while a bad
 * index is expected to raise. The range cases share one loop that feeds two distance ranges and a
 * blend factor to the code and compares the resulting pair.
 */
#include "Audio/CueCatalog.h"
#include "Audio/CueIds.h"
#include "Audio/CueRanges.h"
#include "Contracts/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace Duskvane::Audio
{
namespace
{

// The field order must match the braces in the table below, which fill the fields by position.
struct Row
{
    // A view that doesn't own its characters, so the text must outlive the table.
    std::string_view Id;
    float Cooldown;
    float Volume;
    int32_t Priority;
};

// The catalogue as the game tunes it, in table order.
constexpr Row Table[] = {
    {CueIds::UiTap, 0.03f, 0.48f, 60},           {CueIds::UiSelect, 0.04f, 0.70f, 60},
    {CueIds::UiConfirm, 0.06f, 0.35f, 65},       {CueIds::UiDeny, 0.12f, 0.34f, 65},
    {CueIds::UiHoldCharge, 0.20f, 0.36f, 70},    {CueIds::ModeRaise, 0.25f, 0.68f, 80},
    {CueIds::ModeFlatten, 0.25f, 0.63f, 80},     {CueIds::ModeDive, 0.25f, 0.69f, 80},
    {CueIds::OrderMove, 0.05f, 0.50f, 65},       {CueIds::OrderAttack, 0.05f, 0.53f, 65},
    {CueIds::BuildPlace, 0.08f, 0.51f, 60},      {CueIds::BuildComplete, 0.15f, 0.40f, 70},
    {CueIds::ProductionReady, 0.15f, 0.40f, 70}, {CueIds::AlloyLow, 0.25f, 0.29f, 65},
    {CueIds::ShotSkimmer, 0.06f, 0.27f, 20},     {CueIds::ShotBulwark, 0.06f, 0.51f, 25},
    {CueIds::ShotLancer, 0.06f, 0.52f, 30},      {CueIds::HitSmall, 0.05f, 0.36f, 10},
    {CueIds::DestroyUnit, 0.08f, 0.66f, 45},     {CueIds::DestroyStructure, 0.25f, 0.97f, 55},
    {CueIds::RelayTick, 0.50f, 0.24f, 50},       {CueIds::RelayCaptured, 1.00f, 0.63f, 90},
    {CueIds::RelayContested, 2.00f, 0.40f, 85},  {CueIds::Victory, 2.00f, 0.77f, 100},
    {CueIds::Defeat, 2.00f, 0.65f, 100},         {CueIds::HowlerLaunch, 0.08f, 0.44f, 30},
    {CueIds::ShellWhistle, 0.15f, 0.18f, 25},    {CueIds::ShellImpact, 0.08f, 0.59f, 35},
    {CueIds::BarrageFlare, 1.00f, 0.63f, 85},    {CueIds::BarrageRain, 1.00f, 0.31f, 80},
    {CueIds::FieldRepair, 1.00f, 0.61f, 75},     {CueIds::UnitPromoted, 0.30f, 0.37f, 60},
    {CueIds::CommandStar, 1.00f, 0.60f, 85},     {CueIds::ObjectiveCaptured, 1.00f, 0.53f, 85},
    {CueIds::DepositDepleted, 0.50f, 0.25f, 65}, {CueIds::WrightBuild, 0.08f, 0.51f, 60},
    {CueIds::UnitReady, 0.15f, 0.40f, 70},       {CueIds::MatchDraw, 2.00f, 0.71f, 100},
};

TEST(CueCatalog, HoldsTheThirtyEightCuesInOrderWithTheirTuning)
{
    // The loop runs to the catalogue's count and indexes this table with it; a shorter table would
    // be read past its end, so a mismatch stops the build instead.
    static_assert(std::size(Table) == CueCatalog::Count);
    for (int32_t i = 0; i < CueCatalog::Count; ++i)
    {
        const Row& row = Table[i];
        SCOPED_TRACE(std::string(row.Id));
        const CueSpec& spec = CueCatalog::Get(i);
        // Floats are compared exactly, so retuning a cue means changing its number here too.
        EXPECT_EQ(row.Id, spec.Id);
        EXPECT_EQ(row.Cooldown, spec.CooldownSeconds);
        EXPECT_EQ(row.Volume, spec.Volume);
        EXPECT_EQ(row.Priority, spec.Priority);
        // Going from id back to position also catches a duplicated id, since one id can't return
        // two different indexes.
        EXPECT_EQ(i, CueCatalog::IndexOf(row.Id));
        EXPECT_EQ(spec, CueCatalog::GetOrDefault(row.Id));
    }
}

TEST(CueCatalog, LooksUpExactIdsOnlyAndTunesOthersByDefault)
{
    EXPECT_EQ(-1, CueCatalog::IndexOf("UI_TAP")) << "case-sensitive";
    EXPECT_EQ(-1, CueCatalog::IndexOf(std::nullopt));
    EXPECT_EQ(-1, CueCatalog::IndexOf(""));
    EXPECT_EQ(-1, CueCatalog::IndexOf("ui_tap "));
    // The fallback spec carries the id as it was asked for, together with the fixed numbers 0.03,
    // 1 and 50.
    EXPECT_EQ(CueSpec("harbour_bell", 0.03f, 1.0f, 50), CueCatalog::GetOrDefault("harbour_bell"));
    EXPECT_EQ(CueSpec("UI_TAP", 0.03f, 1.0f, 50), CueCatalog::GetOrDefault("UI_TAP"));

    // The nearest indexes on either side of the valid 0 to Count - 1. The first is also what
    // IndexOf returns for an unknown id, so passing that result straight to Get raises.
    for (const int32_t index : {-1, CueCatalog::Count})
    {
        try
        {
            CueCatalog::Get(index);
            ADD_FAILURE() << index << " did not raise";
        }
        catch (const ArgumentOutOfRangeError& e)
        {
            EXPECT_EQ("index", e.ParamName());
        }
    }
}

TEST(CueRanges, BlendMovesGeometricallyAndRepairsNonsense)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* Name;
        // T runs from 0 for the base range to 1 for the dive range.
        float BaseMin, BaseMax, DiveMin, DiveMax, T;
        float Min, Max;
    };
    // Half way, the minimum is sqrt(1 * 15), about 3.87, and the maximum sqrt(8 * 500), about
    // 63.2. A maximum not above its minimum, or not finite, becomes the minimum plus 0.01.
    const Case cases[] = {
        {"table scale", 1, 8, 15, 500, 0, 1, 8},
        {"below 0", 1, 8, 15, 500, -3, 1, 8},
        {"not a number", 1, 8, 15, 500, nan, 1, 8},
        {"dive scale", 1, 8, 15, 500, 1, 15, 500},
        {"above 1", 1, 8, 15, 500, 7, 15, 500},
        {"half way", 1, 8, 15, 500, 0.5f, std::sqrt(15.0f), std::sqrt(4000.0f)},
        {"no geometric step from 0", 0, 8, 15, 500, 0.5f, 7.5f, std::sqrt(4000.0f)},
        {"equal ends widened", 1, 1, 15, 15, 1, 15, 15.01f},
        {"zero minimum from the base", 1, 8, 0, 500, 1, 1, 500},
        {"no usable minimum at all", nan, 8, 15, 500, 0, 1, 8},
        {"infinite minimum", inf, 8, 15, 500, 0, 1, 8},
        {"infinite maximum", 1, inf, 15, 500, 0, 1, 1.01f},
        {"maximum below the minimum", 5, 2, 15, 500, 0, 5, 5.01f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // No case expects a negative result, so an output left unwritten fails.
        float min = -1.0f;
        float max = -1.0f;
        CueRanges::Blend(c.BaseMin, c.BaseMax, c.DiveMin, c.DiveMax, c.T, min, max);
        EXPECT_NEAR(c.Min, min, 1e-4f);
        EXPECT_NEAR(c.Max, max, 1e-3f);
    }
    EXPECT_FLOAT_EQ(3.8729833f, CueRanges::Geometric(1, 15, 0.5f));
    // A ratio needs ends above zero, so this takes -4 + 4 * 0.5 = -2.
    EXPECT_FLOAT_EQ(-2.0f, CueRanges::Geometric(-4, 0, 0.5f)) << "linear without positive ends";
}

} // namespace
} // namespace Duskvane::Audio
