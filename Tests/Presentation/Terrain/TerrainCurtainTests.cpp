/*
 * Drives the curtain component through a headless renderer and reads the results back from its
 * material, texture, mesh and the view's pinned tiles. A window supplies the rectangle whose edges
 * are sampled and uploaded, and a rise supplies the fade; the curtain shows only when both allow
 * it, and it pins the tiles along its shown edges while it does. Tests that switch off a backend
 * feature must do so before Build, since the curtain picks its format and shader during Init.
 */
#include "Presentation/Terrain/TerrainCurtain.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Texture2D.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainCurtainProfile.h"
#include "Presentation/Terrain/TerrainSceneFixture.h"
#include "Presentation/Terrain/TerrainView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using Presentation::TerrainCurtain;
using Presentation::TerrainView;

// Scene units per metre of the field. Expected scene heights are field heights times K, and
// expected widths in metres are scene widths divided by K.
constexpr float K = 0.025f;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Adds a terrain view and its curtain to the inherited scene. Setup is an explicit Build call
// rather than part of the fixture's start, so a test can change the backend first.
class TerrainCurtainTest : public TerrainSceneTest
{
protected:
    // The order matters: Init throws InvalidOperationError when the view has not been built yet.
    void Build()
    {
        view = terrain->AddComponent<TerrainView>();
        view->Build(PackedField("harbour-delta"), K, nullptr, nullptr);
        curtain = terrain->AddComponent<TerrainCurtain>();
        curtain->Init(view);
    }
    // Counts the pins held by the view itself, so it also shows when they were cleared without the
    // curtain taking part.
    int32_t Pinned() const
    {
        int32_t n = 0;
        for (int32_t t = 0; t < view->TileCount(); ++t)
            n += view->IsLod0Pinned(t) ? 1 : 0;
        return n;
    }

    // Both stay null until Build and point at components attached to the terrain node; the fixture
    // does not delete them.
    TerrainView* view = nullptr;
    TerrainCurtain* curtain = nullptr;
};

TEST_F(TerrainCurtainTest, InitSetsUpTheMaterialTextureAndFixedMesh)
{
    Build();
    ASSERT_TRUE(curtain->Available());
    EXPECT_FALSE(curtain->Visible());
    Platform::Material* m = curtain->Material();
    EXPECT_EQ(m->Name(), "Duskvane.TerrainCurtain");
    EXPECT_TRUE(m->IsKeywordEnabled("DV_TERRAIN_CURTAIN"));
    EXPECT_EQ(m->GetFloat(TerrainCurtain::CurtainId), 1.0f);
    EXPECT_EQ(m->GetFloat(Presentation::RenderSetup::CullId), 0.0f);
    EXPECT_EQ(m->GetTexture(TerrainCurtain::CurtainProfileId), curtain->ProfileTexture());
    // The z component carries the number of samples per edge, the same 512 as the texture's width
    // below.
    EXPECT_EQ(m->GetVector(TerrainCurtain::CurtainDecodeId).z, 512.0f);
    EXPECT_EQ(m->GetColor(TerrainCurtain::CutColorId).g, 0.95f);
    EXPECT_NE(m->GetTexture(TerrainView::LayerMapIds()[0]), nullptr); // configured as terrain

    const Platform::Texture2D* t = curtain->ProfileTexture();
    EXPECT_EQ(t->Name(), "Duskvane.CurtainProfile");
    EXPECT_EQ(t->Width(), 512);
    // Eight rows are a top row and a bed row for each of the four faces.
    EXPECT_EQ(t->Height(), 8);
    EXPECT_EQ(t->Format(), Platform::TextureFormat::R16);
    // A smaller mip would average neighbouring rows and so mix the heights of different faces; the
    // texels are heights, not colours, so they are also read as linear.
    EXPECT_EQ(t->MipCount(), 1);
    EXPECT_TRUE(t->IsLinear());
    EXPECT_EQ(t->Wrap(), Platform::TextureWrap::Clamp);

    const Platform::Mesh* mesh = curtain->Mesh();
    // The counts fit four faces of 64 quads: 4 * 65 * 2 = 520 vertices and 4 * 64 * 2 = 512
    // triangles. The highest index, 519, fits 16 bits.
    EXPECT_EQ(mesh->VertexCount(), 520);
    EXPECT_EQ(mesh->IndexCount(0), 3 * 512);
    EXPECT_EQ(mesh->IndexFormat(), Platform::IndexFormat::Bits16);
    // The bounds cover the whole footprint between bottom 0 and the top, padded.
    const float top = K * static_cast<float>(view->Field()->MaxHeight() + 0.05f);
    // The padding is twice the top on each side, so a top of 0.03 gives a highest y of 0.09 and a
    // lowest x of -0.06.
    EXPECT_NEAR(mesh->Bounds().Max().y, top + 2.0f * top, 1e-5f);
    EXPECT_NEAR(mesh->Bounds().Min().x, -2.0f * top, 1e-5f);
    EXPECT_NEAR(m->GetVector(TerrainCurtain::CurtainYId).y, top, 1e-6f);
}

TEST_F(TerrainCurtainTest, WithoutR16TheProfileIsHalfFloat)
{
    Platform::Graphics::Headless().SetTextureFormatSupported(Platform::TextureFormat::R16, false);
    Build();
    EXPECT_EQ(curtain->ProfileTexture()->Format(), Platform::TextureFormat::R16Half);
    EXPECT_TRUE(curtain->Profile()->HalfFloat());
}

TEST_F(TerrainCurtainTest, AWindowFillsOnceFadesInAndPinsTheTilesAlongItsShownEdges)
{
    Build();
    curtain->SetWindow(3.0, 3.0, 9.0, 9.0, 2.0, nullptr);
    EXPECT_EQ(curtain->ProfileTexture()->ApplyCount(), 1);
    const auto texels = curtain->Profile()->Texels();
    const auto uploaded = curtain->ProfileTexture()->PixelData();
    // The sizes must match before memcmp, which would otherwise read past the shorter buffer.
    ASSERT_EQ(uploaded.size(), texels.size_bytes());
    EXPECT_EQ(std::memcmp(uploaded.data(), texels.data(), uploaded.size()), 0);
    // The rectangle is passed on in metres: 9, not 9 * 0.025 = 0.225.
    EXPECT_EQ(curtain->Material()->GetVector(TerrainCurtain::CurtainRectId).z, 9.0f);
    EXPECT_FALSE(curtain->Visible()); // no rise yet
    EXPECT_EQ(Pinned(), 0);

    // Rise: hidden up to 0.9 (and for NaN), half faded at 0.95, full from 1.
    const std::pair<double, float> rises[] = {
        {0.9, 0.0f}, {NaN, 0.0f}, {0.95, 0.5f}, {1.0, 1.0f}, {3.0, 1.0f}};
    for (const auto& [rise, fade] : rises)
    {
        curtain->SetRise(rise);
        EXPECT_NEAR(curtain->Fade(), fade, 1e-6f) << rise;
        EXPECT_EQ(curtain->Visible(), fade > 0.0f) << rise;
        EXPECT_EQ(curtain->Material()->GetFloat(TerrainCurtain::CurtainFadeId), curtain->Fade());
    }
    // The loop ends on a rise of 3.0, so the curtain is fully shown and its pins are in place.
    EXPECT_TRUE(curtain->PinsSet());
    EXPECT_GT(Pinned(), 0);

    // The same rectangle again neither refills nor re-pins; a new one does both.
    view->ClearLod0Pins();
    // The pins were just cleared behind the curtain's back, so a count still at 0 proves that the
    // repeated window did not pin again.
    curtain->SetWindow(3.0, 3.0, 9.0, 9.0, 2.0, nullptr);
    EXPECT_EQ(curtain->ProfileTexture()->ApplyCount(), 1);
    EXPECT_EQ(Pinned(), 0);
    curtain->SetWindow(3.0, 3.0, 10.0, 9.0, 2.0, nullptr);
    EXPECT_EQ(curtain->ProfileTexture()->ApplyCount(), 2);
    EXPECT_GT(Pinned(), 0);

    // Lowering hides the curtain and releases the pins.
    curtain->SetRise(0.0);
    EXPECT_FALSE(curtain->Visible());
    EXPECT_FALSE(curtain->PinsSet());
    EXPECT_EQ(Pinned(), 0);
}

TEST_F(TerrainCurtainTest, AWindowOffTheMapHidesButKeepsTheLastProfile)
{
    Build();
    // The rise may come before the window; the curtain then appears as soon as a valid window
    // arrives.
    curtain->SetRise(1.0);
    curtain->SetWindow(3.0, 3.0, 9.0, 9.0, 2.0, nullptr);
    ASSERT_TRUE(curtain->Visible());
    const auto rect = curtain->Material()->GetVector(TerrainCurtain::CurtainRectId);
    curtain->SetWindow(-50.0, -50.0, -40.0, -40.0, 2.0, nullptr);
    EXPECT_FALSE(curtain->Visible());
    EXPECT_FALSE(curtain->PinsSet());
    // Neither the texture nor the rectangle changes, so the two still describe the same window.
    EXPECT_EQ(curtain->ProfileTexture()->ApplyCount(), 1);
    const auto kept = curtain->Material()->GetVector(TerrainCurtain::CurtainRectId);
    EXPECT_EQ(kept.x, rect.x);
    EXPECT_EQ(kept.z, rect.z);
}

TEST_F(TerrainCurtainTest, TheEdgeWidthsFollowTheZoomAndMapBorderFacesAreHidden)
{
    Build();
    for (const double zeta : {0.0, -1.0, NaN, std::numeric_limits<double>::infinity()})
    {
        // The far z edge differs on each pass (9, 8, 16 and infinity), so no pass repeats the
        // previous rectangle. The self-comparison is false only for NaN, which gets 7 instead.
        // Each of these zooms falls back to 1.44, giving 0.0005 / 0.036, about 0.0139.
        curtain->SetWindow(0.0, 3.0, 9.0, 9.0 + (zeta == zeta ? zeta : 7.0), zeta, nullptr);
        EXPECT_NEAR(curtain->Material()->GetFloat(TerrainCurtain::CurtainLiftId), 0.0005 / (1.44 * K), 1e-6)
            << zeta;
    }
    curtain->SetWindow(0.0, 3.0, 9.0, 9.0, 2.0, nullptr);
    // Widths shrink in metres as the zoom grows: 0.0015 / (2.0 * 0.025) = 0.03.
    EXPECT_NEAR(curtain->Material()->GetFloat(TerrainCurtain::CurtainEdgeId), 0.0015 / (2.0 * K), 1e-6);
    // The window touches the map's west border: that face is not drawn and its tiles not pinned.
    const auto faces = curtain->Material()->GetVector(TerrainCurtain::CurtainFacesId);
    EXPECT_EQ(faces.x, 1.0f);
    // The z component is the west face.
    EXPECT_EQ(faces.z, 0.0f);
    EXPECT_EQ(faces.w, 1.0f);
    // A board root raised above the terrain lifts the curtain's bottom.
    Platform::SceneNode* board = scene.CreateNode("Board");
    // 0.25 is higher than the terrain's own scaled top, so this also exercises the minimum curtain
    // height checked below.
    board->SetPosition({0.0f, 0.25f, 0.0f});
    curtain->SetWindow(0.0, 3.0, 9.0, 9.0, 2.0, board);
    EXPECT_NEAR(curtain->Material()->GetVector(TerrainCurtain::CurtainYId).x, 0.25f, 1e-6f);
    // The top is at least a millimetre above the bottom.
    EXPECT_NEAR(curtain->Material()->GetVector(TerrainCurtain::CurtainYId).y, 0.251f, 1e-6f);
}

TEST_F(TerrainCurtainTest, WithoutTheTerrainShaderOnlyTheZoomIsForwarded)
{
    Platform::Graphics::Headless().SetShaderSupported("Duskvane/TerrainLit", false);
    Build();
    EXPECT_FALSE(curtain->Available());
    EXPECT_FALSE(curtain->Visible());
    curtain->SetWindow(3.0, 3.0, 9.0, 9.0, 2.0, nullptr);
    // These calls must return without throwing and without pinning tiles, even though Init left
    // the curtain unavailable.
    curtain->SetRise(1.0);
    curtain->SetKeyLight({0.0f, 1.0f, 0.0f});
    EXPECT_FALSE(curtain->Visible());
    EXPECT_EQ(Pinned(), 0);
}

TEST_F(TerrainCurtainTest, ArgumentsAreCheckedAndARebuiltViewIsLeftAlone)
{
    TerrainCurtain* c = terrain->AddComponent<TerrainCurtain>();
    // The cast picks the overload that takes a view; another one takes a field and a scale.
    EXPECT_THROW(c->Init(static_cast<TerrainView*>(nullptr)), ArgumentNullError);
    TerrainView* empty = terrain->AddComponent<TerrainView>();
    try
    {
        c->Init(empty);
        FAIL();
    }
    catch (const InvalidOperationError& e)
    {
        EXPECT_STREQ(e.what(), "[Duskvane.Terrain] build the TerrainView before its curtain");
    }
    EXPECT_THROW(c->Init(TerrainCurtain::FieldPtr{}, K), ArgumentNullError);
    EXPECT_THROW(c->Init(PackedField("tutorial-capture"), 0.0f), ArgumentOutOfRangeError);

    Build();
    // The curtain was initialised with the earlier field. It can still draw from that, but it must
    // not pin tiles of a view that now holds another one.
    view->Build(PackedField("harbour-delta"), K, nullptr, nullptr); // a new field
    curtain->SetRise(1.0);
    curtain->SetWindow(3.0, 3.0, 9.0, 9.0, 2.0, nullptr);
    EXPECT_TRUE(curtain->Visible());
    EXPECT_EQ(Pinned(), 0);
    curtain->Clear();
    // The second call checks that clearing an already cleared curtain does nothing harmful.
    curtain->Clear();
    EXPECT_FALSE(curtain->Available());
    EXPECT_EQ(terrain->FindChild("TerrainCurtain"), nullptr);
}

} // namespace
} // namespace Duskvane::Tests
