/*
 * Builds a miniature for an entity type and side by filling one shared MeshBuilder, and answers
 * height queries about the models. Each build clears the builder, picks the side's colours, sets
 * the millimetre scale, emits the parts and resets the transform. That order matters, since
 * clearing also resets the transform and the parts read the stored colours. The returned builder
 * reference is overwritten by the next build, whereas Build hands out a separate mesh.
 */
#include "Presentation/MiniatureFactory.h"

#include "Contracts/Balance.h"
#include "Contracts/Catalog.h"
#include "Platform/Render/Mesh.h"
#include "Presentation/Palette.h"
#include "Presentation/PresentationTuning.h"

namespace Duskvane::Presentation
{

// _u turns model millimetres into engine units and _footprintCellMm gives a cell's width in model
// millimetres: a cellMm of 400 becomes 10. _linear has to be set before SetPalette, which reads
// it.
MiniatureFactory::MiniatureFactory(float modelScale, int32_t cellMm, bool linear, bool vehicleBases, bool halos)
    : _u(modelScale * 0.001f),
      _footprintCellMm(static_cast<float>(cellMm) * 0.025f),
      _linear(linear),
      _vehicleBases(vehicleBases),
      _halos(halos)
{
    SetPalette(Side::Player);
}

bool MiniatureFactory::HasBase(EntityType type) const noexcept
{
    return PresentationTuning::KeepsBase(type, _vehicleBases);
}

// Uses the same rule as HasBase, so the result matches the lift BuildGeometry applies.
float MiniatureFactory::UnitLiftMm(EntityType type, bool vehicleBases) noexcept
{
    return PresentationTuning::KeepsBase(type, vehicleBases) ? UnitBaseMm : 0.0f;
}

bool MiniatureFactory::UsesToken(EntityType type) noexcept
{
    return !Catalog::IsR2(type);
}

// Measured with the base included: the unit token's 7.0 mm rear edge plus 1.2 mm of base gives
// 8.2.
float MiniatureFactory::TokenTopMm(EntityType type) noexcept
{
    return Balance::IsUnit(type) ? 8.2f : 14.4f;
}

float MiniatureFactory::MuzzleHeightMm(EntityType type) noexcept
{
    switch (type)
    {
    case EntityType::Skimmer:
        return 5.7f;
    case EntityType::Bulwark:
        return 10.5f;
    case EntityType::Lancer:
        return 10.1f;
    case EntityType::Core:
        return 22.0f;
    case EntityType::Foundry:
    case EntityType::Extractor:
        return 12.0f;
    default:
        return Balance::IsUnit(type) ? 6.1f : 10.8f;
    }
}

// For token structures, 6.6 is the middle of the body box, which spans 0.6 to 12.6.
float MiniatureFactory::CenterHeightMm(EntityType type) noexcept
{
    switch (type)
    {
    case EntityType::Skimmer:
        return 4.7f;
    case EntityType::Bulwark:
    case EntityType::Lancer:
        return 7.2f;
    case EntityType::Core:
        return 12.0f;
    case EntityType::Foundry:
        return 9.0f;
    case EntityType::Extractor:
        return 14.0f;
    default:
        return Balance::IsUnit(type) ? 4.7f : 6.6f;
    }
}

// Has to equal the lift that each structure passes to Plinth, or BuildPlinth would differ in
// height from the full model.
float MiniatureFactory::PlinthTopMm(EntityType type) noexcept
{
    return type == EntityType::Extractor ? 0.5f : 0.6f;
}

void MiniatureFactory::SetPalette(Side side) noexcept
{
    auto v = [this](Platform::Color c, float lit) { return Palette::Vertex(c, _linear, lit); };
    _backing = v(Palette::Backing, 1.0f);
    _body = v(Palette::Enamel(side), 1.0f);
    _shade = v(Palette::CeramicShade, 1.0f);
    _dark = v(Palette::DarkMetal, 1.0f);
    _recess = v(Palette::Recess, 1.0f);
    _accent = v(Palette::Ceramic, 1.0f);
    _emblem = v(Palette::Ceramic, 0.45f);
    _glow = v(Palette::TeamLight(side), 0.1f);
    _rim = v(Palette::Team(side), 1.0f);
    _player = side == Side::Player;
}

// Translation is applied after scaling, so it is given in engine units, not millimetres.
void MiniatureFactory::SetScale(Vector3 translation) noexcept
{
    _b.SetTransform(translation, Platform::Quaternion::Identity(), {_u, _u, _u});
}

std::unique_ptr<Platform::Mesh> MiniatureFactory::Build(EntityType type, Side side)
{
    return BuildGeometry(type, side).ToMesh("Duskvane." + ToString(type) + "." + ToString(side));
}

MeshBuilder& MiniatureFactory::BuildGeometry(EntityType type, Side side)
{
    _b.Clear();
    SetPalette(side);
    SetScale(Vector3::Zero());
    if (HasBase(type))
    {
        UnitBase();
        // Only the vehicle is raised; the base has already been emitted at zero.
        SetScale({0.0f, UnitBaseMm * _u, 0.0f});
    }
    switch (type)
    {
    case EntityType::Skimmer:
        Skimmer();
        break;
    case EntityType::Bulwark:
        Bulwark();
        break;
    case EntityType::Lancer:
        Lancer();
        break;
    // The modelled structures use these footprints, whatever the rules say.
    case EntityType::Core:
        Core(3);
        break;
    case EntityType::Foundry:
        Foundry(3);
        break;
    case EntityType::Extractor:
        Extractor(2);
        break;
    default:
        if (Balance::IsUnit(type))
        {
            UnitToken();
        }
        else
        {
            // Balance::Structure is asked only about structures; other types get one cell.
            StructureToken(Catalog::IsStructure(type) ? Balance::Structure(type).FootprintCells : 1);
        }
        break;
    }
    _b.ResetTransform();
    return _b;
}

MeshBuilder& MiniatureFactory::BuildUnitBase(Side side)
{
    _b.Clear();
    SetPalette(side);
    SetScale(Vector3::Zero());
    UnitBase();
    _b.ResetTransform();
    return _b;
}

// The type must be a structure. Its cell count comes from the rules, so the plinth fits a modelled
// structure only while they agree with the fixed counts in BuildGeometry.
MeshBuilder& MiniatureFactory::BuildPlinth(EntityType type, Side side)
{
    const int32_t cells = Balance::Structure(type).FootprintCells;
    _b.Clear();
    SetPalette(side);
    SetScale(Vector3::Zero());
    Plinth(Footprint(cells), PlinthTopMm(type));
    _b.ResetTransform();
    return _b;
}

} // namespace Duskvane::Presentation
