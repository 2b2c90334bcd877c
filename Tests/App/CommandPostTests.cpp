// The command post under the DIVE vantage: its platform mesh, the pier that follows the footing,
// the procedural stone textures, its placement and visibility, and the shader fallbacks.

#include "AppTestSupport.h"

#include "App/CommandPost.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Terrain/TerrainPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using App::CommandPost;
using Platform::LogLevel;
using Platform::Vector3;

// Turns a property name into the id that the material getters take.
int32_t Id(const char* name)
{
    return Platform::ShaderProperty::ToId(name);
}

// The grey (red channel) or a channel of one texel, rows from the bottom.
uint8_t Channel(const Platform::Texture2D& texture, int32_t x, int32_t y, int32_t channel = 0)
{
    // Texels are four bytes each, stored row by row: in a 128 wide texture, x = 5, y = 17, channel
    // 2 is byte (17 x 128 + 5) x 4 + 2 = 8726. Nothing checks the range, and the texture must
    // still be readable, which is why the tests build theirs with true.
    return texture.PixelData()[static_cast<std::size_t>((y * texture.Width() + x) * 4 + channel)];
}

// Each test gets its own scene with one World node, and the posts it creates hang under that node.
class CommandPostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
        // Clears what an earlier test may have left in the shared library, such as removed
        // shaders.
        Platform::ShaderLibrary::Reset();
        world = scene.CreateNode("World");
    }
    void TearDown() override
    {
        // The nodes go before the library, while the shaders their materials use are still
        // registered.
        scene.Unload();
        Platform::ShaderLibrary::Reset();
    }

    // Read from the mesh bounds in the post's own units, so the node's scale does not show. The
    // post must have a pier: one created without any shader has none.
    float PierBottom(const CommandPost& post) const { return post.Pier()->Bounds().Min().y; }

    Platform::Scene scene;
    Platform::SceneNode* world = nullptr;
};

TEST_F(CommandPostTest, CreateBuildsAHiddenPostUnderTheWorldRoot)
{
    // Without a parent there is no post at all, unlike the missing shader case, which still
    // returns one.
    EXPECT_EQ(nullptr, CommandPost::Create(nullptr));
    Platform::Log::Capture capture;
    CommandPost* post = CommandPost::Create(world);
    ASSERT_NE(nullptr, post);
    EXPECT_TRUE(capture.Texts(LogLevel::Warning).empty());
    Platform::SceneNode& node = post->Node();
    EXPECT_EQ("CommandPost", node.Name());
    EXPECT_EQ(world, node.Parent());
    EXPECT_FALSE(node.ActiveSelf());
    EXPECT_FALSE(post->Visible());

    auto* renderer = node.GetComponent<Platform::MeshRenderer>();
    ASSERT_NE(nullptr, renderer);
    // The submesh constants double as material slots, so the material order must match the submesh
    // order.
    ASSERT_EQ(3, renderer->MaterialCount());
    EXPECT_EQ("Duskvane.CommandPostStone", renderer->GetSharedMaterial(CommandPost::SubmeshFlags)->Name());
    EXPECT_EQ("Duskvane.CommandPostBrass", renderer->GetSharedMaterial(CommandPost::SubmeshBrass)->Name());
    EXPECT_EQ("Duskvane.CommandPostAshlar", renderer->GetSharedMaterial(CommandPost::SubmeshAshlar)->Name());
    EXPECT_FALSE(renderer->CastShadows());
    EXPECT_FALSE(renderer->ReceiveShadows());
    EXPECT_FALSE(renderer->LightProbes());
    EXPECT_FALSE(renderer->DynamicOcclusion());
    EXPECT_EQ("CommandPost", post->Mesh()->Name());
    EXPECT_FALSE(post->Mesh()->IsReadable()) << "released from main memory after upload";

    // The program's lit shader with its surface values.
    Platform::Material* stone = post->StoneMaterial();
    EXPECT_EQ(std::string(CommandPost::PieceShaderName), stone->Shader()->Name());
    EXPECT_EQ(CommandPost::StoneColor(), stone->GetColor(Id("_BaseColor")));
    EXPECT_EQ(post->StoneTexture(), stone->GetTexture(Id("_BaseMap")));
    EXPECT_EQ(post->BrassMask(), post->BrassMaterial()->GetTexture(Id("_MaskMap")));
    EXPECT_FLOAT_EQ(1.1f, post->BrassMaterial()->GetFloat(Id("_Specular")));
    EXPECT_FLOAT_EQ(0.05f, post->AshlarMaterial()->GetFloat(Id("_Reflection")));

    ASSERT_EQ(1, node.ChildCount());
    Platform::SceneNode* pier = node.GetChild(0);
    EXPECT_EQ("Pier", pier->Name());
    auto* pierRenderer = pier->GetComponent<Platform::MeshRenderer>();
    ASSERT_NE(nullptr, pierRenderer);
    // The pier shares the platform's ashlar material, the same object and not a copy, so a change
    // to it shows on both.
    EXPECT_EQ(post->AshlarMaterial(), pierRenderer->SharedMaterial());
    EXPECT_EQ(post->Pier(), pier->GetComponent<Platform::MeshFilter>()->SharedMesh());
    // The pier's vertices are rewritten whenever the footing changes, while the platform mesh
    // stays as built.
    EXPECT_TRUE(post->Pier()->IsDynamic());
    EXPECT_EQ(CommandPost::PierVertexCount, post->Pier()->VertexCount());
    // The bottom lies 0.1 below the footing depth, so -1.1 is the pier of a footing of 1, the
    // value Place also falls back on.
    EXPECT_NEAR(-1.1f, PierBottom(*post), 1e-6f);
}

TEST_F(CommandPostTest, WithoutTheProgramShaderThePostFallsBackAndWithNoShaderItStaysEmpty)
{
    // Removing the shader by name forces the first fallback; the library reset in SetUp and
    // TearDown undoes it for other tests.
    Platform::ShaderLibrary::Remove(CommandPost::PieceShaderName);
    {
        // The inner scope ends this capture before the second one starts, so the two sets of
        // warnings stay apart.
        Platform::Log::Capture capture;
        CommandPost* post = CommandPost::Create(world);
        EXPECT_EQ(
            std::vector<std::string>{"[DiveRig] shader 'Duskvane/PieceLit' missing: the command post uses "
                                     "Builtin/StandardLit"},
            capture.Texts(LogLevel::Warning));
        // The built-in shader is given plain metallic and smoothness numbers, and the brass mask
        // is left off.
        EXPECT_FLOAT_EQ(0.85f, post->BrassMaterial()->GetFloat(Id("_Metallic")));
        EXPECT_FLOAT_EQ(0.15f, post->StoneMaterial()->GetFloat(Id("_Smoothness")));
        EXPECT_EQ(nullptr, post->BrassMaterial()->GetTexture(Id("_MaskMap")));
    }
    Platform::ShaderLibrary::Remove(CommandPost::FallbackShaderName);
    Platform::Log::Capture capture;
    CommandPost* post = CommandPost::Create(world);
    ASSERT_NE(nullptr, post);
    // Only the last warning is compared, as the missing first choice may have been reported before
    // it.
    EXPECT_EQ("[DiveRig] no shader for the command post: it stays hidden",
              capture.Texts(LogLevel::Warning).back());
    // The node exists but has no renderer, pier or child, so callers can go on using the post
    // without a null check.
    EXPECT_EQ(nullptr, post->Node().GetComponent<Platform::MeshRenderer>());
    EXPECT_EQ(nullptr, post->Pier());
    EXPECT_EQ(0, post->Node().ChildCount());
    post->SetFooting(3.0f); // nothing to resize
    post->Place({1, 2, 3}, 0.1f, 2.0f);
    // Placement works on the node alone and so still takes effect without a mesh.
    EXPECT_EQ(Vector3(1, 2, 3), post->Node().LocalPosition());
}

TEST_F(CommandPostTest, ThePlatformIsThreeSubmeshesOfBoxesWithTexturesRunningAcrossThem)
{
    // Passing true keeps the mesh readable, which the vertex and index checks below need.
    const auto mesh = CommandPost::BuildPlatformMesh(true);
    ASSERT_EQ(3, mesh->SubMeshCount());
    // Nine stone boxes, fifteen posts and three rails, six faces of four corners each.
    EXPECT_EQ(27 * 24, mesh->VertexCount());
    // A box has 6 faces x 2 triangles x 3 = 36 indices. The submeshes hold 1 + 7 + 19 = 27 boxes,
    // matching the vertex count; fifteen posts and three rails make 18, so the brass submesh has
    // one box more.
    EXPECT_EQ(1 * 36, mesh->IndexCount(CommandPost::SubmeshFlags));
    EXPECT_EQ(7 * 36, mesh->IndexCount(CommandPost::SubmeshAshlar));
    EXPECT_EQ(19 * 36, mesh->IndexCount(CommandPost::SubmeshBrass));
    const Platform::Bounds bounds = mesh->Bounds();
    // The slab's top runs from -1.5 to 1.5 in x and from -1.5 to 0.5 in z, so the widest part
    // stands out by 0.03 on each side.
    EXPECT_NEAR(-1.53f, bounds.Min().x, 1e-6f);
    EXPECT_NEAR(1.53f, bounds.Max().x, 1e-6f);
    EXPECT_NEAR(-0.07f, bounds.Min().y, 1e-6f);
    EXPECT_NEAR(CommandPost::RailHeightL, bounds.Max().y, 1e-6f);
    EXPECT_NEAR(-1.53f, bounds.Min().z, 1e-6f);
    EXPECT_NEAR(0.53f, bounds.Max().z, 1e-6f);

    // The slab's top face comes first: normal up, right = up x forward = +x... by the face rule
    // (n x u with n = +y, u = +z), the corners in order and the texture in metres per tile.
    const auto v = mesh->Vertices();
    const auto n = mesh->Normals();
    const auto t = mesh->Tangents();
    EXPECT_EQ(Vector3(0, 1, 0), n[0]);
    EXPECT_EQ(Platform::Vector4(1, 0, 0, -1), t[0]);
    // The corners go from the near left along +z, then along +x.
    EXPECT_EQ(Vector3(-1.5f, 0.0f, -1.5f), v[0]);
    EXPECT_EQ(Vector3(-1.5f, 0.0f, 0.5f), v[1]);
    EXPECT_EQ(Vector3(1.5f, 0.0f, 0.5f), v[2]);
    std::vector<Platform::Vector2> uv;
    mesh->GetUVs(0, uv);
    // The flags use a tile of one unit, so the coordinate equals the position; it runs below 0 and
    // relies on a repeating texture.
    EXPECT_EQ(Platform::Vector2(-1.5f, -1.5f), uv[0]);
    std::vector<int32_t> flags;
    mesh->GetIndices(flags, CommandPost::SubmeshFlags);
    // Each face is split along the diagonal from corner 0 to corner 2; only the first face is
    // looked at.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 2, 3}),
              std::vector<int32_t>(flags.begin(), flags.begin() + 6));
    // The same point on two faces of one orientation gets the same coordinate.
    EXPECT_EQ(CommandPost::BoxMesh::Uv({0.3f, 0.0f, 0.2f}, {1, 0, 0}, {0, 0, 1}, 0.72f),
              Platform::Vector2(0.3f / 0.72f, 0.2f / 0.72f));
}

TEST_F(CommandPostTest, ThePierReachesTheFootingButNeverAboveTheSlab)
{
    // The bottom is -0.1 minus the footing, with negative footings counted as 0: 2.5 gives -2.6,
    // while 0 and -5 both give -0.1.
    EXPECT_EQ(-0.1f, CommandPost::PierBottomL(0.0f));
    EXPECT_EQ(-0.1f, CommandPost::PierBottomL(-5.0f));
    EXPECT_NEAR(-2.6f, CommandPost::PierBottomL(2.5f), 1e-6f);
    const Platform::Rect rect = CommandPost::PierRect();
    // The rectangle's y is the post's z. It sits 0.02 inside the edges of the slab's top.
    EXPECT_FLOAT_EQ(-1.48f, rect.XMin());
    EXPECT_FLOAT_EQ(0.48f, rect.YMax());

    CommandPost* post = CommandPost::Create(world);
    const struct
    {
        float Footing;
        float Bottom;
    } cases[] = {{2.5f, -2.6f}, {0.0f, -0.1f}, {-5.0f, -0.1f}, {0.4f, -0.5f}};
    // One post goes through all the cases, so the pier has to shrink as well as grow.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Footing);
        post->SetFooting(c.Footing);
        EXPECT_NEAR(c.Bottom, PierBottom(*post), 1e-6f);
        // The top stays put whatever the footing. At -0.04 it is higher than the platform's lowest
        // point, -0.07, so the two overlap in height.
        EXPECT_NEAR(-0.04f, post->Pier()->Bounds().Max().y, 1e-6f);
        EXPECT_NEAR(-1.48f, post->Pier()->Bounds().Min().z, 1e-6f);
        EXPECT_NEAR(0.48f, post->Pier()->Bounds().Max().z, 1e-6f);
    }
    // The last case had a footing of 0.4, and 0.4 + 0.1 = 0.5: the depth is the bottom's distance
    // below zero, given as a positive number.
    EXPECT_NEAR(0.5f, post->PierDepthL(), 1e-6f);
    post->SetFooting(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(-0.5f, PierBottom(*post), 1e-6f) << "NaN leaves the pier alone";
}

TEST_F(CommandPostTest, SettingTheSameFootingTwiceUploadsThePierOnce)
{
    CommandPost* post = CommandPost::Create(world);
    post->SetFooting(2.0f);
    // The mesh's version moves when its vertices are written, so an unchanged number means the
    // second call did no work.
    const uint64_t uploaded = post->Pier()->Version();
    post->SetFooting(2.0f);
    EXPECT_EQ(uploaded, post->Pier()->Version());
    post->SetFooting(2.5f);
    EXPECT_NE(uploaded, post->Pier()->Version());
    // The change is also marked on the position channel, where it waits to be uploaded.
    EXPECT_FALSE(post->Pier()->PendingChanges().Of(Platform::VertexChannel::Position).Empty());
}

TEST_F(CommandPostTest, PlaceFallsBackOnAScaleAndAFootingThatAreNotPositive)
{
    CommandPost* post = CommandPost::Create(world);
    // Gives Place a rotation to undo; it is expected to return the node to identity.
    post->Node().SetLocalRotation(Platform::Quaternion::Euler(0.0f, 30.0f, 0.0f));
    const struct
    {
        // The depth wanted is the footing plus 0.1. Place treats 0 and NaN as no footing and uses
        // 1, giving 1.1, whereas SetFooting accepts 0 and ignores NaN. A scale of 0 or less
        // becomes 0.025.
        float Scale, Footing, WantScale, WantDepth;
    } cases[] = {{0.15f, 2.0f, 0.15f, 2.1f},
                 {0.0f, 0.0f, 0.025f, 1.1f},
                 {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.025f, 1.1f}};
    for (const auto& c : cases)
    {
        // The second case starts from the first one's depth of 2.1, so the fallback must really
        // resize the pier.
        post->Place({1.0f, 0.5f, -2.0f}, c.Scale, c.Footing);
        EXPECT_EQ(Vector3(1.0f, 0.5f, -2.0f), post->Node().LocalPosition());
        EXPECT_EQ(Platform::Quaternion::Identity(), post->Node().LocalRotation());
        EXPECT_EQ(Vector3(c.WantScale, c.WantScale, c.WantScale), post->Node().LocalScale());
        EXPECT_NEAR(c.WantDepth, post->PierDepthL(), 1e-6f);
    }
}

TEST_F(CommandPostTest, SetVisibleActivatesANodeSomeoneElseDeactivated)
{
    CommandPost* post = CommandPost::Create(world);
    post->SetVisible(true);
    EXPECT_TRUE(post->Node().ActiveSelf());
    // The node is switched off without the post knowing. If SetVisible returned early because its
    // own record already said visible, the node would stay off.
    post->Node().SetActive(false);
    post->SetVisible(true);
    EXPECT_TRUE(post->Node().ActiveSelf());
    EXPECT_TRUE(post->Visible());
    post->SetVisible(false);
    EXPECT_FALSE(post->Node().ActiveSelf());
    EXPECT_FALSE(post->Visible());
}

TEST(CommandPostTextures, FlagstonesAreSixteenStonesBetweenExactJoints)
{
    const auto texture = CommandPost::BuildFlagstoneTexture(true);
    EXPECT_EQ("CommandPostFlagstones", texture->Name());
    EXPECT_EQ(128, texture->Width());
    // The platform's texture coordinates run outside 0 to 1, so the image has to repeat.
    EXPECT_EQ(Platform::TextureWrap::Repeat, texture->Wrap());
    EXPECT_EQ(Platform::TextureFilter::Trilinear, texture->Filter());
    EXPECT_EQ(4, texture->Anisotropy());
    EXPECT_GT(texture->MipCount(), 1);
    const uint8_t joint = 158; // round(0.62 x 255)
    for (int32_t i = 0; i < 128; ++i)
    {
        // Joints fill the first two texels of a 32 texel cell, and 128 / 32 = 4 cells each way
        // give the sixteen stones. Swapping i and j checks rows and columns in one pass.
        for (int32_t j : {0, 1, 32, 33, 96, 97})
        {
            ASSERT_EQ(joint, Channel(*texture, i, j)) << i << "," << j;
            ASSERT_EQ(joint, Channel(*texture, j, i)) << j << "," << i;
        }
    }
    // Inside a stone: between 0.9 x 0.95 and 1 of white, grey, opaque.
    for (auto [x, y] : {std::pair{2, 2}, std::pair{31, 31}, std::pair{66, 100}, std::pair{127, 127}})
    {
        // The samples sit at the edges of stones: 2 is the first texel after a joint, 31 the last
        // before the next one, and 127 the last of the image.
        const uint8_t grey = Channel(*texture, x, y);
        // 0.9 x 0.95 x 255 = 218.03, so 218 is the darkest grey a stone may have.
        EXPECT_GE(grey, 218);
        EXPECT_EQ(grey, Channel(*texture, x, y, 1));
        EXPECT_EQ(255, Channel(*texture, x, y, 3));
    }
    // Seeded: a second build gives the same texels.
    const auto again = CommandPost::BuildFlagstoneTexture(true);
    // The comparison runs over the first image's length, so it needs the second to be at least as
    // long; both builds have the same size.
    EXPECT_TRUE(
        std::equal(texture->PixelData().begin(), texture->PixelData().end(), again->PixelData().begin()));
    EXPECT_FALSE(CommandPost::BuildFlagstoneTexture()->IsReadable());
}

TEST(CommandPostTextures, AshlarCoursesAreHalfABlockApartAndTileWithoutASeam)
{
    const auto texture = CommandPost::BuildAshlarTexture(true);
    EXPECT_EQ("CommandPostAshlar", texture->Name());
    constexpr auto light = Presentation::TerrainPalette::RockLight;
    constexpr auto dark = Presentation::TerrainPalette::RockDark;
    // Bed joints under every course, in the course's own rock colour.
    EXPECT_EQ(static_cast<uint8_t>(std::nearbyint(light.R * 0.72)), Channel(*texture, 5, 0));
    EXPECT_EQ(static_cast<uint8_t>(std::nearbyint(dark.B * 0.72)), Channel(*texture, 5, 17, 2));
    // Head joints: at x = 0, 1, 32, 33 ... in even courses, shifted by 16 in odd ones.
    for (int32_t x = 0; x < 128; ++x)
    {
        // Even courses have joints at x = 0, 1, 32, 33 and so on; in odd ones x = 16 gives (16 +
        // 16) % 32 = 0, so they fall at 16, 17, 48, 49.
        const bool evenJoint = x % 32 < 2;
        const bool oddJoint = (x + 16) % 32 < 2;
        const uint8_t evenJointValue = static_cast<uint8_t>(std::nearbyint(light.R * 0.72));
        const uint8_t oddJointValue = static_cast<uint8_t>(std::nearbyint(dark.R * 0.72));
        // Comparing two truth values checks both ways: joint texels have the joint value and no
        // other texel in the row does. Rows 8 and 24 are halfway up their courses, clear of the
        // bed joints.
        ASSERT_EQ(evenJoint, Channel(*texture, x, 8) == evenJointValue) << x;
        ASSERT_EQ(oddJoint, Channel(*texture, x, 24) == oddJointValue) << x;
    }
    // A block is lighter than its joints and darker than its rock colour.
    EXPECT_GT(Channel(*texture, 10, 8), static_cast<uint8_t>(std::nearbyint(light.R * 0.72)));
    EXPECT_LE(Channel(*texture, 10, 8), light.R);

    const auto mask = CommandPost::BuildBrassMask(true);
    EXPECT_EQ(1, mask->Width());
    // The mask holds numbers, not a picture, so it must be sampled without colour conversion. With
    // a single texel it has no smaller mip levels either.
    EXPECT_TRUE(mask->IsLinear());
    EXPECT_EQ(1, mask->MipCount());
    // 217 is 0.85 x 255 rounded, the same 0.85 the fallback brass gets as its metallic value; 153
    // is 0.6 x 255.
    EXPECT_EQ(217, Channel(*mask, 0, 0, 0));
    EXPECT_EQ(153, Channel(*mask, 0, 0, 3));
}

TEST(CommandPostColours, StoneIsTheDeckTopAndBytesBecomeOpaqueColours)
{
    EXPECT_EQ(CommandPost::ToColor(221, 197, 154), CommandPost::StoneColor());
    // Bytes are divided by 255: 255 gives exactly 1, 0 gives 0, and 51 gives 0.2, which a float
    // can only approximate. Alpha is not passed in and comes out as 1.
    const Platform::Color c = CommandPost::ToColor(255, 0, 51);
    EXPECT_EQ(1.0f, c.r);
    EXPECT_EQ(0.0f, c.g);
    EXPECT_FLOAT_EQ(0.2f, c.b);
    EXPECT_EQ(1.0f, c.a);
}

} // namespace
} // namespace Duskvane::Tests
