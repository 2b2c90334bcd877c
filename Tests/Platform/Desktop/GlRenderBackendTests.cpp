#include "DesktopTestSupport.h"

#include "Platform/Render/LineStrip.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Services/Log.h"
#include "Support/AllocationScope.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using Platform::Material;
using Platform::Matrix4x4;
using Platform::Quaternion;
using Platform::Vector3;

using Rgba = std::array<uint8_t, 4>;

// Near enough for a software rasteriser's rounding.
::testing::AssertionResult Near(const Rgba& actual, int r, int g, int b, int slack = 3)
{
    if (std::abs(actual[0] - r) <= slack && std::abs(actual[1] - g) <= slack &&
        std::abs(actual[2] - b) <= slack)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ") is not ("
           << r << ", " << g << ", " << b << ")";
}

class GlDrawTest : public DesktopTest
{
protected:
    std::unique_ptr<Material> Unlit(Color color)
    {
        auto material = std::make_unique<Material>(Platform::ShaderLibrary::Find("Builtin/Unlit"));
        material->SetColor(BaseColor, color);
        return material;
    }

    static Matrix4x4 At(float x, float y, float z, float scale = 1.0f)
    {
        return Matrix4x4::TRS({x, y, z}, Quaternion::Identity(), {scale, scale, scale});
    }

    // Red and green unlit materials and a block that colours its draw blue, drawn in the gamma
    // space (bytes shown as written).
    void UsePaints()
    {
        Platform::Graphics::SetActiveColorSpace(Platform::ColorSpace::Gamma);
        redPaint = Unlit(Color(1.0f, 0.0f, 0.0f, 1.0f));
        greenPaint = Unlit(Color(0.0f, 1.0f, 0.0f, 1.0f));
        bluePaint.SetColor(BaseColor, Color(0.0f, 0.0f, 1.0f, 1.0f));
    }

    const int32_t BaseColor = Platform::ShaderProperty::ToId("_BaseColor");
    std::unique_ptr<Material> redPaint;
    std::unique_ptr<Material> greenPaint;
    Platform::PropertyBlock bluePaint;
    // The picture's centre, and points left and right of it at x = -0.9 and +0.9 on the plane.
    static constexpr int32_t CentreX = Width / 2;
    static constexpr int32_t CentreY = Height / 2;
    static constexpr int32_t LeftX = 33;
    static constexpr int32_t RightX = 127;
};

TEST_F(GlDrawTest, AQuadShowsItsColourOrItsPropertyBlocksOverTheClearColour)
{
    auto red = Unlit(Color(1.0f, 0.0f, 0.0f, 1.0f));
    Platform::PropertyBlock blue;
    blue.SetColor(BaseColor, Color(0.0f, 0.0f, 1.0f, 1.0f));

    Draw(*red, Quad());
    Platform::Graphics::EndFrame();
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(2, 2), 0, 0, 0));
    EXPECT_EQ(backend->IssuedDrawCalls(), 1);
    EXPECT_EQ(backend->LastStatistics(), Platform::Graphics::LastFrame().Statistics());

    Draw(*red, Quad(), Matrix4x4::Identity(), &blue);
    Platform::Graphics::EndFrame();
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 0, 0, 255));
}

TEST_F(GlDrawTest, AnInstancedDrawPlacesEveryInstance)
{
    auto green = Unlit(Color(0.0f, 1.0f, 0.0f, 1.0f));
    green->SetInstancingEnabled(true);
    const std::array<Matrix4x4, 2> instances{At(-0.9f, 0.0f, 0.0f, 0.5f), At(0.9f, 0.0f, 0.0f, 0.5f)};
    Platform::DrawSettings settings;
    settings.Material = green.get();
    Platform::Graphics::SubmitInstanced(settings, Quad(), 0, instances, 2);
    Platform::Graphics::EndFrame();

    EXPECT_TRUE(Near(Pixel(LeftX, CentreY), 0, 255, 0));
    EXPECT_TRUE(Near(Pixel(RightX, CentreY), 0, 255, 0));
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 0, 0, 0));
    EXPECT_EQ(backend->IssuedDrawCalls(), 1);
}

TEST_F(GlDrawTest, TheNearerSurfaceWinsWhicheverIsDrawnFirst)
{
    auto far = Unlit(Color(1.0f, 0.0f, 0.0f, 1.0f));
    auto nearer = Unlit(Color(0.0f, 1.0f, 0.0f, 1.0f));
    for (const bool nearFirst : {true, false})
    {
        if (nearFirst)
        {
            Draw(*nearer, Quad(), At(0.0f, 0.0f, -0.5f, 0.5f));
        }
        Draw(*far, Quad(), At(0.0f, 0.0f, 0.0f, 2.0f));
        if (!nearFirst)
        {
            Draw(*nearer, Quad(), At(0.0f, 0.0f, -0.5f, 0.5f));
        }
        Platform::Graphics::EndFrame();
        EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 0, 255, 0)) << "near first: " << nearFirst;
        EXPECT_TRUE(Near(Pixel(CentreX - 32, CentreY), 255, 0, 0)) << "near first: " << nearFirst;
    }
}

// Half black over white: half the light, which the gamma space stores as 128 and the linear
// space encodes as 188.
TEST_F(GlDrawTest, TheTransparentKeywordBlendsOverWhatIsBehindInEitherColourSpace)
{
    for (const auto& [space, half] :
         {std::pair{Platform::ColorSpace::Gamma, 128}, std::pair{Platform::ColorSpace::Linear, 188}})
    {
        Platform::Graphics::SetActiveColorSpace(space);
        auto white = Unlit(Color(1.0f, 1.0f, 1.0f, 1.0f));
        auto veil = Unlit(Color(0.0f, 0.0f, 0.0f, 0.5f));
        veil->EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
        veil->SetFloat(Platform::ShaderProperty::ToId("_SrcBlend"), 5.0f);
        veil->SetFloat(Platform::ShaderProperty::ToId("_DstBlend"), 10.0f);
        veil->SetFloat(Platform::ShaderProperty::ToId("_ZWrite"), 0.0f);
        veil->SetRenderQueue(3000);
        // Submitted first, drawn second: the frame orders by queue.
        Draw(*veil, Quad(), At(0.0f, 0.0f, -0.5f, 0.5f));
        Draw(*white, Quad(), At(0.0f, 0.0f, 0.0f, 2.0f));
        Platform::Graphics::EndFrame();

        EXPECT_TRUE(Near(Pixel(CentreX, CentreY), half, half, half, 4)) << Platform::ToString(space);
        EXPECT_TRUE(Near(Pixel(CentreX - 32, CentreY), 255, 255, 255)) << Platform::ToString(space);
    }
}

// A dynamic mesh refilled from the first four entries of preallocated arrays, in either index
// width: the second fill replaces the first on screen.
TEST_F(GlDrawTest, ADynamicMeshShowsItsLatestSubRangeUploadInEitherIndexWidth)
{
    for (const Platform::IndexFormat format : {Platform::IndexFormat::Bits16, Platform::IndexFormat::Bits32})
    {
        Platform::Mesh mesh("Dynamic");
        mesh.MarkDynamic();
        mesh.SetIndexFormat(format);
        auto yellow = Unlit(Color(1.0f, 1.0f, 0.0f, 1.0f));
        std::array<Vector3, 8> positions{};
        const std::array<int32_t, 6> triangles{0, 3, 2, 0, 2, 1};
        const auto fill = [&](float x)
        {
            positions[0] = {x - 0.25f, -0.25f, 0.0f};
            positions[1] = {x + 0.25f, -0.25f, 0.0f};
            positions[2] = {x + 0.25f, 0.25f, 0.0f};
            positions[3] = {x - 0.25f, 0.25f, 0.0f};
            mesh.SetVertices(positions, 0, 4);
            mesh.SetIndices(triangles, 0, 6, 0);
        };
        fill(-0.9f);
        Draw(*yellow, mesh);
        Platform::Graphics::EndFrame();
        EXPECT_TRUE(Near(Pixel(LeftX, CentreY), 255, 255, 0)) << Platform::ToString(format);
        EXPECT_TRUE(Near(Pixel(RightX, CentreY), 0, 0, 0)) << Platform::ToString(format);

        fill(0.9f);
        Draw(*yellow, mesh);
        Platform::Graphics::EndFrame();
        EXPECT_TRUE(Near(Pixel(LeftX, CentreY), 0, 0, 0)) << Platform::ToString(format);
        EXPECT_TRUE(Near(Pixel(RightX, CentreY), 255, 255, 0)) << Platform::ToString(format);
    }
}

// Four corners of a 0.5 m square centred at x on the picture's plane, for a mesh's triangles
// (v, v + 3, v + 2) and (v, v + 2, v + 1).
void PutSquare(std::span<Vector3> positions, std::size_t at, float x)
{
    positions[at] = {x - 0.25f, -0.25f, 0.0f};
    positions[at + 1] = {x + 0.25f, -0.25f, 0.0f};
    positions[at + 2] = {x + 0.25f, 0.25f, 0.0f};
    positions[at + 3] = {x - 0.25f, 0.25f, 0.0f};
}

std::vector<int32_t> SquareIndices(std::initializer_list<int32_t> firstVertices)
{
    std::vector<int32_t> out;
    for (const int32_t v : firstVertices)
    {
        out.insert(out.end(), {v, v + 3, v + 2, v, v + 2, v + 1});
    }
    return out;
}

// A mesh whose colours alone change sends those colours only, and of them only the vertices
// that changed; nothing at all when it is drawn again unchanged.
TEST_F(GlDrawTest, AChangedMeshSendsOnlyTheChannelRangesThatChanged)
{
    Platform::Mesh mesh("Squares");
    std::array<Vector3, 8> positions{};
    PutSquare(positions, 0, -0.9f);
    PutSquare(positions, 4, 0.9f);
    std::array<Vector3, 8> normals{};
    normals.fill(Vector3(0.0f, 0.0f, -1.0f));
    std::array<Platform::Color32, 8> colors{};
    colors.fill(Platform::Color32(255, 0, 0, 255));
    mesh.SetVertices(positions);
    mesh.SetNormals(normals);
    mesh.SetColors(colors);
    mesh.SetTriangles(SquareIndices({0, 4}), 0);
    auto white = Unlit(Color(1.0f, 1.0f, 1.0f, 1.0f));

    Draw(*white, mesh);
    Platform::Graphics::EndFrame();
    const Platform::GlMeshUploads& sent = backend->LastMeshUploads();
    EXPECT_EQ(sent.VertexBytes(), 8 * (12 + 12 + 4));
    EXPECT_EQ(sent.IndexBytes, 12 * 2);
    EXPECT_EQ(sent.BufferAllocations, 2);
    EXPECT_TRUE(Near(Pixel(RightX, CentreY), 255, 0, 0));

    Draw(*white, mesh);
    Platform::Graphics::EndFrame();
    EXPECT_EQ(sent.VertexBytes() + sent.IndexBytes, 0) << "unchanged";

    // The right square turns green: its four colours, 16 bytes, and nothing else.
    for (std::size_t v = 4; v < 8; ++v)
    {
        colors[v] = Platform::Color32(0, 255, 0, 255);
    }
    mesh.SetColors(colors);
    Draw(*white, mesh);
    Platform::Graphics::EndFrame();
    EXPECT_EQ(sent.Of(Platform::VertexChannel::Color), 16);
    EXPECT_EQ(sent.VertexBytes(), 16);
    EXPECT_EQ(sent.IndexBytes, 0);
    EXPECT_EQ(sent.BufferAllocations, 0);
    EXPECT_TRUE(Near(Pixel(LeftX, CentreY), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(RightX, CentreY), 0, 255, 0));

    // A new material colour is a uniform: no mesh data moves.
    white->SetColor(BaseColor, Color(0.0f, 0.0f, 1.0f, 1.0f));
    Draw(*white, mesh);
    Platform::Graphics::EndFrame();
    EXPECT_EQ(sent.VertexBytes() + sent.IndexBytes, 0);
    EXPECT_TRUE(Near(Pixel(LeftX, CentreY), 0, 0, 0));
}

// A dynamic mesh refilled from preallocated arrays in either index width: indices that change
// alone go alone, a fill beyond the kept buffers grows them and sends everything, and a
// smaller fill that repeats what the buffers hold sends nothing, yet draws only what it holds.
TEST_F(GlDrawTest, ADynamicMeshGrowsItsBuffersAndSendsOnlyNewRangesInEitherIndexWidth)
{
    for (const Platform::IndexFormat format : {Platform::IndexFormat::Bits16, Platform::IndexFormat::Bits32})
    {
        const int32_t indexSize = format == Platform::IndexFormat::Bits16 ? 2 : 4;
        const std::string label = Platform::ToString(format);
        Platform::Mesh mesh("Dynamic");
        mesh.MarkDynamic();
        mesh.SetIndexFormat(format);
        auto yellow = Unlit(Color(1.0f, 1.0f, 0.0f, 1.0f));
        std::array<Vector3, 16> positions{};
        PutSquare(positions, 0, -0.9f);
        PutSquare(positions, 4, 0.0f);
        PutSquare(positions, 8, 0.9f);
        PutSquare(positions, 12, -0.9f);
        const auto frame = [&](int32_t vertices, const std::vector<int32_t>& indices)
        {
            // Refilled each frame: the indices of the new fill follow the vertices.
            mesh.SetVertices(positions, 0, vertices, Platform::MeshUploadFlags::SkipIndexCheck);
            mesh.SetIndices(indices, 0, static_cast<int32_t>(indices.size()), 0);
            Draw(*yellow, mesh);
            Platform::Graphics::EndFrame();
        };
        const Platform::GlMeshUploads& sent = backend->LastMeshUploads();

        frame(8, SquareIndices({0}));
        EXPECT_TRUE(Near(Pixel(LeftX, CentreY), 255, 255, 0)) << label;
        EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 0, 0, 0)) << label;

        // The same vertices, the centre square's indices instead: six indices and no vertex.
        frame(8, SquareIndices({4}));
        EXPECT_EQ(sent.VertexBytes(), 0) << label;
        EXPECT_EQ(sent.IndexBytes, 6 * indexSize) << label;
        EXPECT_TRUE(Near(Pixel(LeftX, CentreY), 0, 0, 0)) << label;
        EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 255, 255, 0)) << label;

        // Sixteen vertices and 24 indices: beyond the room kept, so laid out again.
        frame(16, SquareIndices({0, 4, 8, 12}));
        EXPECT_EQ(sent.BufferAllocations, 2) << label;
        EXPECT_EQ(sent.VertexBytes(), 16 * 12) << label;
        EXPECT_EQ(sent.IndexBytes, 24 * indexSize) << label;
        for (const int32_t x : {LeftX, CentreX, RightX})
        {
            EXPECT_TRUE(Near(Pixel(x, CentreY), 255, 255, 0)) << label << " x " << x;
        }

        // Two squares again, as the buffers already hold them: nothing to send.
        frame(8, SquareIndices({0, 4}));
        EXPECT_EQ(sent.VertexBytes() + sent.IndexBytes + sent.BufferAllocations, 0) << label;
        EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 255, 255, 0)) << label;
        EXPECT_TRUE(Near(Pixel(RightX, CentreY), 0, 0, 0)) << label;
    }
}

// A mesh refilled every frame from preallocated arrays, its vertices moving and its colours
// changing, is recorded, uploaded and drawn without a heap allocation once warm; a mesh whose
// CPU copy was released before its first draw still draws.
TEST_F(GlDrawTest, ARefilledMeshAllocatesNothingPerFrameAndAReleasedOneStillDraws)
{
    Platform::Graphics::SetActiveColorSpace(Platform::ColorSpace::Gamma); // bytes shown as written
    Platform::Mesh mesh("Refilled");
    mesh.MarkDynamic();
    std::array<Vector3, 8> positions{};
    std::array<Platform::Color32, 8> colors{};
    std::array<Platform::Vector2, 8> uvs{};
    const std::vector<int32_t> indices = SquareIndices({0, 4});
    auto white = Unlit(Color(1.0f, 1.0f, 1.0f, 1.0f));
    const auto frame = [&](int32_t n)
    {
        PutSquare(positions, 0, -0.9f + 0.01f * static_cast<float>(n % 3));
        PutSquare(positions, 4, 0.9f);
        colors.fill(Platform::Color32(static_cast<uint8_t>(100 + n), 0, 0, 255));
        mesh.SetVertices(positions, 0, 8, Platform::MeshUploadFlags::SkipIndexCheck);
        mesh.SetColors(colors, 0, 8);
        mesh.SetUVs(0, std::span<const Platform::Vector2>(uvs), 0, 8);
        mesh.SetIndices(indices, 0, static_cast<int32_t>(indices.size()), 0, false);
        Draw(*white, mesh);
        Platform::Graphics::EndFrame();
    };
    for (int32_t n = 0; n < 4; ++n)
    {
        frame(n);
    }
    {
        Testing::AllocationScope scope;
        for (int32_t n = 4; n < 8; ++n)
        {
            frame(n);
        }
        EXPECT_EQ(scope.Close(), 0);
    }
    EXPECT_GT(backend->LastMeshUploads().Of(Platform::VertexChannel::Color), 0);
    EXPECT_TRUE(Near(Pixel(RightX, CentreY), 107, 0, 0));

    Platform::Mesh released("Released");
    released.SetVertices(positions);
    released.SetTriangles(indices, 0);
    released.ReleaseCpuCopy();
    auto green = Unlit(Color(0.0f, 1.0f, 0.0f, 1.0f));
    Draw(*green, released);
    Platform::Graphics::EndFrame();
    EXPECT_TRUE(Near(Pixel(RightX, CentreY), 0, 255, 0));
}

TEST_F(GlDrawTest, TexturesOfEveryFormatAreSampled)
{
    struct Case
    {
        Platform::TextureFormat format;
        std::vector<uint8_t> texel;
        Rgba expected;
    };
    // The texel values as stored (gamma space). Half-float 0.5 is 0x3800, little-endian.
    Platform::Graphics::SetActiveColorSpace(Platform::ColorSpace::Gamma);
    const std::vector<Case> cases{{Platform::TextureFormat::RGBA32, {0, 255, 255, 255}, {0, 255, 255, 255}},
                                  {Platform::TextureFormat::R16, {0xFF, 0xFF}, {255, 0, 0, 255}},
                                  {Platform::TextureFormat::R16Half, {0x00, 0x38}, {128, 0, 0, 255}}};
    for (const Case& c : cases)
    {
        Platform::Texture2D texture(1, 1, c.format, false, true, "Texel");
        texture.SetPixelData(std::span<const uint8_t>(c.texel));
        texture.Apply(false);
        auto material = Unlit(Color(1.0f, 1.0f, 1.0f, 1.0f));
        material->SetTexture(Platform::ShaderProperty::ToId("_BaseMap"), &texture);
        Draw(*material, Quad());
        Platform::Graphics::EndFrame();
        EXPECT_TRUE(Near(Pixel(CentreX, CentreY), c.expected[0], c.expected[1], c.expected[2]))
            << Platform::ToString(c.format);
    }
}

// Mid grey as the program builds it for each colour space: vertex bytes of 55 (0.214) for
// linear light, 128 for the gamma space; a material colour and an sRGB texture are authored in
// sRGB (0.5, 128) either way. All show as about 128, in the linear space through the window's
// own encoding or through the off-screen target; linear vertex bytes drawn in the gamma space
// stay as dark as they are written.
TEST_F(GlDrawTest, MidGreyShowsHalfBrightInEitherColourSpace)
{
    const int32_t baseMap = Platform::ShaderProperty::ToId("_BaseMap");
    Platform::Texture2D srgb(1, 1, Platform::TextureFormat::RGBA32, false, false, "Grey");
    const std::array<Platform::Color32, 1> texel{Platform::Color32(128, 128, 128, 255)};
    srgb.SetPixelData(std::span<const Platform::Color32>(texel));
    srgb.Apply(false);
    std::array<Vector3, 4> positions{};
    PutSquare(positions, 0, -0.9f);
    const std::vector<int32_t> indices = SquareIndices({0});

    struct Case
    {
        Platform::ColorSpace space;
        bool offScreen;
        uint8_t vertexByte;
        int shown;
    };
    const std::array<Case, 4> cases{Case{Platform::ColorSpace::Gamma, false, 128, 128},
                                    Case{Platform::ColorSpace::Linear, false, 55, 128},
                                    Case{Platform::ColorSpace::Linear, true, 55, 128},
                                    Case{Platform::ColorSpace::Gamma, false, 55, 55}};
    for (const Case& c : cases)
    {
        const std::string label = Platform::ToString(c.space) + (c.offScreen ? " off-screen" : "");
        Platform::Graphics::SetActiveColorSpace(c.space);
        backend->UseOffScreenTarget(c.offScreen);
        Platform::Mesh square("Grey");
        square.SetVertices(positions);
        std::array<Platform::Color32, 4> colors{};
        colors.fill(Platform::Color32(c.vertexByte, c.vertexByte, c.vertexByte, 255));
        square.SetColors(colors);
        square.SetTriangles(indices, 0);
        auto white = Unlit(Color(1.0f, 1.0f, 1.0f, 1.0f));
        auto grey = Unlit(Color(0.5f, 0.5f, 0.5f, 1.0f));
        auto textured = Unlit(Color(1.0f, 1.0f, 1.0f, 1.0f));
        textured->SetTexture(baseMap, &srgb);
        Draw(*white, square);
        Draw(*grey, Quad(), At(0.0f, 0.0f, 0.0f, 0.5f));
        Draw(*textured, Quad(), At(0.9f, 0.0f, 0.0f, 0.5f));
        Platform::Graphics::EndFrame();
        EXPECT_TRUE(Near(Pixel(LeftX, CentreY), c.shown, c.shown, c.shown)) << label << ": vertex colour";
        EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 128, 128, 128)) << label << ": material colour";
        EXPECT_TRUE(Near(Pixel(RightX, CentreY), 128, 128, 128)) << label << ": sRGB texture";
        if (c.offScreen)
        {
            EXPECT_EQ(backend->LinearTarget(), Platform::GlRenderBackend::SrgbTarget::OffScreen);
        }
    }
}

// What a slot reads when its texture is gone or could not be had: the texture's own pixels
// once applied, even with its CPU copy released before the first draw; the slot's declared
// default once the texture is destroyed; a file that does not decode is one log line, and
// the material draws on with its default.
TEST_F(GlDrawTest, ATextureThatIsGoneOrBrokenDegradesToTheSlotsDefault)
{
    const int32_t baseMap = Platform::ShaderProperty::ToId("_BaseMap");
    auto released =
        std::make_unique<Platform::Texture2D>(1, 1, Platform::TextureFormat::RGBA32, false, true, "Released");
    const std::array<Platform::Color32, 1> green{Platform::Color32(0, 255, 0, 255)};
    released->SetPixelData(std::span<const Platform::Color32>(green));
    released->Apply(false, true);
    auto unlit = Unlit(Color(1.0f, 1.0f, 1.0f, 1.0f));
    unlit->SetTexture(baseMap, released.get());
    Draw(*unlit, Quad());
    Platform::Graphics::EndFrame();
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 0, 255, 0)) << "released before its first draw";

    // The cameo map's default is black, the base map's white.
    Material cameo(Platform::ShaderLibrary::Find("Duskvane/UiCameo"));
    // The plate rectangle (x, z, width, depth in the mesh's local metres) covers the quad.
    cameo.SetVector(Platform::ShaderProperty::ToId("_PlateRect"), {-0.5f, -0.5f, 1.0f, 1.0f});
    cameo.SetVector(Platform::ShaderProperty::ToId("_CameoRect"), {0.0f, 0.0f, 1.0f, 1.0f});
    cameo.SetTexture(Platform::ShaderProperty::ToId("_CameoMap"), released.get());
    Draw(cameo, Quad(), At(-0.9f, 0.0f, 0.0f, 0.5f));
    Draw(*unlit, Quad(), At(0.9f, 0.0f, 0.0f, 0.5f));
    Platform::Graphics::EndFrame();
    EXPECT_GT(Pixel(LeftX, CentreY)[1], 60) << "the cameo shows its map";
    released.reset();
    Draw(cameo, Quad(), At(-0.9f, 0.0f, 0.0f, 0.5f));
    Draw(*unlit, Quad(), At(0.9f, 0.0f, 0.0f, 0.5f));
    Platform::Graphics::EndFrame();
    EXPECT_TRUE(Near(Pixel(LeftX, CentreY), 0, 0, 0));
    EXPECT_TRUE(Near(Pixel(RightX, CentreY), 255, 255, 255));

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("dv-texture-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder / "Textures");
    std::ofstream(folder / "Textures" / "Broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not an image";
    const Platform::Resources resources(folder);
    Platform::Log::Capture capture;
    Platform::Texture2D* broken = Platform::RenderResources::LoadTexture(resources, "Textures/Broken");
    EXPECT_EQ(broken, nullptr);
    auto tinted = Unlit(Color(1.0f, 0.0f, 1.0f, 1.0f));
    tinted->SetTexture(baseMap, broken);
    for (int frame = 0; frame < 2; ++frame)
    {
        Draw(*tinted, Quad());
        Platform::Graphics::EndFrame();
    }
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 255, 0, 255));
    const std::vector<std::string> warnings = capture.Texts(Platform::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("[Render] texture 'Textures/Broken' is unreadable"), std::string::npos)
        << warnings[0];
    EXPECT_TRUE(capture.Texts(Platform::LogLevel::Error).empty());
    std::filesystem::remove_all(folder);
}

TEST_F(GlDrawTest, ALineStripIsDrawnAlongItsPoints)
{
    auto white = Unlit(Color(1.0f, 1.0f, 1.0f, 1.0f));
    auto* line = scene->CreateNode("Line")->AddComponent<Platform::LineStrip>();
    line->SetSharedMaterial(white.get());
    line->SetWorldSpace(true);
    const std::array<Vector3, 2> points{Vector3(-1.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)};
    line->SetPoints(points);
    Platform::Graphics::EndFrame();

    int lit = 0;
    for (int32_t y = CentreY - 2; y <= CentreY + 2; ++y)
    {
        lit += Pixel(CentreX, y)[0] > 200 ? 1 : 0;
    }
    EXPECT_GE(lit, 1);
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY - 20), 0, 0, 0));
}

// Draws of one material share the program, state and values the first of them sent, yet each
// lands where its own matrix puts it; a property block colours only its own draw, and a second
// material of the same shader changes the values, not the program. A steady frame resends
// nothing the program already holds and allocates nothing.
TEST_F(GlDrawTest, DrawsOfOneMaterialShareTheirSettingsButKeepTheirOwnPlacesAndBlocks)
{
    UsePaints();
    const auto frame = [&]
    {
        Draw(*redPaint, Quad(), At(-0.9f, 0.0f, 0.0f, 0.5f));
        Draw(*redPaint, Quad(), At(0.0f, 0.6f, 0.0f, 0.5f), &bluePaint);
        Draw(*redPaint, Quad(), At(0.0f, 0.0f, 0.0f, 0.5f));
        Draw(*greenPaint, Quad(), At(0.9f, 0.0f, 0.0f, 0.5f));
        Platform::Graphics::EndFrame();
    };
    frame();
    EXPECT_TRUE(Near(Pixel(LeftX, CentreY), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY - 36), 0, 0, 255)) << "the block's draw";
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 255, 0, 0)) << "the draw after the block's";
    EXPECT_TRUE(Near(Pixel(RightX, CentreY), 0, 255, 0));
    const Platform::GlFrameCounters& sent = backend->LastCounters();
    EXPECT_EQ(sent.DrawCalls, 4);
    EXPECT_EQ(sent.ProgramChanges, 1);
    EXPECT_EQ(backend->IssuedDrawCalls(), 4);

    frame();
    {
        Testing::AllocationScope scope;
        frame();
        EXPECT_EQ(scope.Close(), 0);
    }
    // Only the colours that differ from the one held go: blue, red again, green, red again (the
    // first draw of the next frame).
    EXPECT_LE(backend->LastCounters().UniformCalls, 4);
    EXPECT_EQ(backend->LastCounters().ProgramChanges, 1);
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(RightX, CentreY), 0, 255, 0));
}

// Opaque draws of one queue are grouped by shader (one program switch each), each still where
// it belongs; blended draws keep the frame's order, which their picture shows: black then red
// over white is not red then black.
TEST_F(GlDrawTest, OpaqueDrawsAreGroupedByShaderAndBlendedOnesKeepTheirOrder)
{
    Platform::Graphics::SetActiveColorSpace(Platform::ColorSpace::Gamma); // bytes shown as written
    auto red = Unlit(Color(1.0f, 0.0f, 0.0f, 1.0f));
    auto green = std::make_unique<Material>(Platform::ShaderLibrary::Find("Builtin/StandardUnlit"));
    green->SetColor(Platform::ShaderProperty::ToId("_Color"), Color(0.0f, 1.0f, 0.0f, 1.0f));
    for (const float x : {-0.9f, -0.3f, 0.3f, 0.9f})
    {
        Draw(x < -0.5f || (x > 0.0f && x < 0.5f) ? *red : *green, Quad(), At(x, 0.4f, 0.0f, 0.25f));
    }
    const auto veil = [&](Color color)
    {
        auto material = Unlit(color);
        material->EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
        material->SetFloat(Platform::ShaderProperty::ToId("_SrcBlend"), 5.0f);
        material->SetFloat(Platform::ShaderProperty::ToId("_DstBlend"), 10.0f);
        material->SetFloat(Platform::ShaderProperty::ToId("_ZWrite"), 0.0f);
        material->SetRenderQueue(3000);
        return material;
    };
    auto white = Unlit(Color(1.0f, 1.0f, 1.0f, 1.0f));
    auto black = veil(Color(0.0f, 0.0f, 0.0f, 0.5f));
    auto redVeil = veil(Color(1.0f, 0.0f, 0.0f, 0.5f));
    Draw(*white, Quad(), At(0.0f, -0.5f, 0.0f, 0.5f));
    Draw(*black, Quad(), At(0.0f, -0.5f, -0.2f, 0.5f));
    Draw(*redVeil, Quad(), At(0.0f, -0.5f, -0.4f, 0.5f));
    Platform::Graphics::EndFrame();

    const int32_t top = CentreY - 24;
    EXPECT_TRUE(Near(Pixel(LeftX, top), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(CentreX - 15, top), 0, 255, 0));
    EXPECT_TRUE(Near(Pixel(CentreX + 15, top), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(RightX, top), 0, 255, 0));
    // Two shaders among the opaque draws, the veils' program (Unlit's transparent variant).
    EXPECT_EQ(backend->LastCounters().ProgramChanges, 3);
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY + 30), 191, 64, 64, 4)) << "black, then red over it";
}

// Repeats of one piece (same mesh and material, no property block) become one instanced call,
// each still drawn where its own matrix puts it, even with another material submitted between
// them; a repeat with a block of its own is drawn apart, in its colour.
TEST_F(GlDrawTest, RepeatedPiecesAreDrawnInOneCallEachInItsPlace)
{
    UsePaints();
    const auto frame = [&]
    {
        Draw(*redPaint, Quad(), At(-0.9f, 0.0f, 0.0f, 0.5f));
        Draw(*greenPaint, Quad(), At(0.0f, 0.6f, 0.0f, 0.5f));
        Draw(*redPaint, Quad(), At(0.0f, 0.0f, 0.0f, 0.5f));
        Draw(*redPaint, Quad(), At(0.9f, 0.0f, 0.0f, 0.5f));
        Draw(*redPaint, Quad(), At(0.0f, -0.6f, 0.0f, 0.5f), &bluePaint);
        Platform::Graphics::EndFrame();
    };
    frame();

    EXPECT_TRUE(Near(Pixel(LeftX, CentreY), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(RightX, CentreY), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY - 36), 0, 255, 0));
    EXPECT_TRUE(Near(Pixel(CentreX, CentreY + 36), 0, 0, 255));
    EXPECT_EQ(backend->IssuedDrawCalls(), 5);
    EXPECT_EQ(backend->LastCounters().DrawCalls, 3) << "the three plain reds, the blue one, the green";

    // Steady frames allocate nothing, the merged calls' matrices included.
    frame();
    frame();
    Testing::AllocationScope scope;
    for (int n = 0; n < 3; ++n)
    {
        frame();
    }
    EXPECT_EQ(scope.Close(), 0);
    EXPECT_TRUE(Near(Pixel(RightX, CentreY), 255, 0, 0));
}

} // namespace
} // namespace Duskvane::Tests
