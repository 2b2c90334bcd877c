#pragma once
// The single-precision curves and helpers of the board's look: raised terrain heights, the
// view-blend curves, the finger fade's fall-off, relief corner heights and their sampling,
// angles and the interpolation between two simulation ticks. Every function is pure and
// allocates nothing, except BuildCornerHeights, which returns a new array.

#include "Contracts/Enums.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Duskvane
{
struct ScenarioDef;
}

namespace Duskvane::Presentation
{

class PresentationMath
{
public:
    // --- Named constants (metres of the table unless the name says otherwise) --------------
    static constexpr float FlatHeightFactor = 0.02f;
    static constexpr float TableLiftMeters = 0.002f;
    static constexpr float RaisedMaxHeightMeters = 0.14f;
    static constexpr float DefaultMetersPerLogicalMeter = 0.025f;
    static constexpr float WaterRaisedHeight = 0.004f;
    static constexpr float ShoreRaisedHeight = 0.008f;
    static constexpr float GroundRaisedHeight = 0.014f;
    static constexpr float HillRaisedHeight = 0.026f;
    static constexpr float CliffRaisedHeight = 0.048f;
    static constexpr float WaterSurfaceOffset = 0.0012f;
    static constexpr float FingerFadeRadiusMeters = 0.06f;
    static constexpr float FingerFadeKeep = 0.15f;
    static constexpr float MiniatureFadeKeep = 0.22f;
    static constexpr float FingerFadeSeconds = 0.15f;
    static constexpr float FingerFadeFullHeightMeters = 0.03f;
    static constexpr float FingerFadeZeroHeightMeters = 0.08f;
    static constexpr float FingerFadeJumpMeters = 0.06f;
    static constexpr float GroundStepSeconds = 0.1f;
    static constexpr float EaseLandingMeters = 0.00001f;
    static constexpr float MinNormalSpread = 0.001f;
    static constexpr float StemMinBlend = 0.05f;
    static constexpr float StemRampBlend = 0.3f;
    static constexpr float Pi = 3.1415927f;
    static constexpr float TwoPi = 6.2831855f;
    static constexpr float Rad2Deg = 57.29578f;
    // The capture time assumed when a scenario gives none.
    static constexpr int32_t DefaultRelayCaptureTicks = 900;

    // --- Basic curves ----------------------------------------------------------------------
    // 0 below 0 and for NaN, 1 above 1.
    static float Clamp01(float v) noexcept;
    static float Lerp(float a, float b, float t) noexcept { return a + (b - a) * t; }
    static float Smoothstep(float a) noexcept;

    // --- View-blend curves (0 = flat chart, 1 = risen board; each clamps the blend) ---------
    static float HeightScale(float a) noexcept;
    static float ImpostorScale(float a) noexcept;
    static float MiniatureSpread(float a) noexcept;
    static float MiniatureNormalScale(float a) noexcept;
    static float StemGrowth(float a) noexcept;
    static float VisualHeight(float raisedHeight, float a) noexcept;
    static float ModelScale(float metersPerLogicalMeter) noexcept;
    static float RaisedHeight(TerrainKind kind) noexcept;

    // --- Finger fade -------------------------------------------------------------------------
    static float FingerHeightWeight(float heightAboveTableMeters) noexcept;
    static float FingerFadeWeight(float distance, float radius) noexcept;
    static float FadeReliefHeight(float height, float floor, float weight) noexcept;

    // --- Relay ---------------------------------------------------------------------------------
    static float RelayCaptureFraction(int32_t uncontestedTicks, int32_t scenarioCaptureTicks) noexcept;

    // --- Board identity --------------------------------------------------------------------------
    // Whether two scenarios lay out the same board (grid, relay, terrain, deposits), so that a
    // built board can be kept when a new battle is bound. Null never matches.
    static bool SameBoardLayout(const ScenarioDef* a, const ScenarioDef* b) noexcept;

    // The steps of a sampling lattice over a span: ceil(span / step), at least 1 (also for NaN) and
    // at most cap, clamped in double so that an infinite span stays defined.
    static int32_t LatticeSteps(double span, double step, int32_t cap) noexcept;

    // --- Terrain corner heights ------------------------------------------------------------------
    // The kind of cell (x, z), Ground outside the grid or the array.
    static TerrainKind KindAt(std::span<const TerrainKind> terrain, int32_t gridWidth, int32_t gridDepth,
                              int32_t x, int32_t z) noexcept;
    static int32_t CornerCount(int32_t gridWidth, int32_t gridDepth) noexcept;
    // Each corner the mean raised height of the cells touching it, times the multiplier.
    // ArgumentOutOfRangeError for a grid side below 1; ArgumentError "corners" for a buffer
    // shorter than CornerCount.
    static void FillCornerHeights(std::span<const TerrainKind> terrain, int32_t gridWidth, int32_t gridDepth,
                                  float heightMultiplier, std::span<float> corners);
    static std::vector<float> BuildCornerHeights(std::span<const TerrainKind> terrain, int32_t gridWidth,
                                                 int32_t gridDepth, float heightMultiplier);
    // The cell of a point in cell units and the fractions within it; the point is clamped to
    // the grid (NaN to 0) and the far edges belong to the last cell.
    static void LocateCell(int32_t gridWidth, int32_t gridDepth, float cellX, float cellZ, int32_t& i,
                           int32_t& j, float& fx, float& fz) noexcept;
    // The height at a point in cell units, interpolated over the triangle of its cell (cells
    // split along the diagonal from corner (i, j) to (i + 1, j + 1)). The corners must hold
    // CornerCount values of the same grid.
    static float SampleCornerHeights(std::span<const float> corners, int32_t gridWidth, int32_t gridDepth,
                                     float cellX, float cellZ) noexcept;
    static float FadedCorner(float height, int32_t i, int32_t j, float cellSize, float fadeX, float fadeZ,
                             float radius, float strength, float floor) noexcept;
    // As SampleCornerHeights with the finger fade applied to the three corners in use.
    static float SampleFadedCornerHeights(std::span<const float> corners, int32_t gridWidth,
                                          int32_t gridDepth, float cellX, float cellZ, float cellSize,
                                          float fadeX, float fadeZ, float fadeRadius, float fadeStrength,
                                          float fadeFloor) noexcept;

    // --- Angles and tick interpolation -------------------------------------------------------
    // The angle in (-pi, pi]; 0 for an infinite or NaN angle.
    static float WrapAngle(float radians) noexcept;
    static float LerpAngle(float fromRadians, float toRadians, float t) noexcept;
    static float MilliRadToRadians(int32_t milliRad) noexcept
    {
        return static_cast<float>(milliRad) * 0.001f;
    }
    // Between two tick facings, turning the short way; not wrapped back into 0..2pi.
    static float InterpolatedFacing(int32_t previousMilliRad, int32_t currentMilliRad,
                                    float tickAlpha) noexcept;
    // The engine's yaw about the up axis in degrees (the sign is reversed).
    static float FacingToYawDegrees(float facingRadians) noexcept { return -facingRadians * Rad2Deg; }
    // previous + alpha x (current - previous), the difference wrapping in 32 bits.
    static float LerpMm(int32_t previous, int32_t current, float tickAlpha) noexcept;
    // Exponential approach that closes about 95 % of the gap in `seconds`.
    static float EaseToward(float current, float target, float dt, float seconds) noexcept;
};

} // namespace Duskvane::Presentation
