/*
 * Exercises the drawing side of the effects in three steps: a batch that collects quads into
 * vertex lists, the bookkeeping of a renderer without graphics resources, and a full renderer
 * built from asset files. A frame follows a fixed order: Begin empties the batches and instance
 * slots, callers add quads and instances, and Submit uploads the batch meshes and records the
 * draws. Capacities are fixed, and whatever does not fit is dropped and counted. The tests read
 * the draws back from the frame that the platform layer records. Several of them share OverFill,
 * which brings every list to its limit.
 */
#include "Presentation/Effects/FxRenderer.h"

#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/TempFolder.h"
#include "Presentation/Effects/FxBatch.h"
#include "Presentation/Effects/FxKit.h"
#include "Presentation/Pieces/PieceTestSupport.h"
#include "Presentation/View/ViewUniforms.h"
#include "Support/AllocationScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Bounds;
using Platform::Color32;
using Platform::DrawKind;
using Platform::DrawSubmission;
using Platform::Matrix4x4;
using Platform::Quaternion;
using Platform::Vector3;
using Platform::Vector4;
using Presentation::FxBatch;
using Presentation::FxKit;
using Presentation::FxMesh;
using Presentation::FxMeshes;
using Presentation::FxRenderer;
using Presentation::FxSequence;
using Group = Presentation::FxRenderer::Group;

const Color32 Tint(10, 20, 30, 254);
const Vector4 RectA(0.1f, 0.2f, 0.3f, 0.4f);

// --- FxBatch ---------------------------------------------------------------------------------------

TEST(FxBatch, QuadsTakeTheirCornersInOrderWithOneRectPivotAndColour)
{
    FxBatch batch(4);
    batch.Begin();
    batch.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0.5f, 0, 0.5f}, RectA, 0.25f, 0.75f, Tint);
    batch.Quad({2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}, {2.5f, 0, 0.5f}, RectA, 1.0f, 0.5f, Tint);
    EXPECT_EQ(batch.VertexCount(), 8);
    EXPECT_EQ(batch.IndexCount(), 12);
    EXPECT_EQ(batch.QuadCount(), 2);
    // Only the first IndexCount entries are compared. Each quad is split into the triangles 0 2 1
    // and 0 3 2, and the second quad adds 4 to every index because its vertices start there.
    const std::vector<int32_t> indices(batch.Indices().begin(), batch.Indices().begin() + batch.IndexCount());
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
    // The first two components are the corner within the quad, from (0, 0) to (1, 1). The last two
    // repeat the quad's two scalar arguments at every corner.
    const Vector4 corners[4] = {
        {0, 0, 0.25f, 0.75f}, {1, 0, 0.25f, 0.75f}, {1, 1, 0.25f, 0.75f}, {0, 1, 0.25f, 0.75f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(batch.Local()[i], corners[i]) << i;
        EXPECT_EQ(batch.Rects()[i], RectA) << i;
        EXPECT_EQ(batch.Pivots()[i], Vector3(0.5f, 0, 0.5f)) << i;
        EXPECT_EQ(batch.Colors()[i], Tint) << i;
    }
    EXPECT_EQ(batch.Positions()[2], Vector3(1, 0, 1));
    EXPECT_EQ(batch.Positions()[7], Vector3(2, 0, 1));
    EXPECT_EQ(batch.Local()[6], Vector4(1, 1, 1.0f, 0.5f));
    EXPECT_EQ(batch.Pivots()[5], Vector3(2.5f, 0, 0.5f));
}

TEST(FxBatch, BillboardsSpanTheGivenAxesUnnormalisedAboutTheirCentre)
{
    FxBatch batch(1);
    batch.Begin();
    // The axes keep the length they are given. The first has length 2, so x runs from 1 - 2 * 0.5
    // = 0 to 1 + 2 * 0.5 = 2; normalising it would give 0.5 to 1.5.
    batch.Billboard({1, 2, 3}, {2, 0, 0}, {0, 1, 0}, 0.5f, 0.25f, RectA, 0, 1, Tint);
    ASSERT_EQ(batch.VertexCount(), 4);
    EXPECT_EQ(batch.Positions()[0], Vector3(0, 1.75f, 3));
    EXPECT_EQ(batch.Positions()[1], Vector3(2, 1.75f, 3));
    EXPECT_EQ(batch.Positions()[2], Vector3(2, 2.25f, 3));
    EXPECT_EQ(batch.Positions()[3], Vector3(0, 2.25f, 3));
    EXPECT_EQ(batch.Pivots()[3], Vector3(1, 2, 3));
}

TEST(FxBatch, AFullBatchDropsAndCountsUntilTheNextBegin)
{
    // The argument counts quads, and a request for none still makes room for one, with 4 vertices
    // and 6 indices. Of the three billboards below the first is kept and the other two count as
    // dropped.
    FxBatch none(0);
    EXPECT_EQ(none.Capacity(), 4);
    EXPECT_EQ(none.IndexCapacity(), 6);
    none.Begin();
    none.Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    none.Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    none.Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    EXPECT_EQ(none.QuadCount(), 1);
    EXPECT_EQ(none.DroppedPrimitives(), 2);
    none.Begin();
    EXPECT_EQ(none.QuadCount(), 0);
    EXPECT_EQ(none.DroppedPrimitives(), 0);
    none.Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    EXPECT_EQ(none.DroppedPrimitives(), 0);
}

class FxBatchMeshTest : public RenderTest
{
};

TEST_F(FxBatchMeshTest, UploadHandsTheWrittenVerticesToTheMeshWithTheCallersBounds)
{
    // Upload reports whether quads were written, even on a batch that was built without a mesh
    // name.
    FxBatch headless(2);
    headless.Begin();
    EXPECT_FALSE(headless.Upload({}));
    headless.Quad({}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {}, RectA, 0, 1, Tint);
    EXPECT_TRUE(headless.Upload({}));

    FxBatch batch("Duskvane.Fx.TestBatch", 8);
    ASSERT_NE(batch.Mesh(), nullptr);
    EXPECT_FALSE(batch.Headless());
    EXPECT_EQ(batch.Mesh()->Name(), "Duskvane.Fx.TestBatch");
    EXPECT_TRUE(batch.Mesh()->IsDynamic());
    EXPECT_EQ(batch.Mesh()->IndexFormat(), Platform::IndexFormat::Bits16);
    batch.Begin();
    batch.Quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}, RectA, 0.5f, 1, Tint);
    batch.Quad({5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}, {5.5f, 0.5f, 0}, RectA, 0.5f, 1, Tint);
    // The caller's bounds are taken as they stand. The quads span x from 0 to 6, so bounds worked
    // out from the vertices would be centred on x = 3 and not on 0.
    const Bounds local({0, 0, 0}, {20, 20, 20});
    ASSERT_TRUE(batch.Upload(local));
    const Platform::Mesh& mesh = *batch.Mesh();
    EXPECT_EQ(mesh.VertexCount(), 8);
    EXPECT_EQ(mesh.IndexCount(0), 12);
    // The UV channels carry the per-vertex data: corner and scalars in 0, the atlas rect in 1, and
    // the pivot in 2, which needs just three components.
    EXPECT_EQ(mesh.UvDimension(0), 4);
    EXPECT_EQ(mesh.UvDimension(1), 4);
    EXPECT_EQ(mesh.UvDimension(2), 3);
    EXPECT_EQ(mesh.Colors()[5], Tint);
    EXPECT_EQ(mesh.Bounds().center, local.center);
    EXPECT_EQ(mesh.Bounds().extents, local.extents);
    std::vector<Vector4> uv;
    mesh.GetUVs(1, uv);
    EXPECT_EQ(uv[7], RectA);
    std::vector<Vector3> pivots;
    mesh.GetUVs(2, pivots);
    EXPECT_EQ(pivots[4], Vector3(5.5f, 0.5f, 0));

    // An empty Upload returns false but still clears the mesh. Otherwise the quads of the previous
    // frame would stay in it.
    batch.Begin();
    EXPECT_FALSE(batch.Upload(local));
    EXPECT_EQ(batch.Mesh()->VertexCount(), 0);
    batch.Release();
    EXPECT_TRUE(batch.Headless());
}

// --- FxRenderer: bookkeeping ---------------------------------------------------------------------

TEST(FxRendererSlots, GroupsMapToTheirSlotsAndCapacities)
{
    struct Case
    {
        Group group;
        int32_t debrisMesh;
        int32_t slot;
        int32_t capacity;
    };
    // Fireball, missile and shell own slots 0 to 2, whatever the mesh argument says. Debris takes
    // 3 plus the mesh number, clamped to 0..7: mesh 9 gives 3 + 7 = 10 and mesh -1 gives 3. A
    // group value that is none of the named ones is handled as debris, so value 7 with mesh 2
    // lands in slot 5.
    const Case cases[] = {
        {Group::Fireball, 5, 0, 12},      {Group::Missile, 0, 1, 16},
        {Group::Shell, 7, 2, 28},         {Group::DebrisGroup, 0, 3, 120},
        {Group::DebrisGroup, 4, 7, 120},  {Group::DebrisGroup, 9, 10, 120},
        {Group::DebrisGroup, -1, 3, 120}, {static_cast<Group>(7), 2, 5, 120},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FxRenderer::Index(c.group, c.debrisMesh), c.slot)
            << static_cast<int>(c.group) << "/" << c.debrisMesh;
        EXPECT_EQ(FxRenderer::CapacityOf(c.group), c.capacity) << static_cast<int>(c.group);
    }
}

// Fills every batch and slot to capacity plus extra each, and returns the expected drops.
int32_t OverFill(FxRenderer& renderer, int32_t extra)
{
    // Begin must have run just before. Anything already stored would use up capacity and push the
    // drops above the returned number.
    for (int32_t i = 0; i < FxRenderer::ClipQuads + extra; ++i)
    {
        renderer.Clip().Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    }
    for (int32_t i = 0; i < FxRenderer::AdditiveQuads + extra; ++i)
    {
        renderer.Additive().Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    }
    for (int32_t i = 0; i < FxRenderer::MultiplyQuads + extra; ++i)
    {
        renderer.Multiply().Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    }
    const Group groups[] = {Group::Fireball, Group::Missile, Group::Shell};
    for (const Group group : groups)
    {
        for (int32_t i = 0; i < FxRenderer::CapacityOf(group) + extra; ++i)
        {
            // The index goes into the translation and the first parameter, so a test can tell
            // which instances were kept and in what order. Debris below carries its mesh number in
            // the third parameter for the same reason.
            renderer.AddInstance(group, Matrix4x4::Translate({static_cast<float>(i), 0, 0}),
                                 {static_cast<float>(i), 1, 0, 0});
        }
    }
    for (int32_t m = 0; m < FxRenderer::DebrisMeshes; ++m)
    {
        for (int32_t i = 0; i < FxRenderer::DebrisInstancesPerMesh + extra; ++i)
        {
            renderer.AddInstance(Group::DebrisGroup, Matrix4x4::Identity(), {0, 0, static_cast<float>(m), 1},
                                 m);
        }
    }
    // Three batches, three groups and eight debris meshes make 14 lists, each offered the same
    // surplus: with extra = 2 the result is 28. Adding a batch, group or debris mesh changes this
    // factor.
    return 14 * extra;
}

TEST(FxRendererHeadless, OverflowIsDroppedAndCountedPerBatchAndSlotAndForgottenAtBegin)
{
    const auto renderer = FxRenderer::CreateHeadless();
    ASSERT_TRUE(renderer->Headless());
    EXPECT_EQ(renderer->Kit(), nullptr);
    renderer->Begin();
    const int32_t expected = OverFill(*renderer, 2);
    EXPECT_EQ(renderer->Clip().QuadCount(), 432);
    EXPECT_EQ(renderer->Clip().DroppedPrimitives(), 2);
    EXPECT_EQ(renderer->Additive().QuadCount(), 96);
    EXPECT_EQ(renderer->Multiply().QuadCount(), 16);
    EXPECT_EQ(renderer->CountOf(Group::Fireball), 12);
    EXPECT_EQ(renderer->CountOf(Group::Missile), 16);
    EXPECT_EQ(renderer->CountOf(Group::Shell), 28);
    EXPECT_EQ(renderer->CountOf(Group::DebrisGroup, 6), 120);
    // Debris is limited per mesh and not as a whole: 8 meshes of 120 instances make 960.
    EXPECT_EQ(renderer->DebrisCount(), 960);
    EXPECT_EQ(renderer->DroppedPrimitives(), expected);
    // Counts the slots in use, 3 groups and 8 debris meshes, and not the instances in them.
    EXPECT_EQ(renderer->InstancedDrawCount(), 11);
    // The kept instances are the first ones, in order.
    EXPECT_EQ(renderer->LocalOf(Group::Missile, 15), Matrix4x4::Translate({15, 0, 0}));
    EXPECT_EQ(renderer->ParamsOf(Group::Shell, 27), Vector4(27, 1, 0, 0));
    EXPECT_EQ(renderer->ParamsOf(Group::DebrisGroup, 119, 5), Vector4(0, 0, 5, 1));
    // Index 28 is one past the last shell kept, and reading there yields zeros.
    EXPECT_EQ(renderer->ParamsOf(Group::Shell, 28), Vector4());

    renderer->Begin();
    EXPECT_EQ(renderer->DroppedPrimitives(), 0);
    EXPECT_EQ(renderer->InstancedDrawCount(), 0);
    EXPECT_EQ(renderer->Clip().QuadCount(), 0);
    EXPECT_EQ(renderer->DebrisCount(), 0);
    // Mesh 9 is clamped to the last debris slot, so the instance is stored under mesh 7 and not
    // dropped.
    renderer->AddInstance(Group::DebrisGroup, Matrix4x4::Identity(), {}, 9);
    renderer->AddInstance(Group::Fireball, Matrix4x4::Identity(), {});
    EXPECT_EQ(renderer->CountOf(Group::DebrisGroup, 7), 1);
    EXPECT_EQ(renderer->InstancedDrawCount(), 2);
    EXPECT_EQ(renderer->DroppedPrimitives(), 0);
}

class FxRendererHeadlessDraws : public RenderTest
{
};

TEST_F(FxRendererHeadlessDraws, SubmitDrawsNothingAndChangesNoCount)
{
    const auto renderer = FxRenderer::CreateHeadless();
    renderer->Begin();
    OverFill(*renderer, 1);
    const int32_t dropped = renderer->DroppedPrimitives();
    // A headless renderer records no draws, and Submit leaves quads, instances and drops as they
    // were; it is Begin that clears them.
    renderer->Submit(Matrix4x4::Identity(), Bounds({}, {1, 1, 1}), 3);
    EXPECT_EQ(Platform::Graphics::CurrentFrame().Count(), 0);
    EXPECT_EQ(renderer->DroppedPrimitives(), dropped);
    EXPECT_EQ(renderer->Clip().QuadCount(), 432);
    EXPECT_EQ(renderer->CountOf(Group::Shell), 28);
    EXPECT_TRUE(renderer->Clip().Upload({}));
    EXPECT_EQ(renderer->Rect(FxSequence::Fireball, 0), Vector4());
}

TEST_F(FxRendererHeadlessDraws, TheShippedEffectAssetsMakeARendererThatDrawsEveryBatchAndGroup)
{
    // Loads the repository's own effect assets instead of generated ones, so a problem with them
    // shows up as an incomplete kit or a logged warning.
    Platform::Resources::SetDefaultRoot(RepositoryResourceRoot());
    FxKit::ResetWarnings();
    // Declared ahead of Create because it has to be listening while the kit loads.
    Platform::Log::Capture log;
    auto renderer = FxRenderer::Create();
    Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->Kit()->IsComplete());
    EXPECT_TRUE(log.Texts(Platform::LogLevel::Warning).empty());
    EXPECT_TRUE(renderer->ClipMeshMaterial()->Values().Has(Platform::ShaderProperty::ToId("_FrameRect")));
    renderer->Begin();
    OverFill(*renderer, 0);
    renderer->Submit(Matrix4x4::Identity(), Bounds({}, {1, 1, 1}), 0);
    // Three batch draws plus one per slot. GroupCount counts slots and not Group values, so debris
    // contributes eight, one per mesh.
    EXPECT_EQ(Platform::Graphics::CurrentFrame().Count(), 3 + FxRenderer::GroupCount);
    renderer->Dispose();
    FxKit::ResetWarnings();
}

// --- FxRenderer: the real one, on its own effect resources ------------------------------------

// A manifest of three sequences; the solid one carries the solid patch unless left out.
std::string Manifest(bool solid)
{
    // Fireball has two frames and crater one. The flare is left out, which gives the tests a
    // sequence that cannot be found.
    std::string sequences = R"({"id": "fireball", "blend": "clip", "frames": 2, "fps": 10,
        "rects": [{"uv": [0, 0, 0.25, 0.25]}, {"uv": [0.25, 0, 0.5, 0.25]}]},
      {"id": "crater", "blend": "multiply", "rects": [{"uv": [0.5, 0.5, 0.75, 0.75]}]})";
    if (solid)
    {
        // The leading comma keeps the list valid JSON once this entry is appended. solidUv ends at
        // 0.95 and the rect at 1, so a test can tell which of the two was used.
        sequences += R"(, {"id": "solid", "blend": "any", "rects": [{"uv": [0.9, 0.9, 1, 1]}],
          "solidUv": [0.9, 0.9, 0.95, 0.95]})";
    }
    return R"({"format": "duskvane-fx/1", "atlas": {"sizePx": 64, "sequences": [)" + sequences + "]}}";
}

class FxRendererTest : public RenderTest
{
protected:
    // The base set-up runs first. After that resources are looked up in the temporary folder,
    // which holds no effect assets until a test calls WriteAssets.
    void SetUp() override
    {
        RenderTest::SetUp();
        FxKit::ResetWarnings();
        Platform::Resources::SetDefaultRoot(folder.Path());
    }

    void TearDown() override
    {
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
        FxKit::ResetWarnings();
        RenderTest::TearDown();
    }

    // Every effect asset but the ones named.
    void WriteAssets(bool solid = true, bool atlas = true, const std::string& skipMesh = {})
    {
        // Has to be written before CreateQuietly runs, since creation reads what the folder holds
        // at that time.
        folder.Write("Fx/fx.json", Manifest(solid));
        if (atlas)
        {
            folder.Write("Fx/fx_atlas.png", ReadRepositoryFile("Pieces/skimmer_albedo.png"));
        }
        for (int32_t m = 0; m < FxMeshes::Count; ++m)
        {
            // The name has no folder or extension, so skipMesh is given in the same form, such as
            // fx_shell.
            const std::string file(*FxMeshes::FileName(static_cast<FxMesh>(m)));
            if (file != skipMesh)
            {
                // Every mesh is the same unit cube; the tests tell them apart by mesh object and
                // not by shape.
                folder.Write("Fx/" + file + ".bytes", DvmsBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
            }
        }
    }

    std::unique_ptr<FxRenderer> CreateQuietly()
    {
        // The return value is built before the capture is destroyed, so the whole of the creation
        // runs under it.
        Platform::Log::Capture quiet;
        return FxRenderer::Create();
    }

    TempFolder folder;
};

TEST_F(FxRendererTest, CreateBuildsTheNamedBatchesAndFiveConfiguredMaterials)
{
    WriteAssets();
    const auto renderer = CreateQuietly();
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->Headless());
    ASSERT_NE(renderer->Kit(), nullptr);
    EXPECT_EQ(renderer->Clip().Mesh()->Name(), "Duskvane.Fx.ClipBatch");
    EXPECT_EQ(renderer->Additive().Mesh()->Name(), "Duskvane.Fx.AdditiveBatch");
    EXPECT_EQ(renderer->Multiply().Mesh()->Name(), "Duskvane.Fx.MultiplyBatch");
    // Capacity counts vertices, four to a quad: 432 + 96 + 16 = 544 quads make 2176 vertices.
    EXPECT_EQ(renderer->Clip().Capacity() + renderer->Additive().Capacity() + renderer->Multiply().Capacity(),
              FxRenderer::MaxBatchVertices);

    const int32_t pivot = Platform::ShaderProperty::ToId("_VertexPivot");
    const int32_t frameRect = Platform::ShaderProperty::ToId("_FrameRect");
    struct Expected
    {
        Platform::Material* material;
        std::string_view shader;
        float vertexPivot; // negative: not set
    };
    // The clip shader serves two materials, told apart by _VertexPivot: 1 for the batch, whose
    // vertices each store a pivot, and 0 for the instanced meshes.
    const Expected all[] = {
        {renderer->ClipBatchMaterial(), "Duskvane/FxClip", 1.0f},
        {renderer->ClipMeshMaterial(), "Duskvane/FxClip", 0.0f},
        {renderer->AdditiveBatchMaterial(), "Duskvane/FxAdditive", 1.0f},
        {renderer->MultiplyBatchMaterial(), "Duskvane/FxMultiply", 1.0f},
        {renderer->FireballMaterial(), "Duskvane/FxFireball", -1.0f},
    };
    for (const Expected& e : all)
    {
        ASSERT_NE(e.material, nullptr) << e.shader;
        EXPECT_EQ(e.material->Shader()->Name(), e.shader);
        EXPECT_TRUE(e.material->InstancingEnabled()) << e.shader;
        EXPECT_EQ(e.material->GetFloat(Presentation::ViewUniforms::ProjectId), 1.0f) << e.shader;
        EXPECT_EQ(e.material->GetFloat(Presentation::ViewUniforms::PivotRiseId), 1.0f) << e.shader;
        EXPECT_EQ(e.material->GetFloat(Presentation::ViewUniforms::LayerId), 6.0f) << e.shader;
        EXPECT_EQ(e.material->GetTexture(FxKit::BaseMapId), renderer->Kit()->Atlas()) << e.shader;
        if (e.vertexPivot >= 0.0f)
        {
            // Has is checked along with the value, because a 0 read back might be a default and
            // not something that was set.
            EXPECT_TRUE(e.material->Values().Has(pivot)) << e.shader;
            EXPECT_EQ(e.material->GetFloat(pivot), e.vertexPivot) << e.shader;
        }
    }
    Platform::Material& mesh = *renderer->ClipMeshMaterial();
    EXPECT_EQ(mesh.GetFloat(Platform::ShaderProperty::ToId("_LightAmount")), 1.0f);
    // The expected rect is the manifest's solidUv. The batch material has no such value, because
    // batch vertices bring their own rects.
    EXPECT_EQ(mesh.GetVector(frameRect), Vector4(0.9f, 0.9f, 0.95f, 0.95f));
    EXPECT_FALSE(renderer->ClipBatchMaterial()->Values().Has(frameRect));
    EXPECT_EQ(renderer->Rect(FxSequence::Fireball, 1), Vector4(0.25f, 0, 0.5f, 0.25f));
    // The manifest has no flare, and an absent sequence reads as zeros.
    EXPECT_EQ(renderer->Rect(FxSequence::Flare, 0), Vector4());
}

TEST_F(FxRendererTest, CreateRefusesWithoutAtlasOrWithAMissingShader)
{
    WriteAssets(true, false);
    EXPECT_EQ(CreateQuietly(), nullptr);
    // The missing atlas is remembered as missing until the loaded resources are forgotten.
    Platform::RenderResources::UnloadAll();

    WriteAssets();
    for (const std::string_view shader : {FxKit::ClipShaderName, FxKit::AdditiveShaderName,
                                          FxKit::MultiplyShaderName, FxKit::FireballShaderName})
    {
        // One shader at a time is marked unsupported and then restored, so each refusal can be put
        // down to that shader alone.
        Platform::Graphics::Headless().SetShaderSupported(shader, false);
        EXPECT_EQ(CreateQuietly(), nullptr) << shader;
        Platform::Graphics::Headless().SetShaderSupported(shader, true);
    }
    // Success with every shader back shows that the written assets did not cause the refusals
    // above.
    EXPECT_NE(CreateQuietly(), nullptr);
}

TEST_F(FxRendererTest, WithoutASolidPatchTheMeshMaterialKeepsItsDefaultFrame)
{
    // The solid entry is optional: creation still succeeds, and the frame rect stays unset on the
    // mesh material.
    WriteAssets(false);
    const auto renderer = CreateQuietly();
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->ClipMeshMaterial()->Values().Has(Platform::ShaderProperty::ToId("_FrameRect")));
}

// The draws of the frame being recorded.
std::vector<DrawSubmission> Draws()
{
    // Reads the frame in progress, so it has to be called before EndFrame.
    const auto all = Platform::Graphics::CurrentFrame().Submissions();
    return {all.begin(), all.end()};
}

TEST_F(FxRendererTest, SubmitDrawsBatchesThenGroupsInOrderWithTheEffectsTransform)
{
    WriteAssets();
    const auto renderer = CreateQuietly();
    ASSERT_NE(renderer, nullptr);
    const FxKit& kit = *renderer->Kit();
    renderer->Begin();
    // Quads and instances are added in another order than the expected draws, so the order checked
    // below must come from Submit and not from the calls.
    renderer->Additive().Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    renderer->Clip().Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    renderer->Multiply().Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    const Matrix4x4 local = Matrix4x4::Translate({0, 1, 0});
    renderer->AddInstance(Group::DebrisGroup, local, {7, 0, 0, 1}, 7);
    renderer->AddInstance(Group::Shell, local, {2, 0, 0, 1});
    renderer->AddInstance(Group::Fireball, local, {0.5f, 0.13f, 0, 0});
    renderer->AddInstance(Group::Fireball, local, {0.25f, 0.26f, 0, 0});
    renderer->AddInstance(Group::Missile, local, {1, 0, 0, 1});
    renderer->AddInstance(Group::DebrisGroup, local, {3, 0, 0, 1}, 0);

    // A quarter turn about y and a shift along x: the box's extents swap x and z.
    const Matrix4x4 toWorld = Matrix4x4::TRS({1, 0, 0}, Quaternion::AngleAxis(90, {0, 1, 0}), {1, 1, 1});
    // The second argument is the full size, so the extents start as (1, 0.5, 0.25). The quarter
    // turn makes them (0.25, 0.5, 1), and the shift moves the centre to x = 1.
    const Bounds localBounds({0, 0, 0}, {2, 1, 0.5f});
    renderer->Submit(toWorld, localBounds, 5);

    const std::vector<DrawSubmission> draws = Draws();
    struct Expected
    {
        Platform::Mesh* mesh;
        Platform::Material* material;
        int32_t instances; // 0 for a plain mesh draw
        int32_t propertyId;
        // Length of the parameter array, which is the capacity of the slot and not its instance
        // count: two fireballs still send 12 entries.
        int32_t arraySize;
    };
    // Clip comes first, then multiply and additive, then the slots in use by slot number, which
    // puts debris 0 ahead of debris 7. Fireballs pass their parameters under a different property
    // than the other groups.
    const Expected expected[] = {
        {renderer->Clip().Mesh(), renderer->ClipBatchMaterial(), 0, 0, 0},
        {renderer->Multiply().Mesh(), renderer->MultiplyBatchMaterial(), 0, 0, 0},
        {renderer->Additive().Mesh(), renderer->AdditiveBatchMaterial(), 0, 0, 0},
        {kit.MeshOf(FxMesh::FireballIco), renderer->FireballMaterial(), 2, FxKit::FxInstanceId, 12},
        {kit.MeshOf(FxMesh::Missile), renderer->ClipMeshMaterial(), 1, FxKit::FxColorId, 16},
        {kit.MeshOf(FxMesh::Shell), renderer->ClipMeshMaterial(), 1, FxKit::FxColorId, 28},
        {kit.MeshOf(FxMesh::Debris0), renderer->ClipMeshMaterial(), 1, FxKit::FxColorId, 120},
        {kit.MeshOf(FxMesh::Debris7), renderer->ClipMeshMaterial(), 1, FxKit::FxColorId, 120},
    };
    ASSERT_EQ(draws.size(), std::size(expected));
    for (std::size_t i = 0; i < draws.size(); ++i)
    {
        const DrawSubmission& draw = draws[i];
        const Expected& e = expected[i];
        ASSERT_NE(e.mesh, nullptr) << i;
        EXPECT_EQ(draw.Mesh.Get(), e.mesh) << i;
        EXPECT_EQ(draw.Material.Get(), e.material) << i;
        EXPECT_EQ(draw.Layer, 5) << i;
        EXPECT_FALSE(draw.CastShadows || draw.ReceiveShadows || draw.LightProbes || draw.ReflectionProbes)
            << i;
        EXPECT_NEAR(draw.WorldBounds.center.x, 1.0f, 1e-5f) << i;
        EXPECT_NEAR(draw.WorldBounds.extents.x, 0.25f, 1e-5f) << i;
        EXPECT_NEAR(draw.WorldBounds.extents.y, 0.5f, 1e-5f) << i;
        EXPECT_NEAR(draw.WorldBounds.extents.z, 1.0f, 1e-5f) << i;
        // Batch quads share the effect's local space, so one matrix places the whole mesh and
        // there are no instance matrices to check.
        if (e.instances == 0)
        {
            EXPECT_EQ(draw.Kind, DrawKind::Mesh) << i;
            EXPECT_EQ(draw.ObjectToWorld, toWorld) << i;
            continue;
        }
        EXPECT_EQ(draw.Kind, DrawKind::Instanced) << i;
        EXPECT_EQ(draw.InstanceCount, e.instances) << i;
        const auto matrices = Platform::Graphics::CurrentFrame().InstanceMatrices(draw);
        ASSERT_EQ(matrices.size(), static_cast<std::size_t>(e.instances)) << i;
        // The effect's transform is multiplied in front of the instance's own matrix, so the local
        // offset (0, 1, 0) ends up at (1, 1, 0).
        EXPECT_EQ(matrices[0], toWorld * local) << i;
        const Platform::PropertyBlock* block = Platform::Graphics::CurrentFrame().PropertiesOf(draw);
        ASSERT_NE(block, nullptr) << i;
        EXPECT_EQ(block->VectorArray(e.propertyId).size(), static_cast<std::size_t>(e.arraySize)) << i;
    }
    const Platform::PropertyBlock& fireballs = *Platform::Graphics::CurrentFrame().PropertiesOf(draws[3]);
    EXPECT_EQ(fireballs.VectorArray(FxKit::FxInstanceId)[1], Vector4(0.25f, 0.26f, 0, 0));
    const Platform::PropertyBlock& debris7 = *Platform::Graphics::CurrentFrame().PropertiesOf(draws[7]);
    EXPECT_EQ(debris7.VectorArray(FxKit::FxColorId)[0], Vector4(7, 0, 0, 1));
    // Five slots are in use: fireball, missile, shell, debris 0 and debris 7. The second fireball
    // shares a draw with the first.
    EXPECT_EQ(renderer->InstancedDrawCount(), 5);
}

TEST_F(FxRendererTest, EmptyBatchesAndGroupsWithoutTheirMeshAreSkipped)
{
    // Leaving out one mesh does not stop creation, unlike a missing atlas or an unsupported
    // shader.
    WriteAssets(true, true, "fx_shell");
    const auto renderer = CreateQuietly();
    ASSERT_NE(renderer, nullptr);
    renderer->Begin();
    renderer->Clip().Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    renderer->Submit(Matrix4x4::Identity(), Bounds({}, {1, 1, 1}), 0);
    EXPECT_EQ(Platform::Graphics::CurrentFrame().Count(), 1);
    // Closes the recorded frame, so the draws read after the next Submit belong to that frame
    // alone.
    Platform::Graphics::EndFrame();

    // The next frame has no quads: the batch mesh is emptied and not drawn.
    renderer->Begin();
    renderer->AddInstance(Group::Shell, Matrix4x4::Identity(), {});
    renderer->AddInstance(Group::Missile, Matrix4x4::Identity(), {});
    renderer->Submit(Matrix4x4::Identity(), Bounds({}, {1, 1, 1}), 0);
    const std::vector<DrawSubmission> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].Mesh.Get(), renderer->Kit()->MeshOf(FxMesh::Missile));
    EXPECT_EQ(renderer->Clip().Mesh()->VertexCount(), 0);
    // The shell instance is skipped at Submit for want of a mesh, but it still counts as stored.
    EXPECT_EQ(renderer->CountOf(Group::Shell), 1);
}

TEST_F(FxRendererTest, DisposeLetsGoOfEverythingAndDrawsNoMore)
{
    WriteAssets();
    const auto renderer = CreateQuietly();
    ASSERT_NE(renderer, nullptr);
    renderer->Dispose();
    EXPECT_EQ(renderer->Kit(), nullptr);
    EXPECT_EQ(renderer->ClipBatchMaterial(), nullptr);
    EXPECT_EQ(renderer->FireballMaterial(), nullptr);
    EXPECT_EQ(renderer->Clip().Mesh(), nullptr);
    EXPECT_EQ(renderer->Rect(FxSequence::Fireball, 0), Vector4());
    // The calls of a frame can still be made after Dispose, but Submit then records no draw. A
    // second Dispose is allowed as well.
    renderer->Begin();
    renderer->Clip().Billboard({}, {1, 0, 0}, {0, 1, 0}, 1, 1, RectA, 0, 1, Tint);
    renderer->AddInstance(Group::Missile, Matrix4x4::Identity(), {});
    renderer->Submit(Matrix4x4::Identity(), Bounds({}, {1, 1, 1}), 0);
    EXPECT_EQ(Platform::Graphics::CurrentFrame().Count(), 0);
    renderer->Dispose();
}

TEST_F(FxRendererTest, AFrameAtFullCapacityAllocatesNothingOnceWarm)
{
    WriteAssets();
    const auto renderer = CreateQuietly();
    ASSERT_NE(renderer, nullptr);
    const auto headless = FxRenderer::CreateHeadless();
    const Bounds bounds({}, {4, 4, 4});
    // The measured frame runs this lambda too, so nothing added to it may allocate on the heap.
    // The braced list of two pointers does not.
    const auto frame = [&]
    {
        for (FxRenderer* r : {renderer.get(), headless.get()})
        {
            r->Begin();
            OverFill(*r, 0);
            r->Submit(Matrix4x4::Identity(), bounds, 0);
        }
        Platform::Graphics::EndFrame();
    };
    // Early frames may still grow buffers, so three rounds run before the counting starts.
    for (int i = 0; i < 3; ++i)
    {
        frame();
    }
    // Allocations count from here to Close, so nothing but the one frame belongs between them.
    Testing::AllocationScope scope;
    frame();
    EXPECT_EQ(scope.Close(), 0);
    EXPECT_EQ(renderer->DroppedPrimitives(), 0);
    // EndFrame has already run, so the draws are found in LastFrame. The headless renderer adds
    // none to the total.
    EXPECT_EQ(Platform::Graphics::LastFrame().Count(), 3 + FxRenderer::GroupCount);
}

} // namespace
} // namespace Duskvane::Tests
