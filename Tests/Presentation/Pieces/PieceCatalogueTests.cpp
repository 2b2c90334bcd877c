/*
 * Turns small manifests and a three-point mesh into catalogue entries and measurements and checks
 * the results. PieceParts parses the JSON and answers look-ups by name, PieceSet::ApplyDims merges
 * an entry with the body's bounds into a PieceDims, and PieceDims then answers by entity type.
 * Meshes are in metres and the measurements in millimetres, so a height of 0.02 reads as 20. The
 * last test stands apart: it covers the switch between near and far models, whose result depends
 * on the previous state.
 */
#include "Platform/Render/Mesh.h"
#include "Presentation/Pieces/PieceDims.h"
#include "Presentation/Pieces/PieceLod.h"
#include "Presentation/Pieces/PieceParts.h"
#include "Presentation/Pieces/PieceSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{
namespace
{

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A refusal yields a null catalogue instead of a partly read one: for broken text, another version
// or letter case, pieces missing or null, an id that is not a string, or a root that is not an
// object. Unknown keys are accepted.
TEST(PieceParts, ParseRefusesEverythingButTheExactFormatWithPieces)
{
    const char* refused[] = {
        "",
        "{",
        R"({"format": "duskvane-pieces/1", "pieces": []})",
        R"({"format": "Duskvane-Pieces/2", "pieces": []})",
        R"({"format": "duskvane-pieces/2"})",
        R"({"format": "duskvane-pieces/2", "pieces": null})",
        R"({"format": "duskvane-pieces/2", "pieces": [{"id": 3}]})",
        R"([1, 2])",
    };
    for (const char* json : refused)
    {
        EXPECT_EQ(PieceParts::Parse(json), nullptr) << json;
    }
    EXPECT_NE(PieceParts::Parse(R"({"format": "duskvane-pieces/2", "pieces": [], "extra": {"x": 1}})"), nullptr);
}

TEST(PieceParts, LookUpsFollowArrayOrderAndExactNames)
{
    const auto catalogue = PieceParts::Parse(R"({
      "format": "duskvane-pieces/2",
      "pieces": [
        null,
        {"id": "tank", "kind": "unit", "tris": 400, "maps": {"ao": true},
         "parts": [{"name": "hull", "parent": ""}, {"name": "turret", "parent": "hull", "pivot": [1, 2, 3], "faces": "-Z"},
                   {"name": "gun", "parent": "turret"}],
         "anchors": [null, {"name": "muzzle", "part": "gun"}, {"name": "muzzle", "part": "turret", "position": [4, 5, 6]}],
         "lod1": {"enabled": true, "budget": 9}},
        {"id": "tank", "kind": "structure"},
        {"id": "single", "parts": [{"name": "only"}], "ao": true, "lod1": {"enabled": false}},
        {"id": "Tank"}
      ]})");
    ASSERT_NE(catalogue, nullptr);
    // Find gets past the null entry and compares ids with their letter case. The pointers used
    // below lead into the catalogue, which has to outlive them.
    const PieceParts::Entry* tank = PieceParts::Find(catalogue.get(), "tank");
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->kind, "unit"); // the first of two equal ids wins
    EXPECT_EQ(PieceParts::Find(catalogue.get(), "TANK"), nullptr);
    EXPECT_EQ(PieceParts::Find(nullptr, "tank"), nullptr);
    EXPECT_TRUE(PieceParts::IsSplit(*tank));
    ASSERT_NE(PieceParts::RootPart(*tank), nullptr);
    EXPECT_EQ(PieceParts::RootPart(*tank)->name, "hull");
    const PieceParts::Part* turret = PieceParts::FirstChild(*tank, "hull");
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->name, "turret");
    EXPECT_EQ(PieceParts::Pivot(turret), (Platform::Vector3{1, 2, 3}));
    EXPECT_EQ(PieceParts::Pivot(nullptr), Platform::Vector3::Zero());
    EXPECT_EQ(PieceParts::FindPart(*tank, "gun")->parent, "turret");
    const PieceParts::Anchor* anchor = nullptr;
    ASSERT_TRUE(PieceParts::TryGetAnchor(*tank, "muzzle", anchor));
    EXPECT_EQ(anchor->part, "gun");
    Platform::Vector3 position;
    // TryGetAnchor stops at the first muzzle, the one on the gun; this look-up also matches the
    // part and so gets the second. On a miss it zeroes the output, which would otherwise still
    // hold (4, 5, 6).
    EXPECT_TRUE(PieceSet::TryPartAnchor(tank, "muzzle", "turret", position));
    EXPECT_EQ(position, (Platform::Vector3{4, 5, 6}));
    EXPECT_FALSE(PieceSet::TryPartAnchor(tank, "muzzle", "hull", position));
    EXPECT_EQ(position, Platform::Vector3::Zero());
    // The flag may sit inside maps, as for tank, or on the entry itself, as for single.
    EXPECT_TRUE(PieceParts::HasAo(tank));
    EXPECT_TRUE(PieceParts::HasLod1(tank));

    const PieceParts::Entry* single = PieceParts::Find(catalogue.get(), "single");
    EXPECT_FALSE(PieceParts::IsSplit(*single));
    EXPECT_EQ(PieceParts::RootPart(*single), nullptr);
    EXPECT_TRUE(PieceParts::HasAo(single));
    EXPECT_FALSE(PieceParts::HasLod1(single));
    EXPECT_FALSE(PieceParts::HasAo(nullptr));
    EXPECT_EQ(PieceParts::ToVector({1, 2}), Platform::Vector3::Zero());
}

TEST(PieceParts, Lod1NameStripsOnlyTheExactFolderAndExtension)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    // Folder and extension are stripped independently and with exact letter case:
    // Pieces/tank.BYTES loses its folder but keeps its ending, pieces/tank.bytes the reverse. The
    // folder must come first in the path, and an empty path gives the fallback.
    for (const Case c : {Case{"", "fallback"}, Case{"tank.lod1", "tank.lod1"}, Case{"Pieces/tank.lod1.bytes", "tank.lod1"},
                         Case{"Pieces\\tank.far.bytes", "tank.far"}, Case{"Pieces/sub/tank.bytes", "sub/tank"},
                         Case{"pieces/tank.bytes", "pieces/tank"}, Case{"Pieces/tank.BYTES", "tank.BYTES"},
                         Case{"x/Pieces/tank", "x/Pieces/tank"}})
    {
        EXPECT_EQ(PieceParts::Lod1Name(c.path, "fallback"), c.name) << c.path;
    }
}

TEST(PieceSet, RegistryIdsAreTheLowerCasedDisplayNames)
{
    EXPECT_EQ(PieceSet::RegistryId(EntityType::Skimmer), "skimmer");
    EXPECT_EQ(PieceSet::RegistryId(EntityType::Deckhands), "deckhands");
    EXPECT_EQ(PieceSet::RegistryId(EntityType::Harpooners), "harpooners");
    EXPECT_FALSE(PieceSet::RegistryId(static_cast<EntityType>(13)).has_value());
    EXPECT_EQ(PieceSet::Ids[5], "extractor");
    EXPECT_TRUE(PieceSet::Ids[6].empty());
}

// A raw body whose bounds are (x -0.05 .. 0.05, y 0 .. 0.02, z -0.01 .. 0.01).
Platform::Mesh BodyMesh()
{
    Platform::Mesh mesh("body");
    const Platform::Vector3 points[] = {{-0.05f, 0.0f, -0.01f}, {0.05f, 0.02f, 0.01f}, {0.0f, 0.01f, 0.0f}};
    mesh.SetVertices(points);
    return mesh;
}

TEST(PieceDims, ProceduralValuesAreCorrectedToTheUnitsLift)
{
    PieceDims dims;
    // With vehicle bases every unit stands on its 1.2 mm base: the table values hold.
    EXPECT_FLOAT_EQ(dims.Muzzle(EntityType::Lancer), 10.1f);
    EXPECT_FLOAT_EQ(dims.Top(EntityType::Skimmer), 12.2f);
    EXPECT_FLOAT_EQ(dims.Reach(EntityType::Lancer), 24.5f);
    EXPECT_FLOAT_EQ(dims.Top(EntityType::Howler), 8.2f);
    EXPECT_FLOAT_EQ(dims.Top(EntityType::Battery), 14.4f);
    EXPECT_FLOAT_EQ(dims.Reach(EntityType::Howler), 14.5f);
    EXPECT_FLOAT_EQ(dims.Reach(EntityType::Battery), 0.0f);
    EXPECT_FLOAT_EQ(dims.RelayDishMm, 50.0f);
    // Without bases the units sit 1.2 mm lower, so the lancer's muzzle drops to 8.9, while the
    // core's stays at 22.
    dims.ResetToProcedural(false);
    EXPECT_FLOAT_EQ(dims.Muzzle(EntityType::Lancer), 10.1f - 1.2f);
    EXPECT_FLOAT_EQ(dims.Muzzle(EntityType::Core), 22.0f);
    // A type value outside the table reads the procedural functions.
    EXPECT_FLOAT_EQ(dims.Top(static_cast<EntityType>(20)), 14.4f);

    // The distance runs from the centre to the edge of a box with half sizes 13 and 8.5, the angle
    // in radians. At 45 degrees the ray meets the long side first: 8.5 / sin 45 is 12.02, less
    // than 13 / cos 45.
    EXPECT_FLOAT_EQ(dims.HullDistanceMm(EntityType::Bulwark, 0.0f), 13.0f);
    EXPECT_FLOAT_EQ(dims.HullDistanceMm(EntityType::Bulwark, 1.5707964f), 8.5f);
    EXPECT_NEAR(dims.HullDistanceMm(EntityType::Bulwark, 0.7853982f), 8.5f * std::sqrt(2.0f), 1e-3f);
}

TEST(PieceDims, ManifestValuesAndMeshBoundsFillTheMeasurements)
{
    const Platform::Mesh body = BodyMesh();
    PieceDims dims;
    // No manifest values: the mesh decides; structures keep their procedural hull.
    PieceSet::ApplyDims(static_cast<const PieceSet::Entry*>(nullptr), EntityType::Foundry, 0.6f, body, dims);
    // The body is 20 mm high and the third argument lifts it by 0.6: centre 10 + 0.6, muzzle 17 +
    // 0.6. The share of the height used for the muzzle differs by type, 0.85 here, 0.45 and 0.68
    // below.
    EXPECT_FLOAT_EQ(dims.Top(EntityType::Foundry), 20.6f);
    EXPECT_FLOAT_EQ(dims.Muzzle(EntityType::Foundry), 20.0f * 0.85f + 0.6f);
    EXPECT_FLOAT_EQ(dims.Center(EntityType::Foundry), 10.6f);
    EXPECT_FLOAT_EQ(dims.Reach(EntityType::Foundry), 0.0f);
    PieceSet::ApplyDims(static_cast<const PieceSet::Entry*>(nullptr), EntityType::Skimmer, 0.0f, body, dims);
    EXPECT_FLOAT_EQ(dims.Muzzle(EntityType::Skimmer), 20.0f * 0.45f);
    PieceSet::ApplyDims(static_cast<const PieceSet::Entry*>(nullptr), EntityType::Bulwark, 0.0f, body, dims);
    EXPECT_FLOAT_EQ(dims.Muzzle(EntityType::Bulwark), 20.0f * 0.68f);
    EXPECT_FLOAT_EQ(dims.HalfWidth(EntityType::Bulwark), 20.0f * 0.425f);
    EXPECT_FLOAT_EQ(dims.HullDistanceMm(EntityType::Bulwark, 0.0f), std::min(100.0f * 0.45f, 40.0f * 1.25f));

    PieceSet::Entry entry;
    // A size in the manifest wins over the mesh: the width of 40 gives a half width of 40 * 0.425
    // = 17, where the mesh's 20 gave 8.5. Reach is half the length of 100.
    entry.sizeMm = {100, 20, 40};
    PieceSet::ApplyDims(&entry, EntityType::Lancer, 1.2f, body, dims);
    EXPECT_FLOAT_EQ(dims.HullDistanceMm(EntityType::Lancer, 0.0f), 45.0f);
    EXPECT_FLOAT_EQ(dims.HalfWidth(EntityType::Lancer), 17.0f);
    EXPECT_FLOAT_EQ(dims.Reach(EntityType::Lancer), 50.0f);

    entry.muzzleHeightMm = 12.0f; // ignored while the centre height is 0
    // The given muzzle replaces half the length as the source of the reach. It lies inside the
    // hull's 45 mm, so the reach is raised to 45 + 1.5 = 46.5.
    entry.muzzle = {0.01f};
    entry.bounds = PieceSet::Box{{}, {0.0f, 0.03f}};
    PieceSet::ApplyDims(&entry, EntityType::Lancer, 1.2f, body, dims);
    EXPECT_FLOAT_EQ(dims.Center(EntityType::Lancer), 11.2f);
    EXPECT_FLOAT_EQ(dims.Top(EntityType::Lancer), 31.2f);
    EXPECT_FLOAT_EQ(dims.Reach(EntityType::Lancer), 46.5f); // at least 1.5 mm beyond the hull
    entry.centerHeightMm = 5.0f;
    PieceSet::ApplyDims(&entry, EntityType::Lancer, 1.2f, body, dims);
    EXPECT_FLOAT_EQ(dims.Center(EntityType::Lancer), 6.2f);
    EXPECT_FLOAT_EQ(dims.Muzzle(EntityType::Lancer), 13.2f);
}

TEST(PieceDims, AnchorsAndTheTurningMuzzle)
{
    PieceDims dims;
    for (int k = 0; k < 9; ++k)
    {
        // The limit is eight anchors a type, shared by its names: even numbers go to roofFire and
        // odd ones to muzzle, and number 8 finds no room.
        dims.AddAnchor(EntityType::Core, k % 2 == 0 ? "roofFire" : "muzzle", {static_cast<float>(k), 0, 0}, k == 1);
    }
    dims.AddAnchor(EntityType::Lancer, "", {}, false);
    dims.AddAnchor(static_cast<EntityType>(13), "x", {}, false);
    EXPECT_EQ(dims.AnchorCount(EntityType::Core, "roofFire"), 4); // the ninth is dropped
    EXPECT_EQ(dims.AnchorCount(EntityType::Core, "muzzle"), 4);
    EXPECT_EQ(dims.AnchorCount(EntityType::Lancer, ""), 0);
    EXPECT_EQ(dims.AnchorCount(static_cast<EntityType>(13), "x"), 0);
    Platform::Vector3 at;
    bool onTurret = true;
    ASSERT_TRUE(dims.TryGetAnchorMm(EntityType::Core, "muzzle", 0, at, onTurret));
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_TRUE(onTurret);
    ASSERT_TRUE(dims.TryGetAnchorMm(EntityType::Core, "roofFire", 3, at, onTurret));
    EXPECT_FLOAT_EQ(at.x, 6.0f);
    EXPECT_FALSE(dims.TryGetAnchorMm(EntityType::Core, "roofFire", 4, at, onTurret));
    EXPECT_EQ(at, Platform::Vector3::Zero());

    EXPECT_FALSE(dims.TryTurretMuzzleMm(EntityType::Bulwark, 0, 0, at));
    dims.SetTurret(EntityType::Bulwark, {1, 8, 0}, {10, 1, 0});
    // The angle is in degrees. Turning the offset (10, 1, 0) by 90 gives (0, 1, -10), the push of
    // 2 shortens it to -8, and adding the pivot (1, 8, 0) makes (1, 9, -8).
    ASSERT_TRUE(dims.TryTurretMuzzleMm(EntityType::Bulwark, 90.0f, 2.0f, at));
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 9.0f, 1e-5f);
    EXPECT_NEAR(at.z, -8.0f, 1e-5f); // turned towards -z and pushed 2 mm back
    dims.ResetToProcedural();
    EXPECT_FALSE(dims.HasTurret[1]);
    EXPECT_EQ(dims.AnchorCount(EntityType::Core, "muzzle"), 0);
}

TEST(PieceLod, HysteresisBetweenNearAndFar)
{
    struct Case
    {
        bool lod1;
        double value;
        bool screen;
        bool dive;
    };
    // The two functions read the same number in opposite ways: a large screen value means near, a
    // large dive value far. Inside the dead band the state is kept, as with 1.25 for the screen
    // and 22 for the dive. Not-a-number keeps the state in both; infinity keeps it for the screen
    // but means far for the dive.
    for (const Case c : {Case{false, 1.25, false, false}, Case{true, 1.25, true, false}, Case{true, 1.3, true, false},
                         Case{true, 1.31, false, false}, Case{false, 1.19, true, false}, Case{false, Nan, false, false},
                         Case{true, Nan, true, true}, Case{false, 0.0, false, false}, Case{false, -1.0, false, false},
                         Case{true, Inf, true, true}, Case{false, 22.0, false, false}, Case{true, 22.0, false, true},
                         Case{true, 19.9, false, false}, Case{false, Inf, false, true}, Case{false, 24.01, false, true}})
    {
        EXPECT_EQ(PieceLod::ScreenNext(c.lod1, c.value), c.screen) << c.lod1 << " " << c.value;
        EXPECT_EQ(PieceLod::DiveNext(c.lod1, c.value), c.dive) << c.lod1 << " " << c.value;
    }
}

} // namespace
} // namespace Duskvane::Presentation
