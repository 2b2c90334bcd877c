/*
 * Checks the meshes and heights that a MiniatureFactory gives for 13 entity types on two sides.
 * The tests make factories with different scale, cell and base or halo options and compare the
 * results by triangle count, vertex colour and extent. Mesh positions are in metres, while the
 * static height queries answer in model millimetres, so a comparison between them needs the factor
 * 0.001 and the scale. The last test covers the records that describe a finished look.
 */
#include "Presentation/MiniatureFactory.h"

#include "Contracts/Balance.h"
#include "Contracts/Errors.h"
#include "Platform/Render/Mesh.h"
#include "Presentation/FigureLook.h"
#include "Presentation/MiniatureLook.h"
#include "Presentation/Palette.h"
#include "Presentation/PieceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Presentation::MiniatureFactory;
using Presentation::MeshBuilder;

// An empty builder gives the start value 1e9, so a shape without vertices cannot pass as resting
// on 0.
float MinY(const MeshBuilder& b)
{
    float y = 1e9f;
    for (const auto& p : b.Positions())
    {
        y = std::min(y, p.y);
    }
    return y;
}

// Counts vertices, not triangles, so the expected values carry a factor of 3.
int32_t CountColour(const MeshBuilder& b, Platform::Color32 colour)
{
    return static_cast<int32_t>(std::count(b.Colors().begin(), b.Colors().end(), colour));
}

TEST(MiniatureFactory, EveryTypeAndSideHasItsNamedMesh)
{
    MiniatureFactory factory(1.0f, 500, false, false, false);
    std::set<std::string> names;
    for (int32_t type = 0; type < 13; ++type)
    {
        for (const Side side : {Side::Player, Side::Opponent})
        {
            const auto mesh = factory.Build(static_cast<EntityType>(type), side);
            ASSERT_NE(mesh, nullptr);
            EXPECT_GT(mesh->VertexCount(), 0) << mesh->Name();
            EXPECT_EQ(mesh->IndexCount(0), mesh->VertexCount());
            names.insert(mesh->Name());
        }
    }
    // A set keeps a repeated name once, so 26 entries prove that the 13 x 2 names all differ.
    EXPECT_EQ(names.size(), 26u);
    EXPECT_TRUE(names.count("Duskvane.Core.Opponent"));
    EXPECT_TRUE(names.count("Duskvane.Harpooners.Player"));
    EXPECT_TRUE(names.count("Duskvane.Lancer.Opponent"));
}

TEST(MiniatureFactory, PartListsGiveTheirTriangleCounts)
{
    // The player's emblem is one triangle, the opponent's a 14-segment ring of 28.
    struct Case
    {
        EntityType type;
        int32_t playerTriangles;
        int32_t emblems;
    };
    const Case cases[] = {
        {EntityType::Skimmer, 85, 1},   {EntityType::Bulwark, 122, 2}, {EntityType::Lancer, 161, 1},
        {EntityType::Core, 182, 2},     {EntityType::Foundry, 163, 1}, {EntityType::Extractor, 401, 1},
        {EntityType::Wright, 13, 1},    {EntityType::Battery, 117, 1},
    };
    MiniatureFactory factory(1.0f, 500, false, false, false);
    for (const Case& c : cases)
    {
        EXPECT_EQ(factory.BuildGeometry(c.type, Side::Player).TriangleCount(), c.playerTriangles) << ToString(c.type);
        // Changing side swaps each one-triangle emblem for a ring of 28, a gain of 27. The Core
        // has two emblems: 182 + 54 = 236.
        EXPECT_EQ(factory.BuildGeometry(c.type, Side::Opponent).TriangleCount(), c.playerTriangles + 27 * c.emblems)
            << ToString(c.type);
    }
    // Halos add the base's backing rings and the plinth's collar.
    MiniatureFactory halos(1.0f, 500, false, true, true);
    // Without halos a base takes 2 x 84 triangles; the backing rings double that, so the total is
    // 13 + 336 = 349.
    EXPECT_EQ(halos.BuildGeometry(EntityType::Wright, Side::Player).TriangleCount(), 13 + 4 * 84);
    EXPECT_EQ(halos.BuildGeometry(EntityType::Battery, Side::Player).TriangleCount(), 117 + 96 + 80);
    EXPECT_EQ(halos.BuildUnitBase(Side::Player).TriangleCount(), 4 * 84);
}

TEST(MiniatureFactory, BasesLiftUnitsAndOnlyUnitsKeepThem)
{
    MiniatureFactory plain(1.0f, 500, false, false, false);
    EXPECT_FALSE(plain.HasBase(EntityType::Skimmer));
    EXPECT_TRUE(plain.HasBase(EntityType::Deckhands)); // a squad keeps its base
    EXPECT_FALSE(plain.HasBase(EntityType::Core));
    EXPECT_FLOAT_EQ(MinY(plain.BuildGeometry(EntityType::Skimmer, Side::Player)), 0.0f);

    MiniatureFactory bases(2.0f, 500, false, true, false);
    EXPECT_TRUE(bases.HasBase(EntityType::Skimmer));
    const MeshBuilder& b = bases.BuildGeometry(EntityType::Skimmer, Side::Player);
    // The base is added ahead of the model, so its 168 triangles fill vertices 0 to 503 and the
    // hull starts at 504.
    EXPECT_EQ(b.TriangleCount(), 85 + 2 * 84);
    // The hull's box, the first part after the 28-segment base, starts 1.2 model mm up (2 x 1.2 mm).
    EXPECT_FLOAT_EQ(b.Positions()[static_cast<size_t>(3 * 2 * 84)].y, 0.0024f);
    EXPECT_FLOAT_EQ(MiniatureFactory::UnitLiftMm(EntityType::Skimmer, true), 1.2f);
    // Structures are not lifted even with the flag on, while a squad is lifted with it off,
    // because it keeps its base either way.
    EXPECT_FLOAT_EQ(MiniatureFactory::UnitLiftMm(EntityType::Core, true), 0.0f);
    EXPECT_FLOAT_EQ(MiniatureFactory::UnitLiftMm(EntityType::Harpooners, false), 1.2f);
}

TEST(MiniatureFactory, ColoursFollowTheSideAndCarryTheirLitAmounts)
{
    MiniatureFactory factory(1.0f, 500, false, false, false);
    const auto opponentBody = Presentation::Palette::Vertex(Presentation::Palette::RustEnamel, false, 1.0f);
    const auto emblem = Presentation::Palette::Vertex(Presentation::Palette::Ceramic, false, 0.45f);
    // The lit amount is stored in alpha: 0.45 x 255 = 114.75, rounded to 115.
    EXPECT_EQ(emblem.a, 115);
    const MeshBuilder& core = factory.BuildGeometry(EntityType::Core, Side::Opponent);
    EXPECT_GT(CountColour(core, opponentBody), 0);
    // Two emblems with 28 ring triangles each, at three vertices a triangle, make 168.
    EXPECT_EQ(CountColour(core, emblem), 3 * 2 * 28);
    const auto glow = Presentation::Palette::Vertex(Presentation::Palette::RustLight, false, 0.1f);
    EXPECT_EQ(CountColour(core, glow), 3 * 12);
}

TEST(MiniatureFactory, StructuresScaleWithTheCellAndPlinthsRefuseUnits)
{
    MiniatureFactory factory(1.0f, 1000, false, false, false);
    // Two cells measure 50, so with the cell set to 1000 one cell takes 25 on the model.
    EXPECT_FLOAT_EQ(factory.Footprint(2), 50.0f);
    const MeshBuilder& plinth = factory.BuildPlinth(EntityType::Battery, Side::Player);
    EXPECT_EQ(plinth.TriangleCount(), 12);
    float maxX = 0.0f;
    float maxY = -1.0f;
    for (const auto& p : plinth.Positions())
    {
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // The plinth reaches 0.48 of the footprint from the origin, just short of half of it. The
    // factor 0.001 turns millimetres into metres.
    EXPECT_FLOAT_EQ(maxX, 0.001f * 0.48f * factory.Footprint(Balance::Structure(EntityType::Battery).FootprintCells));
    EXPECT_FLOAT_EQ(maxY, 0.0006f);
    EXPECT_FLOAT_EQ(MiniatureFactory::PlinthTopMm(EntityType::Extractor), 0.5f);
    // Asking for a unit's plinth is a caller's mistake and throws, where an empty builder could
    // pass unnoticed.
    EXPECT_THROW(factory.BuildPlinth(EntityType::Skimmer, Side::Player), ArgumentOutOfRangeError);
    // A value that is neither a unit nor a structure gets the one-cell structure token.
    EXPECT_EQ(factory.BuildGeometry(static_cast<EntityType>(99), Side::Player).TriangleCount(), 117);
}

TEST(MiniatureFactory, HeightsAndTokens)
{
    // These calls are static, so the heights are model sizes that no factory's scale or options
    // can change.
    EXPECT_TRUE(MiniatureFactory::UsesToken(EntityType::Howler));
    EXPECT_FALSE(MiniatureFactory::UsesToken(EntityType::Extractor));
    EXPECT_FLOAT_EQ(MiniatureFactory::TokenTopMm(EntityType::Wright), 8.2f);
    EXPECT_FLOAT_EQ(MiniatureFactory::TokenTopMm(EntityType::Muster), 14.4f);
    EXPECT_FLOAT_EQ(MiniatureFactory::MuzzleHeightMm(EntityType::Core), 22.0f);
    EXPECT_FLOAT_EQ(MiniatureFactory::MuzzleHeightMm(EntityType::Howler), 6.1f);
    EXPECT_FLOAT_EQ(MiniatureFactory::MuzzleHeightMm(EntityType::Dynamo), 10.8f);
    EXPECT_FLOAT_EQ(MiniatureFactory::CenterHeightMm(EntityType::Extractor), 14.0f);
    EXPECT_FLOAT_EQ(MiniatureFactory::CenterHeightMm(EntityType::Deckhands), 4.7f);
    EXPECT_FLOAT_EQ(MiniatureFactory::CenterHeightMm(EntityType::Battery), 6.6f);
}

TEST(MiniatureLook, RecordsOfABuiltLook)
{
    EXPECT_FALSE(Presentation::MiniatureLook().IsBuilt());
    Presentation::MiniatureLook figureOnly;
    figureOnly.Figure = std::make_shared<Presentation::FigureLook>("deckhands", true, nullptr, nullptr, nullptr, 0.003f,
                                                                   1.0f, Presentation::MiniatureLook());
    // A figure alone makes a look count as built, so a null body mesh does not mean that the look
    // is empty.
    EXPECT_TRUE(figureOnly.IsBuilt());
    EXPECT_FALSE(figureOnly.Figure->SpawnFailed);

    // The yaw is the turn about +y that carries +X onto the named axis. In the left-handed frame
    // +90 takes +X to -Z, hence 90 for "-Z" and -90 for "+Z".
    EXPECT_FLOAT_EQ(Presentation::PieceRig::RestYawOf("+X"), 0.0f);
    EXPECT_FLOAT_EQ(Presentation::PieceRig::RestYawOf("-Z"), 90.0f);
    EXPECT_FLOAT_EQ(Presentation::PieceRig::RestYawOf("+Z"), -90.0f);
    EXPECT_FLOAT_EQ(Presentation::PieceRig::RestYawOf("-X"), 180.0f);
    EXPECT_FLOAT_EQ(Presentation::PieceRig::RestYawOf({}), 0.0f);
    const Presentation::PieceRig rig(nullptr, {1, 2, 3}, {}, false, false, 2.0f, 0.0f, nullptr);
    // Each part of the offset is multiplied by the scale of 2; the null meshes play no role in it.
    EXPECT_EQ(rig.PivotLocal(), Platform::Vector3(2, 4, 6));
}

} // namespace
} // namespace Duskvane::Tests
