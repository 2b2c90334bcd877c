#pragma once
// The timeline of explosion debris: 6 to 10 chunks fly out radially from the origin, tumble,
// land, settle flat and shrink away. Pure functions of the chunk index, age, seed and spawn
// inputs.

#include "Presentation/Effects/Pure/FxVec3.h"

#include <array>
#include <cstdint>

namespace Duskvane::Presentation
{

// The pose of one debris chunk.
struct FxDebrisPose
{
    FxVec3 Position;
    // Unit spin axis.
    FxVec3 Axis;
    // Rotation about Axis, radians.
    float Angle = 0.0f;
    // Mesh scale; the effect meshes are authored in metres, so this carries 1000 u.
    float Scale = 0.0f;
    // Debris mesh 0..7.
    int32_t Mesh = 0;
    // The chunk has reached its resting height.
    bool Landed = false;

    friend bool operator==(const FxDebrisPose&, const FxDebrisPose&) = default;
};

class FxDebris
{
public:
    // --- Tuning (seconds, shares, and model millimetres scaled by u) ------------------------
    static constexpr int32_t MinChunks = 6;
    static constexpr int32_t MaxChunks = 10;
    static constexpr int32_t Meshes = 8;
    static constexpr float Seconds = 1.6f;
    static constexpr float SettleSeconds = 0.15f;
    static constexpr float ShrinkFrom = 0.8f;
    static constexpr float GravityMm = 650.0f;
    static constexpr float MinUpMmPerSecond = 55.0f;
    static constexpr float MaxUpMmPerSecond = 90.0f;
    static constexpr float MinReachShare = 0.35f;
    static constexpr float MaxReachShare = 1.0f;
    static constexpr float MinScale = 0.8f;
    static constexpr float MaxScale = 1.3f;
    static constexpr float MaxDrawnRadiusShare = 0.5f;
    static constexpr float MaxMeshRadiusMm = 3.24f;
    static constexpr float RestLiftMm = 0.7f;
    static constexpr float MinSpinRadPerSecond = 8.0f;
    static constexpr float MaxSpinRadPerSecond = 16.0f;
    // The bounding radius of each debris mesh.
    static constexpr std::array<float, Meshes> MeshRadiiMm{2.01f, 2.53f, 2.38f, 3.24f,
                                                           1.90f, 2.27f, 2.72f, 2.93f};

    // --- Sizes and counts --------------------------------------------------------------------
    // The mesh's radius; the largest (3.24) for an index outside 0..7.
    static float MeshRadiusMm(int32_t mesh) noexcept;
    // The drawn radius of a mesh at a pose's Scale.
    static float DrawnRadius(int32_t mesh, float scale) noexcept;
    // 6 .. 10 chunks.
    static int32_t Count(uint32_t seed) noexcept;
    // When a body thrown up at vy from y0 under gravity comes down to floor; the largest float
    // without gravity.
    static float LandingTime(float y0, float vy, float gravity, float floor) noexcept;

    // --- Pose ------------------------------------------------------------------------------
    // Chunk i at age; false (and a zero pose) outside 0 <= age < 1.6, for an index outside the
    // seed's count, a non-positive u, or a unit length too small to draw a chunk.
    static bool Chunk(int32_t i, float age, uint32_t seed, const FxVec3& origin, float floor,
                      float unitLength, float u, FxDebrisPose& pose) noexcept;
};

} // namespace Duskvane::Presentation
