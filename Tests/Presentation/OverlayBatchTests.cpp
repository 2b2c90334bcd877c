/*
 * Checks, number by number, the vertices and indices that the overlay and blob shadow batches
 * write. A batch built from two capacities, vertices first and then indices, needs no scene: Begin
 * starts an empty frame, shape calls append, and the test reads the arrays back. The fixture tests
 * attach a batch to a scene node and a material, where End carries the filled part to a mesh. The
 * expected lists fix the order of corners too, so reordering them fails here even if the picture
 * stays the same.
 */
#include "Presentation/OverlayBatch.h"

#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Presentation/BlobShadowBatch.h"
#include "Presentation/OverlayIcons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color32;
using Platform::Vector3;
using Presentation::BlobShadowBatch;
using Presentation::OverlayBatch;

const Color32 Red(255, 0, 0, 255);
constexpr float Pi = 3.1415927f;

std::vector<int32_t> UsedIndices(const OverlayBatch& batch)
{
    return {batch.Indices().begin(), batch.Indices().begin() + batch.IndexCount()};
}

// Compares axis by axis with a small tolerance, because a rounded angle misses exact values: the
// cosine of Pi / 2.0f comes out near -4e-8 instead of 0.
void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

TEST(OverlayBatch, PrimitivesWriteTheirVerticesAndIndicesInOrder)
{
    OverlayBatch batch(64, 128);
    batch.Begin();
    batch.Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, Red);
    batch.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, Red);
    EXPECT_EQ(UsedIndices(batch), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    EXPECT_EQ(batch.VertexCount(), 7);
    EXPECT_EQ(batch.Positions()[5], Vector3(1, 0, 1));
    EXPECT_EQ(batch.Colors()[6], Red);

    batch.Begin();
    // The box takes its centre and three half axes: corner 0 is the centre minus the three, corner
    // 6 the centre plus them. Six faces of two triangles give 36 indices over 8 shared corners.
    batch.Box({0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, Red);
    EXPECT_EQ(batch.VertexCount(), 8);
    EXPECT_EQ(batch.IndexCount(), 36);
    EXPECT_EQ(batch.Positions()[0], Vector3(-1, -2, -3));
    EXPECT_EQ(batch.Positions()[6], Vector3(1, 2, 3));
    const std::vector<int32_t> firstFaces(batch.Indices().begin(), batch.Indices().begin() + 6);
    EXPECT_EQ(firstFaces, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(batch.Indices()[35], 0);
}

TEST(OverlayBatch, ArcsRunFromTheirStartAngleAndDiscsWrapAround)
{
    OverlayBatch batch(64, 128);
    batch.Begin();
    // The second angle is a sweep, not an end: starting at 90 degrees and sweeping -90 ends at 0,
    // along +x. One segment has two spokes, and a spoke writes its inner vertex before its outer
    // one, so 1 and 3 are the outer ends.
    batch.Arc({1, 0.5f, 1}, 1.0f, 2.0f, Pi / 2.0f, -Pi / 2.0f, 1, Red);
    EXPECT_EQ(batch.VertexCount(), 4);
    EXPECT_EQ(UsedIndices(batch), (std::vector<int32_t>{0, 1, 3, 0, 3, 2}));
    ExpectNear(batch.Positions()[1], {1, 0.5f, 3}, "first spoke along +z");
    ExpectNear(batch.Positions()[3], {3, 0.5f, 1}, "last spoke along +x");

    // A negative inner radius draws a filled sector.
    batch.Begin();
    batch.Arc({0, 0, 0}, -1.0f, 1.0f, 0.0f, 1.0f, 2, Red);
    EXPECT_EQ(batch.Positions()[0], Vector3(0, 0, 0));

    batch.Begin();
    batch.Disc({0, 0, 0}, 1.0f, 4, Red);
    // Vertex 0 is the centre and the rim starts at 1, so the last triangle goes back to vertex 1
    // instead of needing a closing vertex.
    EXPECT_EQ(UsedIndices(batch), (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}));
    ExpectNear(batch.Positions()[2], {0, 0, 1}, "second rim vertex at 90 degrees");
}

TEST(OverlayBatch, ATriangleDiscAndDashesAsLongAsTheirDuty)
{
    OverlayBatch batch(64, 128);
    batch.Begin();
    batch.Disc({0, 0, 0}, 1.0f, 3, Red);
    EXPECT_EQ(batch.VertexCount(), 4);
    EXPECT_EQ(UsedIndices(batch), (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 1}));

    // Four dashes a quarter of their step long: each spans an eighth of a right angle.
    batch.Begin();
    batch.DashedRing({0, 0, 0}, 1.0f, 2.0f, 4, 0.25f, 0.0f, Red);
    ASSERT_EQ(batch.VertexCount(), 4 * 8);
    for (int dash = 0; dash < 4; ++dash)
    {
        const float start = static_cast<float>(dash) * Pi / 2.0f;
        // The step is Pi / 2 and a duty of 0.25 leaves Pi / 8 of it drawn. For dash 1, vertices 9
        // and 15 are the outer ends at 90 and 112.5 degrees.
        const float end = start + Pi / 8.0f;
        const auto first = static_cast<size_t>(dash * 8);
        ExpectNear(batch.Positions()[first + 1], {2.0f * std::cos(start), 0, 2.0f * std::sin(start)},
                   "dash start");
        ExpectNear(batch.Positions()[first + 7], {2.0f * std::cos(end), 0, 2.0f * std::sin(end)}, "dash end");
    }
}

// Shapes without area leave the counters alone: too few segments, no radius, no sweep, no glyph or
// no length. They do not count as drops either, so that number tells of a full batch and not of
// empty input.
TEST(OverlayBatch, DegenerateShapesDrawAndCountNothing)
{
    OverlayBatch batch(64, 128);
    batch.Begin();
    batch.Disc({0, 0, 0}, 1.0f, 2, Red);
    batch.Disc({0, 0, 0}, 0.0f, 8, Red);
    batch.Arc({0, 0, 0}, 1.0f, 2.0f, 0.0f, 0.0f, 4, Red);
    batch.Arc({0, 0, 0}, 2.0f, 2.0f, 0.0f, 1.0f, 4, Red);
    batch.Arc({0, 0, 0}, 1.0f, 2.0f, 0.0f, 1.0f, 0, Red);
    batch.Icon({}, {0, 0, 0}, 1.0f, 0.0f, Red);
    batch.Icon(Presentation::OverlayIcons::Dot(), {0, 0, 0}, 0.0f, 0.0f, Red);
    batch.Line({0, 0, 0}, {0, 1, 0}, 0.1f, Red);
    batch.Beam({1, 1, 1}, {1, 1, 1}, 0.1f, Red);
    batch.Stem({0, 0, 0}, 0.0f, 0.1f, Red);
    batch.RoundedTriangleStroke({0, 0, 0}, 0.003f, 0.003f, 0.001f, Red);
    batch.DashedRing({0, 0, 0}, 1.0f, 2.0f, 0, 0.5f, 0.0f, Red);
    EXPECT_EQ(batch.VertexCount(), 0);
    EXPECT_EQ(batch.IndexCount(), 0);
    EXPECT_EQ(batch.DroppedPrimitives(), 0);
}

TEST(OverlayBatch, AFullBatchDropsWholeShapesAndCountsThem)
{
    // Seven vertices hold a quad and a triangle but not two quads. The refused quad writes
    // nothing, which is why the smaller triangle after it still finds its three free vertices.
    OverlayBatch batch(7, 100);
    batch.Begin();
    batch.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, Red);
    batch.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, Red); // 4 needed, 3 free
    EXPECT_EQ(batch.DroppedPrimitives(), 1);
    EXPECT_EQ(batch.VertexCount(), 4);
    EXPECT_EQ(batch.IndexCount(), 6);
    batch.Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, Red); // exactly fits
    EXPECT_EQ(batch.VertexCount(), 7);

    // Room for two quads: the outline draws its bottom and top strips and drops two.
    OverlayBatch outline(8, 100);
    outline.Begin();
    // The outline is four separate quads, 16 vertices in total, and room is tested quad by quad. A
    // full batch can therefore show part of an outline, while a single quad is drawn whole or left
    // out.
    outline.RectOutline(0, 0, 1, 2, 0.002f, 0.1f, Red);
    EXPECT_EQ(outline.VertexCount(), 8);
    EXPECT_EQ(outline.DroppedPrimitives(), 2);
    EXPECT_FLOAT_EQ(outline.Positions()[4].z, 1.9f); // the top strip lies inside the rectangle
    EXPECT_FLOAT_EQ(outline.Positions()[6].z, 2.0f);

    // The index capacity counts as well; Begin forgets the drops.
    OverlayBatch few(100, 5);
    few.Begin();
    few.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, Red);
    EXPECT_EQ(few.DroppedPrimitives(), 1);
    few.Begin();
    EXPECT_EQ(few.DroppedPrimitives(), 0);
}

TEST(OverlayBatch, IconsLayTheirGlyphsFlatAndTurned)
{
    // Points are read in threes as triangles: the first six make two, and the last two are left
    // over and ignored.
    const std::vector<Platform::Vector2> points = {{1, 0}, {0, 1}, {0, 0}, {1, 1},
                                                   {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    OverlayBatch batch(64, 128);
    batch.Begin();
    // The glyph's y axis becomes world z: (1, 0) scaled by 0.5 and turned a quarter is (0, 0.5),
    // and adding the centre (1, 1) gives x 1, z 1.5.
    batch.Icon(points, {1, 0.2f, 1}, 0.5f, Pi / 2.0f, Red);
    EXPECT_EQ(batch.VertexCount(), 6);
    EXPECT_EQ(batch.IndexCount(), 6);
    ExpectNear(batch.Positions()[0], {1, 0.2f, 1.5f}, "(1, 0) turned a quarter lands towards +z");
    ExpectNear(batch.Positions()[1], {0.5f, 0.2f, 1}, "(0, 1) turned a quarter lands towards -x");
}

TEST(OverlayBatch, LinesAndBeamsFollowTheirSegment)
{
    OverlayBatch batch(64, 128);
    batch.Begin();
    // The start point's height of 0.01 holds for the whole line and the end's 0.5 is ignored. The
    // width of 0.2 lies half to either side.
    batch.Line({0, 0.01f, 0}, {1, 0.5f, 0}, 0.2f, Red);
    ASSERT_EQ(batch.VertexCount(), 4);
    float minZ = 1.0f;
    float maxZ = -1.0f;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(batch.Positions()[static_cast<size_t>(i)].y, 0.01f);
        minZ = std::min(minZ, batch.Positions()[static_cast<size_t>(i)].z);
        maxZ = std::max(maxZ, batch.Positions()[static_cast<size_t>(i)].z);
    }
    EXPECT_FLOAT_EQ(minZ, -0.1f);
    EXPECT_FLOAT_EQ(maxZ, 0.1f);

    // A beam straight up takes +x as its reference: its side axis is along z.
    batch.Begin();
    batch.Beam({0, 0, 0}, {0, 2, 0}, 0.2f, Red);
    ASSERT_EQ(batch.VertexCount(), 8);
    ExpectNear(batch.Positions()[0], {-0.1f, 0, -0.1f}, "corner 0 of an upright beam");
    ExpectNear(batch.Positions()[6], {0.1f, 2, 0.1f}, "corner 6 of an upright beam");

    batch.Begin();
    // The last size is a half width here: 0.05 puts the foot at 0.95 and the top at 1.05, whereas
    // the beam above turned a full width of 0.2 into offsets of 0.1.
    batch.Stem({1, 0, 1}, 0.4f, 0.05f, Red);
    ExpectNear(batch.Positions()[0], {0.95f, 0, 0.95f}, "stem foot");
    ExpectNear(batch.Positions()[6], {1.05f, 0.4f, 1.05f}, "stem top");
}

TEST(OverlayBatch, CompositeShapesAreSequencesOfParts)
{
    OverlayBatch batch(4096, 8192);
    batch.Begin();
    batch.Ring({0, 0, 0}, 1, 2, 12, Red);
    EXPECT_EQ(batch.VertexCount(), 26); // the first and last spokes are not merged
    ExpectNear(batch.Positions()[25], batch.Positions()[1], "closing spoke");

    batch.Begin();
    batch.DashedRing({0, 0, 0}, 1, 2, 5, 0.5f, 0.1f, Red);
    EXPECT_EQ(batch.VertexCount(), 5 * 8);

    batch.Begin();
    // Four corners with two strips of four vertices make 32. Vertex 1 is the far end of an arm 0.3
    // long; vertex 30 stops at z 0.9, one strip width short of the edge at 1.
    batch.CornerBrackets(0, 0, 1, 1, 0, 0.1f, 0.3f, Red);
    EXPECT_EQ(batch.VertexCount(), 32);
    EXPECT_EQ(batch.Positions()[1], Vector3(0.3f, 0, 0));
    EXPECT_EQ(batch.Positions()[30], Vector3(1.0f, 0, 0.9f));

    batch.Begin();
    batch.RoundedTriangleStroke({0, 0, 0}, 0.0082f, 0.003f, 0.0016f, Red);
    EXPECT_EQ(batch.VertexCount(), 3 * (14 + 4));
    // The first corner arc is centred straight ahead along +z.
    const Vector3 spoke = (batch.Positions()[0] + batch.Positions()[12]) / 2.0f;
    // Vertices 0 and 12 are the inner ends of the arc's first and seventh spoke. Their x offsets
    // mirror each other, so the average cancels to 0.
    EXPECT_NEAR(spoke.x, 0.0f, 1e-6f);
    EXPECT_GT(spoke.z, 0.0f);
}

// Gives the batches a real scene and material. Members are destroyed in reverse order, so the
// material goes before the scene; batches are locals of the test bodies and are gone before both.
class EngineBatchTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        _material =
            std::make_unique<Platform::Material>(RequireShader("Duskvane/Overlay"), "Duskvane.TableOverlay");
        _root = _scene.CreateNode("Board");
    }

    Platform::Scene _scene;
    std::unique_ptr<Platform::Material> _material;
    Platform::SceneNode* _root = nullptr;
};

TEST_F(EngineBatchTest, EndUploadsOnlyTheFilledRangeWithTheFixedBounds)
{
    const Platform::Bounds bounds({0.5f, 0.09f, 0.5f}, {1.4f, 0.24f, 1.4f});
    OverlayBatch batch("TableOverlay", _root, _material.get(), OverlayBatch::TableOverlayVertices,
                       OverlayBatch::TableOverlayIndices, bounds);
    ASSERT_FALSE(batch.Headless());
    EXPECT_EQ(batch.Mesh()->Name(), "Duskvane.TableOverlay");
    EXPECT_TRUE(batch.Mesh()->Generated());
    EXPECT_TRUE(batch.Mesh()->IsDynamic());
    EXPECT_EQ(batch.Mesh()->IndexFormat(), Platform::IndexFormat::Bits16);
    ASSERT_NE(batch.Node(), nullptr);
    EXPECT_EQ(batch.Node()->Parent(), _root);
    EXPECT_TRUE(batch.Node()->Generated());
    Platform::MeshRenderer* renderer = batch.Renderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->Enabled());
    EXPECT_FALSE(renderer->CastShadows());
    EXPECT_FALSE(renderer->MotionVectors());
    EXPECT_EQ(renderer->SharedMaterial(), _material.get());

    batch.Begin();
    batch.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, Red);
    batch.Triangle({0, 1, 0}, {1, 1, 0}, {0, 1, 1}, Red);
    batch.End();
    // The mesh gets the 7 vertices and 9 indices in use, not the capacity. Its bounds are the ones
    // given at construction, not fitted to the contents: the triangle reaches y 1, outside them.
    EXPECT_EQ(batch.Mesh()->VertexCount(), 7);
    EXPECT_EQ(batch.Mesh()->IndexCount(0), 9);
    EXPECT_EQ(batch.Mesh()->Colors()[6], Red);
    EXPECT_EQ(batch.Mesh()->Bounds(), bounds);
    EXPECT_TRUE(renderer->Enabled());

    const Platform::Bounds other({0, 0, 0}, {1, 1, 1});
    // A second End without a Begin sends the same shapes again, this time with the new bounds.
    batch.SetBounds(other);
    batch.End();
    EXPECT_EQ(batch.Mesh()->Bounds(), other);
    batch.ResetBounds();
    EXPECT_EQ(batch.Bounds(), bounds);

    batch.Begin();
    batch.End();
    EXPECT_EQ(batch.Mesh()->VertexCount(), 0);
    EXPECT_FALSE(renderer->Enabled());

    batch.Release();
    EXPECT_EQ(batch.Node(), nullptr);
    EXPECT_EQ(_root->ChildCount(), 0);
}

TEST_F(EngineBatchTest, LargeBatchesTake32BitIndicesAndHeadlessOnesIgnoreTheEngine)
{
    // 16-bit indices reach vertex 65535, too few for 70000. The batch is still empty here, so its
    // capacity picks the format.
    OverlayBatch big("Big", _root, _material.get(), 70000, 90000, {});
    EXPECT_EQ(big.Mesh()->IndexFormat(), Platform::IndexFormat::Bits32);
    big.ReleaseMesh();
    EXPECT_EQ(big.Mesh(), nullptr);
    ASSERT_NE(big.Node(), nullptr);

    OverlayBatch headless(16, 16);
    EXPECT_TRUE(headless.Headless());
    headless.Begin();
    headless.Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, Red);
    headless.End();
    headless.Release();
    EXPECT_EQ(headless.VertexCount(), 3);
}

TEST_F(EngineBatchTest, BlobShadowsWindTheirQuadsAndCountDrops)
{
    const Platform::Bounds bounds({0.5f, 0, 0.5f}, {1.6f, 1.0f, 1.6f});
    BlobShadowBatch shadows(_root, _material.get(), 2, bounds);
    EXPECT_EQ(shadows.Node()->Name(), "BlobShadows");
    EXPECT_EQ(shadows.Mesh()->Name(), "Duskvane.BlobShadows");
    EXPECT_FALSE(shadows.Renderer()->Enabled());

    shadows.Begin();
    shadows.Add({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, 0.7f, {0.5f, 0, 0.5f});
    shadows.Add({2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}, 2.5f, {2.5f, 0, 0.5f});
    shadows.Add({4, 0, 0}, {5, 0, 0}, {5, 0, 1}, {4, 0, 1}, 1.0f, {4.5f, 0, 0.5f});
    EXPECT_EQ(shadows.Count(), 2);
    EXPECT_EQ(shadows.Dropped(), 1);
    const std::vector<int32_t> indices(shadows.Indices().begin(), shadows.Indices().end());
    // The corners are wound the other way round from OverlayBatch::Quad, as 0 3 2 and 0 2 1
    // instead of 0 1 2 and 0 2 3.
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 3, 2, 0, 2, 1, 4, 7, 6, 4, 6, 5}));
    // x and y place the vertex within its blob, from -1 to 1, and z holds the strength. Vertex 7
    // is the fourth corner of the second quad.
    EXPECT_EQ(shadows.Blob()[2], Vector3(1, 1, 0.7f));
    EXPECT_EQ(shadows.Blob()[7], Vector3(-1, 1, 2.5f)); // strength is not clamped
    EXPECT_EQ(shadows.Pivots()[5], Vector3(2.5f, 0, 0.5f));

    shadows.End();
    EXPECT_TRUE(shadows.Renderer()->Enabled());
    EXPECT_EQ(shadows.Mesh()->VertexCount(), 8);
    EXPECT_EQ(shadows.Mesh()->UvDimension(0), 3);
    std::vector<Vector3> pivots;
    shadows.Mesh()->GetUVs(1, pivots);
    EXPECT_EQ(pivots[4], Vector3(2.5f, 0, 0.5f));
    EXPECT_EQ(shadows.Mesh()->Bounds(), bounds);

    shadows.Clear();
    EXPECT_EQ(shadows.Mesh()->VertexCount(), 0);
    EXPECT_FALSE(shadows.Renderer()->Enabled());
    shadows.Release(true);
    EXPECT_EQ(shadows.Mesh(), nullptr);
    EXPECT_EQ(_root->ChildCount(), 0);
}

} // namespace
} // namespace Duskvane::Tests
