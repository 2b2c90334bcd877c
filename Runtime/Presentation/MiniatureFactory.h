#pragma once
// The procedural miniatures: one small flat-shaded, vertex-coloured model per entity type and
// side, built from mesh-builder primitives when no loaded piece or figure exists. The six types
// of the smaller rule set have modelled shapes; every other type is a token (a wedge for units,
// a block with a disc for structures). Also the unit base and structure plinth that loaded
// pieces stand on, and the heights the board uses to place effects, overlays and turrets.
//
// Models are authored in millimetres at the default board scale, facing +x, y up, ground at
// y = 0; the builder's uniform scale u = modelScale x 0.001 turns them into metres.

#include "Contracts/Enums.h"
#include "Platform/Math/Color.h"
#include "Platform/Math/Vector3.h"
#include "Presentation/MeshBuilder.h"

#include <cstdint>
#include <memory>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::Presentation
{

class MiniatureFactory
{
public:
    using Vector3 = Platform::Vector3;
    using Color32 = Platform::Color32;

    // --- Model millimetres ---------------------------------------------------------------------
    static constexpr float UnitBaseMm = 1.2f;
    static constexpr float UnitBaseRadiusMm = 10.5f;
    static constexpr float UnitBaseHaloRadiusMm = 11.4f;
    static constexpr float HaloSkirtMm = 0.9f;
    static constexpr float HaloBandMm = 0.6f;
    static constexpr float TokenUnitHalfLengthMm = 13.0f;
    static constexpr float TokenUnitHalfWidthMm = 6.0f;
    static constexpr float TokenUnitHullMm = 7.0f;
    static constexpr float TokenStructureBodyMm = 12.0f;
    static constexpr float TokenStructurePlinthMm = 0.6f;
    static constexpr float TokenStructureBandMm = 1.0f;
    static constexpr float TokenStructureCapMm = 0.8f;

    MiniatureFactory(float modelScale, int32_t cellMm, bool linear, bool vehicleBases, bool halos);

    bool VehicleBases() const noexcept { return _vehicleBases; }
    bool Halos() const noexcept { return _halos; }
    // Only units keep a base: all of them with vehicle bases, otherwise only squads.
    bool HasBase(EntityType type) const noexcept;

    // --- Heights -------------------------------------------------------------------------------
    static float UnitLiftMm(EntityType type, bool vehicleBases) noexcept;
    // Every type outside the smaller rule set's six is shown as a token.
    static bool UsesToken(EntityType type) noexcept;
    static float TokenTopMm(EntityType type) noexcept;
    static float MuzzleHeightMm(EntityType type) noexcept;
    static float CenterHeightMm(EntityType type) noexcept;
    static float PlinthTopMm(EntityType type) noexcept;

    // --- Building --------------------------------------------------------------------------------
    // A new mesh "Duskvane.<Type>.<Side>"; the caller owns it.
    std::unique_ptr<Platform::Mesh> Build(EntityType type, Side side);
    // The factory's builder holding the model; valid until the next call.
    MeshBuilder& BuildGeometry(EntityType type, Side side);
    // The builder holding only the unit base (under loaded pieces and figures).
    MeshBuilder& BuildUnitBase(Side side);
    // The builder holding only a structure type's plinth. A type that is not a structure raises
    // the rules table's ArgumentOutOfRangeError.
    MeshBuilder& BuildPlinth(EntityType type, Side side);
    float Footprint(int32_t cells) const noexcept { return static_cast<float>(cells) * _footprintCellMm; }
    static constexpr Vector3 V(float x, float y, float z) noexcept { return {x, y, z}; }

private:
    void SetPalette(Side side) noexcept;
    void SetScale(Vector3 translation) noexcept;

    // --- Models (MiniatureFactory.Models.cpp) ---
    void UnitBase();
    void Skimmer();
    void Bulwark();
    void Lancer();
    void Core(int32_t cells);
    void Foundry(int32_t cells);
    void Extractor(int32_t cells);
    void UnitToken();
    void StructureToken(int32_t cells);
    void Plinth(float f, float lift);
    void PlinthCollar(float f, float lift);
    void SquareFrame(float inner, float outer, float y0, float y1, Color32 color);
    void Frame(float f, float y, float legTop);
    void Emblem(Vector3 center, Vector3 normal, Vector3 forward, float size);

    MeshBuilder _b;
    float _u;
    float _footprintCellMm;
    bool _linear;
    Color32 _body;
    Color32 _shade;
    Color32 _dark;
    Color32 _recess;
    Color32 _accent;
    Color32 _emblem;
    Color32 _glow;
    Color32 _rim;
    Color32 _backing;
    bool _vehicleBases;
    bool _halos;
    bool _player = true;
};

} // namespace Duskvane::Presentation
