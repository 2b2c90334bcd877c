// The effect shaders as drawn: the sprite batches' vertex layout (corner, emissive, coverage,
// atlas rectangle, pivot, colour) picks the atlas frame and shades by blend, and the instanced
// solid meshes and fireballs read their own entry of the per-instance arrays.
#include "DesktopTestSupport.h"

#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/Texture2D.h"
#include "Presentation/Effects/FxBatch.h"
#include "Presentation/Effects/FxKit.h"
#include "Presentation/View/ViewUniforms.h"

#include <array>
#include <memory>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using Platform::Color32;
using Platform::Matrix4x4;
using Platform::Vector3;
using Platform::Vector4;
using Presentation::FxBatch;
using Presentation::FxKit;

// Rectangles are given as minimum u and v, then maximum u and v. Each covers one texel of the
// two-texel atlas, so a sprite's middle samples at u = 0.25 or 0.75, the centre of that texel.
const Vector4 LeftHalf(0.0f, 0.0f, 0.5f, 1.0f);
const Vector4 RightHalf(0.5f, 0.0f, 1.0f, 1.0f);

class GlFxShaderTest : public DesktopTest
{
protected:
    // Two texels side by side, sampled exactly.
    static std::unique_ptr<Platform::Texture2D> Atlas(Color32 left, Color32 right)
    {
        auto atlas = std::make_unique<Platform::Texture2D>(2, 1, Platform::TextureFormat::RGBA32, false, true,
                                                           "FxAtlas");
        const std::array<Color32, 2> texels{left, right};
        atlas->SetPixelData(std::span<const Color32>(texels));
        // Point filtering with clamping keeps the neighbouring texel from bleeding in, so a sprite
        // shows one texel's colour alone.
        atlas->SetFilter(Platform::TextureFilter::Point);
        atlas->SetWrap(Platform::TextureWrap::Clamp);
        atlas->Apply(false);
        return atlas;
    }

    // A material as the effect renderer sets it up.
    static std::unique_ptr<Platform::Material> Effect(std::string_view shader, Platform::Texture2D* atlas,
                                                      float vertexPivot)
    {
        auto material = std::make_unique<Platform::Material>(Platform::ShaderLibrary::Find(shader));
        // The caller has to keep the atlas alive for as long as it draws with the material.
        material->SetTexture(FxKit::BaseMapId, atlas);
        // The sprite tests pass 1, as the batch's vertices carry a pivot; the instanced tests pass
        // 0, as SolidQuad has no such channel.
        material->SetFloat(Platform::ShaderProperty::ToId("_VertexPivot"), vertexPivot);
        material->SetFloat(Platform::ShaderProperty::ToId("_LightAmount"), 0.0f);
        material->SetFloat(Presentation::ViewUniforms::ProjectId, 1.0f);
        material->SetFloat(Presentation::ViewUniforms::PivotRiseId, 1.0f);
        material->SetFloat(Presentation::ViewUniforms::LayerId, 6.0f);
        return material;
    }

    // One sprite over the middle of the picture, drawn as the only thing of a frame; the
    // middle pixel.
    std::array<uint8_t, 4> Sprite(Platform::Material& material, Vector4 rect, float emissive, float coverage,
                                  Color32 color)
    {
        // The batch is reused from call to call, and starting it again leaves only the new sprite
        // in it.
        batch.Begin();
        batch.Billboard({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.5f, 0.5f, rect, emissive, coverage, color);
        EXPECT_TRUE(batch.Upload(Platform::Bounds({}, {2, 2, 2})));
        Draw(material, *batch.Mesh());
        // The frame must end before the pixel is read, since submitting alone draws nothing.
        Platform::Graphics::EndFrame();
        return Pixel(Width / 2, Height / 2);
    }

    // The primitive quad as a solid effect mesh: all skin zone at full shade, white.
    static std::unique_ptr<Platform::Mesh> SolidQuad()
    {
        // The primitive quad is shared, so its data is copied into a new mesh instead of adding
        // channels to the shared one.
        const Platform::Mesh& quad = Quad();
        auto mesh = std::make_unique<Platform::Mesh>("SolidQuad");
        mesh->SetVertices(quad.Vertices());
        mesh->SetNormals(quad.Normals());
        const auto n = static_cast<std::size_t>(quad.VertexCount());
        mesh->SetColors(std::vector<Color32>(n, Color32(255, 255, 255, 255)));
        mesh->SetUVs(0, std::vector<Vector4>(n, Vector4(0.0f, 1.0f, 0.0f, 1.0f)));
        std::vector<int32_t> indices;
        quad.GetIndices(indices, 0);
        mesh->SetTriangles(indices, 0);
        return mesh;
    }

    // Entry i of the parameters belongs to matrix i, so both spans need the same length. The frame
    // is ended here, while the local property block still exists, and each call therefore shows
    // its own instances only.
    static void DrawInstances(Platform::Material& material, Platform::Mesh& mesh,
                              std::span<const Matrix4x4> at, int32_t id, std::span<const Vector4> parameters)
    {
        Platform::PropertyBlock block;
        block.SetVectorArray(id, parameters);
        Platform::DrawSettings settings;
        settings.Material = &material;
        settings.PropertyBlock = &block;
        Platform::Graphics::SubmitInstanced(settings, mesh, 0, at, static_cast<int32_t>(at.size()));
        Platform::Graphics::EndFrame();
    }

    FxBatch batch{"Duskvane.Fx.TestBatch", 4};
};

TEST_F(GlFxShaderTest, TheClipSpriteShowsItsAtlasFrameAndFallingCoverageCutsItsThinParts)
{
    // The right texel's alpha, 153 of 255, is 0.6. At full coverage that frame is drawn and at 0.3
    // it is cut, while the left frame with alpha 1 survives the same 0.3.
    const auto atlas = Atlas(Color32(255, 0, 0, 255), Color32(0, 255, 0, 153));
    const auto clip = Effect("Duskvane/FxClip", atlas.get(), 1.0f);
    const Color32 layered(255, 255, 255, 254);
    const struct
    {
        const char* Name;
        Vector4 Rect;
        float Coverage;
        std::array<bool, 3> Lit; // red, green, blue channel above half
    } cases[] = {{"opaque frame", LeftHalf, 1.0f, {true, false, false}},
                 {"thin frame, full coverage", RightHalf, 1.0f, {false, true, false}},
                 {"thin frame, low coverage", RightHalf, 0.3f, {false, false, false}},
                 {"opaque frame, low coverage", LeftHalf, 0.3f, {true, false, false}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const auto p = Sprite(*clip, c.Rect, 1.0f, c.Coverage, layered);
        for (int channel = 0; channel < 3; ++channel)
        {
            // Comparing the two truth values catches a channel that is lit when it should not be
            // as well as a missing one. A sprite that is cut leaves the black clear colour, with
            // no channel lit.
            EXPECT_EQ(p[channel] > 128, c.Lit[channel]) << channel << ": " << int(p[channel]);
        }
    }
}

TEST_F(GlFxShaderTest, AdditiveSpritesAddByTheirIntensityAndMultiplySpritesDarkenByTheirCoverage)
{
    const auto white = Atlas(Color32(255, 255, 255, 255), Color32(255, 255, 255, 255));
    const auto additive = Effect("Duskvane/FxAdditive", white.get(), 1.0f);
    // Over the black clear colour the pixel holds just what the sprite adds. The colour's alpha is
    // the intensity, and it is the only input that differs in the second draw.
    auto p = Sprite(*additive, LeftHalf, 0.0f, 1.0f, Color32(255, 0, 0, 255));
    EXPECT_GT(p[0], 200);
    EXPECT_LT(p[1], 20);
    p = Sprite(*additive, LeftHalf, 0.0f, 1.0f, Color32(255, 0, 0, 0));
    EXPECT_LT(p[0], 10) << "no intensity adds nothing";

    // Multiplying needs something bright behind it: over black the result would be black with or
    // without the sprite.
    camera->SetClearColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    // White times 40/255 gives 40 as stored, or about 110 once encoded to sRGB; both are below the
    // limit of 140.
    const auto dark = Atlas(Color32(40, 40, 40, 255), Color32(40, 40, 40, 255));
    const auto multiply = Effect("Duskvane/FxMultiply", dark.get(), 1.0f);
    p = Sprite(*multiply, LeftHalf, 0.0f, 1.0f, Color32(255, 255, 255, 255));
    EXPECT_LT(p[0], 140);
    p = Sprite(*multiply, LeftHalf, 0.0f, 1.0f, Color32(255, 255, 255, 0));
    EXPECT_GT(p[0], 245) << "no coverage leaves the picture as it is";
}

TEST_F(GlFxShaderTest, InstancedMeshesReadTheirOwnColourAndFireballsFadeWithAge)
{
    // The instances use the white left half, so their own colours show unchanged; sampling the
    // right half would turn them black.
    const auto atlas = Atlas(Color32(255, 255, 255, 255), Color32(0, 0, 0, 255));
    const auto solid = Effect("Duskvane/FxClip", atlas.get(), 0.0f);
    // SolidQuad's vertices carry no atlas rectangle, so the frame is set on the material.
    solid->SetVector(Platform::ShaderProperty::ToId("_FrameRect"), LeftHalf);
    const auto mesh = SolidQuad();
    // The unit quads shrink to 0.4 and sit at x = -0.5 and 0.5, covering -0.7 to -0.3 and 0.3 to
    // 0.7. At 2 m the picture has about 52 pixels to the metre, which puts their centres 26 pixels
    // from the middle.
    const std::array<Matrix4x4, 2> pair{
        Matrix4x4::Translate({-0.5f, 0, 0}) * Matrix4x4::Scale({0.4f, 0.4f, 1}),
        Matrix4x4::Translate({0.5f, 0, 0}) * Matrix4x4::Scale({0.4f, 0.4f, 1})};
    // Different colours show that the index is used: if both instances read the first entry, the
    // right one would be red and fail.
    const std::array<Vector4, 2> colors{Vector4(1, 0, 0, 1), Vector4(0, 1, 0, 1)};
    DrawInstances(*solid, *mesh, pair, FxKit::FxColorId, colors);
    const auto left = Pixel(Width / 2 - 26, Height / 2);
    const auto right = Pixel(Width / 2 + 26, Height / 2);
    EXPECT_GT(left[0], 128);
    EXPECT_LT(left[1], 40);
    EXPECT_GT(right[1], 128);
    EXPECT_LT(right[0], 40);

    const auto fireball = Effect("Duskvane/FxFireball", atlas.get(), 0.0f);
    const std::array<Matrix4x4, 1> one{Matrix4x4::Identity()};
    // The first component is the age. The later draw changes it from 0.05 to 1.19 and keeps 0.3,
    // so the difference in brightness comes from age alone.
    const std::array<Vector4, 1> young{Vector4(0.05f, 0.3f, 0, 0)};
    DrawInstances(*fireball, *mesh, one, FxKit::FxInstanceId, young);
    auto p = Pixel(Width / 2, Height / 2);
    EXPECT_GT(p[0], 150) << "a young fireball glows";
    const std::array<Vector4, 1> old{Vector4(1.19f, 0.3f, 0, 0)};
    DrawInstances(*fireball, *mesh, one, FxKit::FxInstanceId, old);
    p = Pixel(Width / 2, Height / 2);
    // The bytes are promoted to int before they are added, so the sum cannot wrap round to a small
    // value.
    EXPECT_LT(p[0] + p[1] + p[2], 30) << "a spent fireball has faded";
}

} // namespace
} // namespace Duskvane::Tests
