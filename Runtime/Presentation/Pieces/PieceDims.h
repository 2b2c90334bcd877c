#pragma once
// Where on a miniature things are, per entity type, in model millimetres measured from the
// ground under the piece (so including the lift of a base or plinth): muzzle and aiming-centre
// heights, the muzzle's forward reach, the hull's half length and width, the top, the turret's
// pivot and muzzle, and up to eight named anchors. Starts from the procedural miniatures; loaded
// pieces and rigged figures overwrite their types. Type values outside 0..12 never index the
// arrays: readers answer the procedural values, writers ignore them.

#include "Contracts/Enums.h"
#include "Platform/Math/Vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane::Presentation
{

class PieceDims
{
public:
    static constexpr int32_t MaxAnchors = 8;
    static constexpr int32_t TypeCount = 13;
    static constexpr float ProceduralRelayDishMm = 50.0f;

    template <typename T>
    using PerType = std::array<T, TypeCount>;

    PerType<float> MuzzleMm{};
    PerType<float> CenterMm{};
    PerType<float> ReachMm{};
    PerType<float> HalfLengthMm{};
    PerType<float> HalfWidthMm{};
    PerType<float> TopMm{};
    float RelayDishMm = ProceduralRelayDishMm;
    PerType<bool> HasTurret{};
    PerType<Platform::Vector3> TurretPivotMm{};
    PerType<Platform::Vector3> TurretMuzzleMm{};

    PieceDims();

    // The procedural values of all 13 types, corrected to the lift each unit really has.
    void ResetToProcedural(bool vehicleBases = true);

    // --- Readers (procedural values without lift correction for other type values) ----------
    float Muzzle(EntityType type) const noexcept;
    float Center(EntityType type) const noexcept;
    float Reach(EntityType type) const noexcept;
    float HalfWidth(EntityType type) const noexcept;
    float Top(EntityType type) const noexcept;
    // From the hull centre to the edge of the hull rectangle at `relative` radians from the facing.
    float HullDistanceMm(EntityType type, float relative) const noexcept;

    // --- Turret ---------------------------------------------------------------------------------
    void SetTurret(EntityType type, Platform::Vector3 pivotMm, Platform::Vector3 muzzleTurretMm) noexcept;
    // Where the muzzle of the turning turret is in piece space, the turret turned by
    // turretYawDeg (+x towards -z) and its muzzle pushed back by recoilMm; false and the zero
    // vector without a turret.
    bool TryTurretMuzzleMm(EntityType type, float turretYawDeg, float recoilMm, Platform::Vector3& pieceMm) const noexcept;

    // --- Anchors --------------------------------------------------------------------------------
    // Appends an anchor; ignored for an empty name or once the type holds eight.
    void AddAnchor(EntityType type, std::string_view name, Platform::Vector3 pieceMm, bool onTurret);
    // How many stored anchors of the type have exactly that name.
    int32_t AnchorCount(EntityType type, std::string_view name) const noexcept;
    // The index-th anchor of that name, in insertion order.
    bool TryGetAnchorMm(EntityType type, std::string_view name, int32_t index, Platform::Vector3& pieceMm,
                        bool& onTurret) const noexcept;

private:
    static bool Inside(EntityType type) noexcept { return static_cast<int32_t>(type) < TypeCount; }
    static std::size_t At(EntityType type) noexcept { return static_cast<std::size_t>(type); }

    // Kept allocated across resets; a type's slots are filled in insertion order.
    PerType<std::array<std::string, MaxAnchors>> _anchorNames{};
    PerType<std::array<Platform::Vector3, MaxAnchors>> _anchorMm{};
    PerType<std::array<bool, MaxAnchors>> _anchorOnTurret{};
    PerType<int32_t> _anchorCount{};
};

} // namespace Duskvane::Presentation
