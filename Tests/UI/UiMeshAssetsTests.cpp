/*
 * Exercises the toggle housing's route from a DVMS file to a finished mesh: the radius check, the
 * load, the stretch to a requested bottom and the colouring. A tiny hand-made piece is written to
 * a temporary resource root, so the expected numbers can be read off its three vertices.
 * UiMeshAssets keeps the result of the first load, good or bad, for the whole process. Every test
 * must therefore forget it first and put its file in place before the first call that loads.
 */
#include "UI/UiMeshAssets.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Services/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::LogLevel;
using Platform::Vector2;
using Platform::Vector3;
using UI::DvmsMesh;
using UI::UiMeshAssets;

// A tolerance test that rejects on "difference too large" would let NaN through, since comparisons
// with it are false.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr char HousingFile[] = "UiMeshes/ToggleHousing.bytes";

// Three vertices of a housing: the lip top, the band top and the authored bottom.
std::string HousingBytes()
{
    // Of the three heights, just -0.006 lies below the band top at -0.0048, so it alone should
    // move when the housing is stretched.
    const Vector3 positions[] = {{0.025f, 0.001f, 0}, {0.0275f, -0.0048f, 0}, {0.0275f, -0.006f, 0.001f}};
    const Vector3 normals[] = {{0, 1, 0}, {1, 0, 0}, {1, 0, 0}};
    const Vector2 uvs[] = {{1, 1}, {0, 0.6f}, {2, 0.2f}};
    // The last two numbers match the three vertices and three indices that follow; change them
    // together with the arrays.
    const int32_t header[] = {1, 3, 3};
    const int32_t indices[] = {0, 1, 2};
    std::string out = "DVMS";
    // The blocks go out as raw memory in the order the reader expects. The explicit sizes matter,
    // because the data holds zero bytes that would end a C string.
    out.append(reinterpret_cast<const char*>(header), sizeof header);
    out.append(reinterpret_cast<const char*>(positions), sizeof positions);
    out.append(reinterpret_cast<const char*>(normals), sizeof normals);
    out.append(reinterpret_cast<const char*>(uvs), sizeof uvs);
    out.append(reinterpret_cast<const char*>(indices), sizeof indices);
    return out;
}

// Each test starts with nothing tried, on a resource root of its own.
class UiMeshAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Resources::SetDefaultRoot(_folder.Path());
        UiMeshAssets::ForgetHousing();
    }
    void TearDown() override
    {
        // Without this the three-vertex piece would stay cached for later tests in the same
        // process.
        UiMeshAssets::ForgetHousing();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }

    TempFolder _folder;
    Platform::Log::Capture _log;
};

TEST_F(UiMeshAssetsTest, FitsOnlyTheAuthoredRadii)
{
    // Each radius is tried alone. Being off by 0.0001 still fits and being off by 0.0003 does not,
    // so the tolerance lies between the two.
    const struct
    {
        float Face, Groove, Outer;
        bool Fits;
    } cases[] = {
        {0.02f, 0.025f, 0.0275f, true},   {0.0201f, 0.0249f, 0.0276f, true}, {0.0203f, 0.025f, 0.0275f, false},
        {0.0197f, 0.025f, 0.0275f, false}, {0.02f, 0.0253f, 0.0275f, false}, {0.02f, 0.025f, 0.0272f, false},
        {NaN, 0.025f, 0.0275f, false},     {0.02f, NaN, 0.0275f, false},     {0.02f, 0.025f, NaN, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.Fits, UiMeshAssets::HousingFits(c.Face, c.Groove, c.Outer))
            << c.Face << " " << c.Groove << " " << c.Outer;
    }
}

TEST_F(UiMeshAssetsTest, BuildsTheStretchedColouredHousingAndKeepsThePieceForTheProcess)
{
    _folder.Write(HousingFile, HousingBytes());
    // Another size loads nothing.
    EXPECT_EQ(nullptr, UiMeshAssets::CreateHousing(0.0203f, 0.025f, 0.0275f, -0.006f));

    // The face radius is 0.0001 off but accepted, and the bottom asked for is 0.003 deeper than
    // the authored -0.006.
    const std::unique_ptr<Platform::Mesh> mesh = UiMeshAssets::CreateHousing(0.0201f, 0.025f, 0.0275f, -0.009f);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ("ToggleHousing", mesh->Name());
    EXPECT_EQ(Platform::IndexFormat::Bits16, mesh->IndexFormat());
    const std::span<const Vector3> positions = mesh->Vertices();
    ASSERT_EQ(3u, positions.size());
    // Heights at or above the band top must come through bit for bit; the stretched one is
    // computed and gets a small allowance.
    EXPECT_EQ(0.001f, positions[0].y);
    EXPECT_EQ(-0.0048f, positions[1].y);
    EXPECT_NEAR(-0.009f, positions[2].y, 1e-7f);
    const std::span<const Platform::Color32> colors = mesh->Colors();
    ASSERT_EQ(3u, colors.size());
    const Vector2 uvs[] = {{1, 1}, {0, 0.6f}, {2, 0.2f}};
    for (std::size_t k = 0; k < 3; ++k)
    {
        const Platform::Color32 expected = DvmsMesh::SurfaceOf(uvs[k]);
        EXPECT_EQ(0, std::memcmp(&expected, &colors[k], 4)) << k;
    }
    std::vector<int32_t> indices;
    mesh->GetIndices(indices, 0);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), indices);
    // The bounds have to follow the stretched vertices, not the authored ones.
    EXPECT_NEAR(-0.009f, mesh->Bounds().Min().y, 1e-7f);

    // The parsed piece is kept, its positions untouched by the stretch, and the file is not read again.
    const DvmsMesh* piece = UiMeshAssets::LoadHousing();
    ASSERT_NE(nullptr, piece);
    EXPECT_EQ(-0.006f, piece->Positions[2].y);
    // Reading the file again would now fail, so getting the same pointer back without a warning
    // shows that the kept piece was used.
    _folder.Write(HousingFile, "broken");
    EXPECT_EQ(piece, UiMeshAssets::LoadHousing());
    EXPECT_NE(nullptr, UiMeshAssets::CreateHousing(0.02f, 0.025f, 0.0275f, -0.006f));
    EXPECT_TRUE(_log.Texts(LogLevel::Warning).empty());
}

TEST_F(UiMeshAssetsTest, WarnsOnceAboutAMissingOrBrokenHousingAndNeverRetries)
{
    const struct
    {
        const char* Case;
        const char* Content; // null: no file
        std::string Warning;
    } cases[] = {
        {"missing", nullptr,
         "[Duskvane.UI] Resources/UiMeshes/ToggleHousing.bytes not found; using the procedural toggle housing."},
        {"broken", "DVMS",
         "[Duskvane.UI] UiMeshes/ToggleHousing is invalid (too short for a header); using the procedural toggle "
         "housing."},
    };
    for (const auto& c : cases)
    {
        // Without forgetting, the second case would just get the first case's stored failure and
        // log nothing.
        UiMeshAssets::ForgetHousing();
        // Removing a file that does not exist is no error, which the first case relies on.
        std::filesystem::remove(_folder.Path() / HousingFile);
        if (c.Content != nullptr)
        {
            _folder.Write(HousingFile, c.Content);
        }
        _log.Clear();
        EXPECT_EQ(nullptr, UiMeshAssets::CreateHousing(0.02f, 0.025f, 0.0275f, -0.006f)) << c.Case;
        // A good piece arriving later is not picked up: the first answer holds for the process.
        _folder.Write(HousingFile, HousingBytes());
        EXPECT_EQ(nullptr, UiMeshAssets::CreateHousing(0.02f, 0.025f, 0.0275f, -0.006f)) << c.Case;
        EXPECT_EQ(nullptr, UiMeshAssets::LoadHousing()) << c.Case;
        // Comparing the whole list checks the count as well as the text: three failed calls, one
        // warning.
        EXPECT_EQ(std::vector<std::string>{c.Warning}, _log.Texts(LogLevel::Warning)) << c.Case;
    }
}

} // namespace
} // namespace Duskvane::Tests
