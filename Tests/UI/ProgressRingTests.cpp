/*
 * Tests the ring mesh that shows progress as a clockwise fill, from construction through
 * SetProgress to Destroy. The fixture supplies an active scene, a parent node and freshly reset
 * shared materials; a test builds a ring under that node and reads the result back through the
 * ring's renderer and its drawn mesh. The static geometry functions are also called directly on
 * plain arrays, and the last test covers the helper that creates and destroys mesh objects.
 */
#include "UI/ProgressRing.h"
#include "UI/UiObjects.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Support/AllocationScope.h"
#include "UI/UiMaterials.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Vector3;
using UI::ProgressRing;

class ProgressRingTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        UI::UiMaterials::Reset();
        scene.MakeActive();
        parent = scene.CreateNode("Key");
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the materials are reset before the base fixture shuts down. The
        // scene is a member, so it is still alive at this point.
        UI::UiMaterials::Reset();
        RenderTest::TearDown();
    }

    // Dereferences without a check, so it must not be used after Destroy, which leaves the
    // renderer without a drawn mesh.
    static const Platform::Mesh& MeshOf(const ProgressRing& ring) { return *ring.Renderer()->DrawnMesh(); }

    static void ExpectNear(Vector3 got, Vector3 want)
    {
        EXPECT_NEAR(got.x, want.x, 1e-6f);
        EXPECT_NEAR(got.y, want.y, 1e-6f);
        EXPECT_NEAR(got.z, want.z, 1e-6f);
    }

    Platform::Scene scene;
    Platform::SceneNode* parent = nullptr;
};

TEST_F(ProgressRingTest, ARingIsAChildMeshWithAtLeastEightSegmentsAndBoundsOfTheFullRing)
{
    const struct
    {
        int32_t Segments;
        // A ring has one more station than segments, with two vertices each, and at least 8
        // segments: 4 is raised to 8, giving 9 * 2 = 18 vertices and 8 * 6 = 48 indices. The extra
        // station closes the full circle, because a partial fill must end apart from its start.
        int32_t Vertices;
        int32_t Indices;
    } cases[] = {{4, 18, 48}, {8, 18, 48}, {9, 20, 54}, {32, 66, 192}};
    for (const auto& c : cases)
    {
        ProgressRing ring("Cooldown", parent, 0.004f, 0.006f, c.Segments, UI::UiMaterials::Flat());
        const Platform::Mesh& mesh = MeshOf(ring);
        EXPECT_EQ(mesh.VertexCount(), c.Vertices) << c.Segments;
        EXPECT_EQ(mesh.IndexCount(0), c.Indices) << c.Segments;
        EXPECT_EQ(mesh.Name(), "Cooldown");
        EXPECT_TRUE(mesh.IsDynamic());
        ExpectNear(mesh.Bounds().center, Vector3::Zero());
        // The ring still has progress 0, yet its bounds already span the full outer radius.
        ExpectNear(mesh.Bounds().extents, {0.006f, 0.0005f, 0.006f});
        EXPECT_EQ(ring.Transform()->Name(), "Cooldown");
        EXPECT_EQ(ring.Transform()->Parent(), parent);
        EXPECT_EQ(ring.Renderer()->SharedMaterial(), UI::UiMaterials::Flat());
        EXPECT_FALSE(ring.Renderer()->CastShadows());
        EXPECT_FALSE(ring.Renderer()->MotionVectors());
        ring.Destroy(true);
    }
}

TEST_F(ProgressRingTest, RowsCarryTheirOwnTextureUAndFaceUp)
{
    const std::array radii{0.0f, 0.003f, 0.005f};
    const std::array us{0.0f, 0.4f, 1.0f};
    ProgressRing ring("Glow", parent, radii, us, 8, UI::UiMaterials::Glow());
    const Platform::Mesh& mesh = MeshOf(ring);
    ASSERT_EQ(mesh.VertexCount(), 27);
    std::vector<Platform::Vector2> uvs;
    mesh.GetUVs(0, uvs);
    for (int32_t k = 0; k < mesh.VertexCount(); ++k)
    {
        // Vertices are stored station by station, so k % 3 is the row. U depends on the row alone
        // and the texture runs from the centre outwards.
        EXPECT_EQ(uvs[k].x, us[k % 3]) << k;
        EXPECT_EQ(uvs[k].y, 0.5f) << k;
        EXPECT_EQ(mesh.Normals()[k], Vector3::Up()) << k;
    }
    std::vector<int32_t> indices;
    mesh.GetIndices(indices, 0);
    // 8 segments, 2 bands between the 3 rows, 6 indices for each quad.
    ASSERT_EQ(indices.size(), 8u * 2u * 6u);
    // The first quad of each segment joins row 0 of station s to row 0 of station s + 1.
    EXPECT_EQ((std::vector<int32_t>(indices.begin(), indices.begin() + 12)),
              (std::vector<int32_t>{0, 1, 3, 3, 1, 4, 1, 2, 4, 4, 2, 5}));
    ExpectNear(mesh.Bounds().extents, {0.005f, 0.0005f, 0.005f});
}

TEST_F(ProgressRingTest, ProgressShowsAClockwiseFillFromTwelveOClockAndIgnoresInvisibleChanges)
{
    ProgressRing ring("Fill", parent, 0.0f, 0.01f, 32, UI::UiMaterials::Flat());
    const Platform::Mesh& mesh = MeshOf(ring);
    EXPECT_FALSE(ring.Renderer()->Enabled()) << "a ring starts hidden";
    EXPECT_EQ(ring.Progress(), 0.0f);

    ring.SetProgress(0.0004f);
    EXPECT_FALSE(ring.Renderer()->Enabled());

    ring.SetProgress(0.5f);
    EXPECT_TRUE(ring.Renderer()->Enabled());
    EXPECT_EQ(ring.Progress(), 0.5f);
    // Each station stores its inner vertex first and its outer one second, hence the + 1.
    const auto outer = [&](int station) { return mesh.Vertices()[station * 2 + 1]; };
    ExpectNear(outer(0), {0.0f, 0.0f, 0.01f});
    // Three o'clock lies half way.
    ExpectNear(outer(16), {0.01f, 0.0f, 0.0f});
    // The 32 segments are spread over the filled part, not the whole circle, so at 0.5 the last
    // station stands at six o'clock.
    ExpectNear(outer(32), {0.0f, 0.0f, -0.01f});
    // An inner radius of 0 makes a disc.
    ExpectNear(mesh.Vertices()[64], Vector3::Zero());

    // An unchanged version shows that the 0.0002 step wrote nothing to the mesh. Progress also
    // keeps reporting the value last shown.
    const uint64_t version = mesh.Version();
    ring.SetProgress(0.5002f);
    EXPECT_EQ(mesh.Version(), version);
    EXPECT_EQ(ring.Progress(), 0.5f);

    const struct
    {
        float In;
        float Shown;
        bool Visible;
    } steps[] = {{3.0f, 1.0f, true},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f, false},
                 {0.25f, 0.25f, true},
                 {-2.0f, 0.0f, false}};
    // The steps run on one ring, so their order matters: NaN has to hide a full ring, and 0.25 has
    // to bring it back.
    for (const auto& s : steps)
    {
        ring.SetProgress(s.In);
        EXPECT_EQ(ring.Progress(), s.Shown) << s.In;
        EXPECT_EQ(ring.Renderer()->Enabled(), s.Visible) << s.In;
    }
}

TEST_F(ProgressRingTest, AVisibleChangeUploadsOnlyThePositionsAndKeepsTheBounds)
{
    ProgressRing ring("Fill", parent, 0.004f, 0.006f, 16, UI::UiMaterials::Flat());
    Platform::Mesh& mesh = *ring.Renderer()->DrawnMesh();
    // Clears the changes left by construction, so that the next TakeChanges reports only what
    // SetProgress did.
    mesh.TakeChanges();
    ring.SetProgress(0.3f);
    const Platform::MeshChanges changes = mesh.TakeChanges();
    for (int32_t c = 0; c < Platform::MeshChanges::ChannelCount; ++c)
    {
        const bool positions = c == static_cast<int32_t>(Platform::VertexChannel::Position);
        EXPECT_EQ(changes.Vertices[c].Count() > 0, positions) << c;
    }
    EXPECT_TRUE(changes.Indices.Empty());
    // An arc of 0.3 covers less than the full ring, so bounds recalculated from the vertices would
    // have shrunk.
    ExpectNear(mesh.Bounds().extents, {0.006f, 0.0005f, 0.006f});
}

TEST_F(ProgressRingTest, WithoutAMaterialTheRingNeverShows)
{
    ProgressRing ring("Fill", parent, 0.004f, 0.006f, 16, nullptr);
    ring.SetProgress(1.0f);
    EXPECT_FALSE(ring.Renderer()->Enabled());
    EXPECT_EQ(ring.Progress(), 1.0f);
}

TEST_F(ProgressRingTest, ProgressEveryFrameAllocatesNothing)
{
    ProgressRing ring("Fill", parent, 0.004f, 0.006f, 32, UI::UiMaterials::Flat());
    // Shows the ring before counting starts, so only the steady updates are measured. Each later
    // step is about 0.017, far above the 0.0002 that was ignored earlier.
    ring.SetProgress(0.01f);
    Testing::AllocationScope scope;
    for (int frame = 1; frame <= 60; ++frame)
    {
        ring.SetProgress(static_cast<float>(frame) / 60.0f);
    }
    EXPECT_EQ(scope.Close(), 0);
}

// The first block keeps the node and loses only the mesh; the second removes the node at once, as
// the application is not playing. The material is shared, so it must survive both.
TEST_F(ProgressRingTest, DestroyTakesTheMeshAndOptionallyTheObjectButNotTheSharedMaterial)
{
    Platform::Material* flat = UI::UiMaterials::Flat();
    {
        ProgressRing ring("Kept", parent, 0.004f, 0.006f, 16, flat);
        ring.Destroy(false);
        ASSERT_NE(ring.Transform(), nullptr);
        EXPECT_EQ(ring.Renderer()->DrawnMesh(), nullptr);
        ring.SetProgress(0.7f); // a torn-down ring stays harmless
    }
    {
        ProgressRing ring("Gone", parent, 0.004f, 0.006f, 16, flat);
        ring.Destroy(true);
        EXPECT_EQ(ring.Transform(), nullptr);
        EXPECT_EQ(parent->FindChild("Gone"), nullptr);
    }
    EXPECT_EQ(UI::UiMaterials::Flat(), flat);
    EXPECT_EQ(flat->Name(), "Duskvane.UI.Flat");
}

TEST_F(ProgressRingTest, WhilePlayingTheObjectGoesAtTheEndOfTheFrame)
{
    ProgressRing ring("Fill", parent, 0.004f, 0.006f, 16, UI::UiMaterials::Flat());
    Platform::Application::SetPlaying(true);
    ring.Destroy(true);
    EXPECT_NE(parent->FindChild("Fill"), nullptr);
    scene.RunFrame(0.016f);
    EXPECT_EQ(parent->FindChild("Fill"), nullptr);
    // Playing is application-wide state. The checks above are EXPECTs, so a failed one still
    // reaches this reset.
    Platform::Application::SetPlaying(false);
}

TEST_F(ProgressRingTest, AnEmptyRadiusListIsAnArgumentError)
{
    // The empty radii cause the throw, not the null material, which an earlier test passes without
    // error.
    EXPECT_THROW(ProgressRing("Bad", parent, std::span<const float>(), std::span<const float>(), 8, nullptr),
                 ArgumentError);
}

// The arrays must hold (segments + 1) * 2 vertices and 6 indices per segment. Four vertices are
// too few for 8 segments, which need 18, but fit 1 segment exactly; five indices are one short.
TEST(ProgressRingGeometry, FillAndTrianglesLeaveArraysTheyDoNotFitUntouched)
{
    std::vector<Vector3> vertices(4, Vector3{9.0f, 9.0f, 9.0f});
    ProgressRing::Fill(vertices, 8, 0.1f, 0.2f, 1.0f);
    ProgressRing::Fill(vertices, -1, 0.1f, 0.2f, 1.0f);
    EXPECT_EQ(vertices[0], (Vector3{9.0f, 9.0f, 9.0f}));
    ProgressRing::Fill(vertices, 1, 0.1f, 0.2f, 0.25f);
    EXPECT_NEAR(vertices[3].x, 0.2f, 1e-6f) << "a quarter turn ends at three o'clock";
    EXPECT_NEAR(vertices[3].z, 0.0f, 1e-6f);

    std::vector<int32_t> triangles(5, -1);
    ProgressRing::WriteTriangles(triangles, 1);
    EXPECT_EQ(triangles[0], -1);
}

TEST_F(ProgressRingTest, MeshObjectsAreConfiguredAndStayOffWithoutAMaterial)
{
    // Lives on the stack and serves both cases, so destroying a node must leave its mesh alone.
    Platform::Mesh mesh("Plate");
    const struct
    {
        Platform::Material* Material;
        bool Enabled;
    } cases[] = {{UI::UiMaterials::Ceramic(), true}, {nullptr, false}};
    for (const auto& c : cases)
    {
        Platform::MeshFilter* filter = nullptr;
        Platform::MeshRenderer* renderer =
            UI::UiObjects::CreateMeshObject("Plate", parent, &mesh, c.Material, filter);
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->SharedMesh(), &mesh);
        EXPECT_EQ(&filter->Node(), &renderer->Node());
        EXPECT_EQ(renderer->Node().Parent(), parent);
        EXPECT_EQ(renderer->SharedMaterial(), c.Material);
        EXPECT_EQ(renderer->Enabled(), c.Enabled);
        EXPECT_FALSE(renderer->ReflectionProbes());
        EXPECT_FALSE(renderer->MotionVectors());
        UI::UiObjects::DestroySafe(&renderer->Node());
    }
    // Null is accepted in both forms; the cast gives the bare null a node type.
    UI::UiObjects::DestroySafe(static_cast<Platform::SceneNode*>(nullptr));
    std::unique_ptr<Platform::Mesh> none;
    UI::UiObjects::DestroySafe(none);
    EXPECT_EQ(parent->ChildCount(), 0);
}

} // namespace
} // namespace Duskvane::Tests
