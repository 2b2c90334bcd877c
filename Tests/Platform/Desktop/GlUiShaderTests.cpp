// The table UI's lit shader as drawn: each vertex's surface code picks the shell, accent or
// brass colour, darkens by its occlusion and lets the emission glow by its weight.
#include "DesktopTestSupport.h"

#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/Texture2D.h"
#include "UI/UiMaterials.h"
#include "UI/UiSurface.h"

#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using Platform::Color32;
using UI::UiMaterials;
using UI::UiSurface;

class GlUiShaderTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        UiMaterials::Reset();
    }
    void TearDown() override
    {
        UiMaterials::Reset();
        DesktopTest::TearDown();
    }

    // The shared quad with every vertex carrying one colour.
    static std::unique_ptr<Platform::Mesh> CodedQuad(Color32 code)
    {
        const Platform::Mesh& quad = Quad();
        auto mesh = std::make_unique<Platform::Mesh>("CodedQuad");
        mesh->SetVertices(quad.Vertices());
        mesh->SetNormals(quad.Normals());
        const std::vector<Color32> colors(static_cast<std::size_t>(quad.VertexCount()), code);
        mesh->SetColors(colors);
        std::vector<int32_t> indices;
        quad.GetIndices(indices, 0);
        mesh->SetTriangles(indices, 0);
        return mesh;
    }
};

TEST_F(GlUiShaderTest, TheSurfaceCodePicksTheZoneColourDarkensByOcclusionAndWeighsTheGlow)
{
    Platform::Material* lit = UiMaterials::Lit();
    ASSERT_TRUE(UiMaterials::HasLitShader());
    lit->SetColor(UiMaterials::MetalColorId, Color(0.0f, 0.0f, 1.0f, 1.0f));
    Platform::PropertyBlock block;
    block.SetColor(UiMaterials::BaseColorId, Color(1.0f, 0.0f, 0.0f, 1.0f));
    block.SetColor(UiMaterials::AccentColorId, Color(0.0f, 1.0f, 0.0f, 1.0f));
    block.SetColor(UiMaterials::EmissionId, Color(0.0f, 0.0f, 0.6f, 1.0f));

    // Which channel dominates, and whether the emission's blue shows on a red shell.
    enum Channel
    {
        Red,
        Green,
        Blue,
        Dark
    };
    const struct
    {
        const char* Name;
        Color32 Code;
        Channel Dominant;
    } cases[] = {{"ceramic", UiSurface::Ceramic(1.0f), Red},
                 {"accent", UiSurface::Accent(1.0f), Green},
                 {"brass", UiSurface::Brass(1.0f), Blue},
                 {"occluded ceramic", UiSurface::Ceramic(0.0f), Dark},
                 {"glowing shell", UiSurface::Shell(1.0f), Red}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const auto mesh = CodedQuad(c.Code);
        Draw(*lit, *mesh, Platform::Matrix4x4::Identity(), &block);
        Platform::Graphics::EndFrame();
        const auto p = Pixel(Width / 2, Height / 2);
        switch (c.Dominant)
        {
        case Red:
            EXPECT_GT(p[0], 60);
            EXPECT_LT(p[1], p[0] / 3);
            break;
        case Green:
            EXPECT_GT(p[1], 60);
            EXPECT_LT(p[0], p[1] / 3);
            EXPECT_LT(p[2], p[1] / 3);
            break;
        case Blue:
            EXPECT_GT(p[2], 60);
            EXPECT_LT(p[0], p[2] / 3);
            EXPECT_LT(p[1], p[2] / 3);
            break;
        case Dark:
            EXPECT_LT(p[0] + p[1] + p[2], 12);
            break;
        }
        // Only the shell carries the weight of the glow from within.
        if (c.Code.a == 255)
        {
            EXPECT_GT(p[2], 100) << "the emission glows through the shell";
        }
        else if (c.Dominant != Blue)
        {
            EXPECT_LT(p[2], 40) << "no glow without weight";
        }
    }
}

// The radar's chart pass: the content quad (vertex alpha 1) shows the chart texture, the bars
// (vertex alpha 0) an opaque bed in their own vertex colour, whatever the texture holds.
TEST_F(GlUiShaderTest, TheRadarChartShowsItsTextureOnTheContentAndTheVertexColourOnTheBed)
{
    Platform::Material chart(Platform::ShaderLibrary::Find("Duskvane/UiRadar"));
    chart.SetFloat(Platform::ShaderProperty::ToId("_ChartMode"), 1.0f);
    chart.SetFloat(Platform::ShaderProperty::ToId("_SrcBlend"), 1.0f);
    chart.SetFloat(Platform::ShaderProperty::ToId("_DstBlend"), 0.0f);
    chart.SetFloat(Platform::ShaderProperty::ToId("_ZWrite"), 1.0f);
    Platform::Texture2D red(1, 1, Platform::TextureFormat::RGBA32, false, true, "Chart");
    const std::array<Color32, 1> texel{Color32(255, 0, 0, 255)};
    red.SetPixelData(std::span<const Color32>(texel));
    red.Apply(false);
    chart.SetTexture(UiMaterials::MainTexId, &red);

    const struct
    {
        const char* Name;
        Color32 Vertex;
        std::array<int, 3> Expected;
    } cases[] = {{"content", Color32(255, 255, 255, 255), {255, 0, 0}},
                 {"bed", Color32(0, 255, 0, 0), {0, 255, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const auto mesh = CodedQuad(c.Vertex);
        Draw(chart, *mesh);
        Platform::Graphics::EndFrame();
        const auto p = Pixel(Width / 2, Height / 2);
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR(p[channel], c.Expected[channel], 8) << channel;
        }
    }
}

} // namespace
} // namespace Duskvane::Tests
