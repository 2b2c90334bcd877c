/*
 * Checks what becomes of draws between submission and the finished frame. Draws come from direct
 * Graphics calls or from renderer components in a scene; Graphics::EndFrame orders them by render
 * queue, presents the frame to the current backend and leaves it readable through
 * Graphics::LastFrame. The fixture supplies a scene and two materials whose queues fix the drawing
 * order, so tests can address submissions by index. Graphics and the shader globals are reached
 * through static calls, so a test that swaps the backend has to put it back.
 */
#include "Platform/Render/FrameStatRecorder.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/LineStrip.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/ShaderGlobals.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Render/SkinnedMeshRenderer.h"
#include "Platform/Scene/Scene.h"

#include "Contracts/Errors.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using namespace Platform;

// A quad (4 vertices, 2 triangles) and a triangle as two sub-meshes of 7 vertices.
std::unique_ptr<Mesh> MakeMesh(const char* name, bool twoSubMeshes = false)
{
    // All seven vertices are uploaded even without the second sub-mesh, so the bounds span (0,0,0)
    // to (3,1,1) in both forms. The frame statistics still count four vertices for sub-mesh 0, the
    // ones its indices use.
    auto mesh = std::make_unique<Mesh>(name);
    const std::array<Vector3, 7> positions{Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 1),
                                           Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(2, 1, 0),
                                           Vector3(3, 0, 0)};
    mesh->SetVertices(positions);
    const std::array<int32_t, 6> quad{0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(quad, 0);
    if (twoSubMeshes)
    {
        mesh->SetSubMeshCount(2);
        const std::array<int32_t, 3> tri{4, 5, 6};
        mesh->SetTriangles(tri, 1);
    }
    return mesh;
}

// A fake backend that notes what it was handed.
class RecordingBackend final : public IRenderBackend
{
public:
    std::string_view Name() const noexcept override { return "Recording"; }
    // Refusing every shader lets a test see that Shader::IsSupported depends on the current
    // backend, while draws still arrive in Present.
    bool SupportsShader(const Shader&) const override { return false; }
    bool SupportsTextureFormat(TextureFormat) const override { return true; }
    void Present(const RenderFrame& frame) override
    {
        draws.push_back(frame.Count());
        indices.push_back(frame.Index());
    }
    std::vector<int32_t> draws;
    std::vector<int64_t> indices;
};

// Holds the scene and the two materials the tests share. relief sorts before overlay, and several
// tests index Submissions() on that basis, so changing either queue can swap what they find.
class FrameTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        overlay = std::make_unique<Material>(RequireShader("Duskvane/Overlay"), "Duskvane.TopOverlay");
        overlay->SetRenderQueue(3050);
        relief = std::make_unique<Material>(RequireShader("Duskvane/ReliefLit"), "Duskvane.Scenery");
        relief->SetRenderQueue(2000);
    }
    void TearDown() override
    {
        // Unloaded here and not left to the destructor, so that it happens before the base
        // teardown and while the materials the renderers point to still exist.
        scene.Unload();
        RenderTest::TearDown();
    }

    Scene scene;
    std::unique_ptr<Material> overlay;
    std::unique_ptr<Material> relief;
};

// Follows two direct draws through one frame: recorded in the current frame, shielded from the
// caller's later changes, readable in LastFrame after EndFrame, and gone after the next one.
TEST_F(FrameTest, OneFrameDrawsAreRecordedInspectableAndClearedNextFrame)
{
    const auto sphere = MakeMesh("HandMaskSphere");
    const auto quad = MakeMesh("DiveDeskWindow");
    // The array is longer than the 37 instances requested below, so the count passed, not the
    // length of the array, must decide how many are drawn.
    std::array<Matrix4x4, 1000> matrices{};
    for (std::size_t i = 0; i < matrices.size(); ++i)
    {
        matrices[i] = Matrix4x4::Translate({static_cast<float>(i), 0, 0});
    }
    PropertyBlock block;
    const int32_t fxColor = ShaderProperty::ToId("_FxColor");
    std::vector<Vector4> params(12, Vector4(1, 1, 1, 1));
    block.SetVectorArray(fxColor, params);

    DrawSettings instanced;
    instanced.Material = relief.get();
    instanced.Layer = 5;
    instanced.CastShadows = false;
    instanced.ReceiveShadows = false;
    // Bounds takes a full size, so 2000 becomes the half-extent of 1000 checked later. A draw that
    // gives no bounds gets the mesh's own, moved by its matrix.
    instanced.WorldBounds = Bounds(Vector3::Zero(), Vector3(2000, 2000, 2000));
    instanced.PropertyBlock = &block;
    Graphics::SubmitInstanced(instanced, *sphere, 0, matrices, 37);

    DrawSettings window;
    window.Material = overlay.get();
    window.LightProbes = false;
    window.ReflectionProbes = false;
    const Matrix4x4 placed = Matrix4x4::Translate({0, 0.75f, 0});
    Graphics::SubmitMesh(window, *quad, 0, placed);
    EXPECT_EQ(Graphics::CurrentFrame().Count(), 2);

    // What the caller changes after the draw does not reach the recorded one.
    params.assign(12, Vector4(0, 0, 0, 0));
    block.SetVectorArray(fxColor, params);
    // Index 3 lies within the 37 submitted instances. If the frame kept the caller's memory, the
    // check below would find the identity instead of the translation by 3.
    matrices[3] = Matrix4x4::Identity();

    Graphics::EndFrame();
    const RenderFrame& frame = Graphics::LastFrame();
    ASSERT_EQ(frame.Count(), 2);
    const DrawSubmission& spheres = frame.Submissions()[0]; // queue 2000 before 3050
    EXPECT_EQ(spheres.Kind, DrawKind::Instanced);
    EXPECT_EQ(spheres.Mesh.Get(), sphere.get());
    EXPECT_EQ(spheres.Material.Get(), relief.get());
    EXPECT_EQ(spheres.InstanceCount, 37);
    EXPECT_EQ(spheres.Layer, 5);
    EXPECT_FALSE(spheres.CastShadows);
    EXPECT_FALSE(spheres.ReceiveShadows);
    EXPECT_EQ(spheres.WorldBounds.extents, Vector3(1000, 1000, 1000));
    EXPECT_EQ(frame.InstanceMatrices(spheres)[3], Matrix4x4::Translate({3, 0, 0}));
    ASSERT_NE(frame.PropertiesOf(spheres), nullptr);
    EXPECT_EQ(frame.PropertiesOf(spheres)->VectorArray(fxColor)[0], Vector4(1, 1, 1, 1));
    const DrawSubmission& desk = frame.Submissions()[1];
    EXPECT_EQ(desk.Kind, DrawKind::Mesh);
    EXPECT_EQ(desk.ObjectToWorld, placed);
    EXPECT_FALSE(desk.LightProbes);
    // The mesh centre is (1.5, 0.5, 0.5), and the matrix adds 0.75 to y, giving 1.25.
    EXPECT_EQ(desk.WorldBounds.center, Vector3(1.5f, 1.25f, 0.5f)) << "mesh bounds moved when none are given";
    EXPECT_EQ(frame.PropertiesOf(desk), nullptr);

    const FrameStatistics& stats = frame.Statistics();
    EXPECT_EQ(stats.DrawCalls, 2);
    EXPECT_EQ(stats.Batches, 2);
    // The quad is drawn 37 times by the instanced draw and once by the other: 76 triangles and 152
    // vertices. The instanced draw still counts as one draw call and one batch.
    EXPECT_EQ(stats.Triangles, 2 * 37 + 2);
    EXPECT_EQ(stats.Vertices, 4 * 37 + 4);
    EXPECT_EQ(stats.SetPassCalls, 2);

    EXPECT_EQ(Graphics::CurrentFrame().Count(), 0);
    Graphics::EndFrame();
    EXPECT_EQ(Graphics::LastFrame().Count(), 0) << "one-frame draws last one frame";
    EXPECT_EQ(Graphics::LastFrame().Statistics(), FrameStatistics{});
    EXPECT_EQ(Graphics::Headless().PresentedFrames(), 2);
}

TEST_F(FrameTest, DrawArgumentsAreChecked)
{
    const auto mesh = MakeMesh("M");
    std::array<Matrix4x4, 4> matrices{};
    DrawSettings params;
    EXPECT_THROW(Graphics::SubmitMesh(params, *mesh, 0, Matrix4x4::Identity()), ArgumentNullError);
    params.Material = overlay.get();
    EXPECT_THROW(Graphics::SubmitMesh(params, *mesh, 1, Matrix4x4::Identity()), ArgumentOutOfRangeError);
    // After the matrices come the instance count and the first matrix. Three from index 2 would
    // need five of the four matrices; two from index 2, further down, end exactly at the last one.
    EXPECT_THROW(Graphics::SubmitInstanced(params, *mesh, 0, matrices, 3, 2), ArgumentOutOfRangeError);
    EXPECT_THROW(Graphics::SubmitInstanced(params, *mesh, 0, matrices, -1), ArgumentOutOfRangeError);
    Graphics::SubmitInstanced(params, *mesh, 0, matrices, 0);
    EXPECT_EQ(Graphics::CurrentFrame().Count(), 0) << "no instances, no draw";
    Graphics::SubmitInstanced(params, *mesh, 0, matrices, 2, 2);
    EXPECT_EQ(Graphics::CurrentFrame().Count(), 1);
}

// Submits nothing by hand: the draws come from the scene's renderer when EndFrame runs. The
// recorded fields are compared with the renderer's settings, then a table of steps switches it off
// and on.
TEST_F(FrameTest, RenderersDrawOnlyWhileActiveEnabledAndNotForcedOff)
{
    const auto mesh = MakeMesh("Duskvane.Relief", true);
    SceneNode* node = scene.CreateNode("Relief");
    node->SetLocalPosition({0, 1, 0});
    node->SetLayer(3);
    node->AddComponent<MeshFilter>(mesh.get());
    auto* renderer = node->AddComponent<MeshRenderer>();
    // Materials match sub-meshes by position: relief draws the quad of sub-mesh 0, overlay the
    // triangle of sub-mesh 1.
    std::array<Material*, 2> materials{relief.get(), overlay.get()};
    renderer->SetSharedMaterials(materials);
    renderer->SetCastShadows(false);
    renderer->SetMotionVectors(false);
    renderer->SetSortingOrder(4);
    PropertyBlock tint;
    tint.SetColor(ShaderProperty::ToId("_BaseColor"), Color(1, 0, 0, 1));
    renderer->SetPropertyBlock(tint);

    Graphics::EndFrame();
    const RenderFrame& frame = Graphics::LastFrame();
    ASSERT_EQ(frame.Count(), 2);
    EXPECT_EQ(frame.Submissions()[0].Kind, DrawKind::Renderer);
    EXPECT_EQ(frame.Submissions()[0].Source, renderer);
    EXPECT_EQ(frame.Submissions()[0].SubMesh, 0);
    EXPECT_EQ(frame.Submissions()[0].Material.Get(), relief.get());
    EXPECT_EQ(frame.Submissions()[1].SubMesh, 1);
    EXPECT_EQ(frame.Submissions()[1].Material.Get(), overlay.get());
    EXPECT_EQ(frame.Submissions()[0].Layer, 3);
    EXPECT_EQ(frame.Submissions()[0].SortingOrder, 4);
    EXPECT_FALSE(frame.Submissions()[0].CastShadows);
    EXPECT_FALSE(frame.Submissions()[0].MotionVectors);
    EXPECT_EQ(frame.Submissions()[0].ObjectToWorld, Matrix4x4::Translate({0, 1, 0}));
    EXPECT_EQ(frame.PropertiesOf(frame.Submissions()[1])->GetColor(ShaderProperty::ToId("_BaseColor")),
              Color(1, 0, 0, 1));
    EXPECT_EQ(frame.Statistics().Triangles, 3);
    EXPECT_EQ(frame.Statistics().Vertices, 7);

    struct Step
    {
        const char* what;
        void (*apply)(SceneNode&, MeshRenderer&);
        int32_t draws;
    };
    // The steps build on one another, so their order matters. Each switch is put back before the
    // next is tried, which ties a failure to one switch. The last two are not undone: a single
    // material leaves sub-mesh 1 without one, so one draw remains, and a null material leaves
    // none.
    const Step steps[] = {
        {"forced off", [](SceneNode&, MeshRenderer& r) { r.SetForcedOff(true); }, 0},
        {"forced on again", [](SceneNode&, MeshRenderer& r) { r.SetForcedOff(false); }, 2},
        {"disabled", [](SceneNode&, MeshRenderer& r) { r.SetEnabled(false); }, 0},
        {"enabled", [](SceneNode&, MeshRenderer& r) { r.SetEnabled(true); }, 2},
        {"node inactive", [](SceneNode& n, MeshRenderer&) { n.SetActive(false); }, 0},
        {"node active", [](SceneNode& n, MeshRenderer&) { n.SetActive(true); }, 2},
        {"one material", [](SceneNode&, MeshRenderer& r) { r.SetSharedMaterial(r.SharedMaterial()); }, 1},
        {"no material", [](SceneNode&, MeshRenderer& r) { r.SetSharedMaterial(nullptr); }, 0},
    };
    for (const Step& step : steps)
    {
        step.apply(*node, *renderer);
        Graphics::EndFrame();
        EXPECT_EQ(Graphics::LastFrame().Count(), step.draws) << step.what;
    }
}

// Filter, renderer and recorded frame refer to meshes and materials without keeping them alive.
// Destroying the object turns the reference to null, and a renderer lacking either one adds no
// draw.
TEST_F(FrameTest, DestroyedMeshesAndMaterialsAreNotDrawnNorDangling)
{
    auto mesh = MakeMesh("Duskvane.Overlay");
    auto material = std::make_unique<Material>(*overlay);
    SceneNode* node = scene.CreateNode("TableOverlay");
    auto* filter = node->AddComponent<MeshFilter>(mesh.get());
    auto* renderer = node->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(material.get());

    material.reset();
    EXPECT_EQ(renderer->SharedMaterial(), nullptr);
    Graphics::EndFrame();
    EXPECT_EQ(Graphics::LastFrame().Count(), 0);

    renderer->SetSharedMaterial(overlay.get());
    Graphics::EndFrame();
    EXPECT_EQ(Graphics::LastFrame().Count(), 1);
    // Destroyed after the frame was recorded and before it is read, so the finished frame has to
    // drop its reference too.
    mesh.reset();
    EXPECT_EQ(filter->SharedMesh(), nullptr);
    EXPECT_EQ(Graphics::LastFrame().Submissions()[0].Mesh.Get(), nullptr)
        << "the recorded draw forgets it too";
    Graphics::EndFrame();
    EXPECT_EQ(Graphics::LastFrame().Count(), 0);

    scene.Destroy(node);
    Graphics::EndFrame(); // a destroyed renderer is no longer asked
    EXPECT_EQ(Graphics::LastFrame().Count(), 0);
}

TEST_F(FrameTest, LocalBoundsOverrideAndReset)
{
    const auto mesh = MakeMesh("Duskvane.Tile");
    SceneNode* node = scene.CreateNode("Tile");
    node->SetLocalScale({2, 2, 2});
    node->AddComponent<MeshFilter>(mesh.get());
    auto* renderer = node->AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer->LocalBounds(), mesh->Bounds());
    const Bounds widened({0, -1, 0}, {10, 4, 10});
    renderer->SetLocalBounds(widened);
    EXPECT_TRUE(renderer->HasLocalBoundsOverride());
    EXPECT_EQ(renderer->LocalBounds(), widened);
    // The size (10, 4, 10) means half-extents of (5, 2, 5), doubled by the node's scale of 2.
    EXPECT_EQ(renderer->WorldBounds().extents, Vector3(10, 4, 10));
    renderer->ResetLocalBounds();
    EXPECT_EQ(renderer->LocalBounds(), mesh->Bounds());

    auto* skinned = scene.CreateNode("Figure")->AddComponent<SkinnedMeshRenderer>();
    SceneNode* bone = scene.CreateNode("Hips");
    skinned->SetRootBone(bone);
    skinned->SetBoneInfluences(2);
    skinned->SetUpdateWhenOffscreen(false);
    EXPECT_EQ(skinned->RootBone(), bone);
    EXPECT_EQ(skinned->BoneInfluences(), 2);
    EXPECT_EQ(skinned->LocalBounds(), Bounds{});
    scene.Destroy(bone);
    EXPECT_EQ(skinned->RootBone(), nullptr);
}

TEST_F(FrameTest, LineStripsDrawWithTheirShape)
{
    SceneNode* node = scene.CreateNode("FarTarget");
    auto* line = node->AddComponent<LineStrip>();
    line->SetSharedMaterial(overlay.get());
    std::vector<Vector3> circle;
    // Forty steps of 0.157 radians stop one step short of a full turn, so the loop's closing
    // segment is about as long as the others.
    for (int i = 0; i < 40; ++i)
    {
        circle.emplace_back(0.022f * std::cos(static_cast<float>(i) * 0.157f), 0.0f,
                            0.022f * std::sin(static_cast<float>(i) * 0.157f));
    }
    line->SetPoints(circle);
    line->SetLoop(true);
    line->SetWorldSpace(false);
    line->SetWidth(0.004f);
    line->SetCapVertices(2);
    line->SetCastShadows(false);
    EXPECT_EQ(line->SegmentCount(), 40);
    EXPECT_EQ(line->ColorAt(0.5f), Color::White());
    // Moved after the points were set, so the centre expected near x = 1 has to come from the
    // node's transform.
    node->SetLocalPosition({1, 0, 0});

    Graphics::EndFrame();
    ASSERT_EQ(Graphics::LastFrame().Count(), 1);
    const DrawSubmission& draw = Graphics::LastFrame().Submissions()[0];
    EXPECT_EQ(draw.Kind, DrawKind::Line);
    EXPECT_EQ(draw.Source, line);
    // Two triangles for each of the 40 segments; the cap vertices set above add none to a closed
    // loop.
    EXPECT_EQ(draw.Triangles, 80);
    EXPECT_NEAR(draw.WorldBounds.center.x, 1.0f, 1e-3f) << "local points follow the node";

    line->SetLoop(false);
    // One point has no neighbour to join, so there is no segment and no draw. It also makes 0 the
    // last valid point index, hence the refusal of index 1 below.
    line->SetPointCount(1);
    EXPECT_EQ(line->SegmentCount(), 0);
    Graphics::EndFrame();
    EXPECT_EQ(Graphics::LastFrame().Count(), 0);
    EXPECT_THROW(line->SetPoint(1, {}), ArgumentOutOfRangeError);
}

// A recorder takes one sample per ended frame, keeps at most as many as its capacity and puts the
// oldest at index 0. A capacity of zero makes it invalid.
TEST_F(FrameTest, RecordersKeepTheNewestSamplesOfTheirStatistic)
{
    const auto mesh = MakeMesh("M");
    FrameStatRecorder draws(FrameStat::DrawCalls, 3);
    FrameStatRecorder triangles(FrameStat::Triangles, 4096);
    FrameStatRecorder invalid(FrameStat::Batches, 0);
    EXPECT_TRUE(draws.Valid());
    EXPECT_FALSE(invalid.Valid());
    DrawSettings params;
    params.Material = overlay.get();
    // Frame n submits n draws of two triangles. The recorder with room for three ends with 3, 4,
    // 5; the larger one keeps all five samples, starting with the 2 triangles of frame 1.
    for (int frame = 1; frame <= 5; ++frame)
    {
        for (int i = 0; i < frame; ++i)
        {
            Graphics::SubmitMesh(params, *mesh, 0, Matrix4x4::Identity());
        }
        Graphics::EndFrame();
    }
    ASSERT_EQ(draws.SampleCount(), 3);
    EXPECT_EQ(draws.Sample(0), 3);
    EXPECT_EQ(draws.Sample(2), 5);
    EXPECT_EQ(draws.LastValue(), 5);
    EXPECT_EQ(triangles.SampleCount(), 5);
    EXPECT_EQ(triangles.Sample(0), 2);
    EXPECT_EQ(invalid.SampleCount(), 0);
    EXPECT_THROW((void)draws.Sample(3), ArgumentOutOfRangeError);
    draws.Reset();
    EXPECT_EQ(draws.SampleCount(), 0);
}

// Changes are counted after sorting. In the order of submission the same three draws would need
// three changes.
TEST_F(FrameTest, SetPassCallsCountMaterialChangesInDrawingOrder)
{
    const auto mesh = MakeMesh("M");
    DrawSettings a;
    a.Material = relief.get();
    DrawSettings b;
    b.Material = overlay.get();
    // Recorded a, b, a: drawn by queue as a, a, b, so two material changes.
    Graphics::SubmitMesh(a, *mesh, 0, Matrix4x4::Identity());
    Graphics::SubmitMesh(b, *mesh, 0, Matrix4x4::Identity());
    Graphics::SubmitMesh(a, *mesh, 0, Matrix4x4::Identity());
    Graphics::EndFrame();
    EXPECT_EQ(Graphics::LastFrame().Statistics().SetPassCalls, 2);
    EXPECT_EQ(Graphics::LastFrame().Submissions()[2].Material.Get(), overlay.get());
}

TEST_F(FrameTest, AnotherBackendIsHandedTheFrames)
{
    RecordingBackend backend;
    // Graphics gets a plain pointer to a local object. The SetBackend(nullptr) at the end has to
    // run before backend goes out of scope, or the pointer would dangle; null selects the headless
    // backend again.
    Graphics::SetBackend(&backend);
    EXPECT_EQ(Graphics::Backend().Name(), "Recording");
    EXPECT_FALSE(RequireShader("Duskvane/Overlay")->IsSupported());
    const auto mesh = MakeMesh("M");
    DrawSettings params;
    params.Material = overlay.get();
    Graphics::SubmitMesh(params, *mesh, 0, Matrix4x4::Identity());
    Graphics::EndFrame();
    Graphics::EndFrame();
    // The second frame is empty but presented too. The indices rely on frame counting starting at
    // zero for this test.
    EXPECT_EQ(backend.draws, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(backend.indices, (std::vector<int64_t>{0, 1}));
    Graphics::SetBackend(nullptr);
    EXPECT_EQ(Graphics::Backend().Name(), "Headless");
}

// Globals are not tied to a frame: unlike direct draws, they survive EndFrame.
TEST_F(FrameTest, ShaderGlobalsAndKeywordsStayUntilWrittenAgain)
{
    const int32_t fog = ShaderProperty::ToId("_DvFog");
    const int32_t flatten = ShaderProperty::ToId("_DvFlatten");
    const int32_t floor = ShaderProperty::ToId("_DvFingerFloor");
    EXPECT_FALSE(ShaderGlobals::Has(fog));
    ShaderGlobals::SetVector(fog, Vector4(0.5f, 0.4f, 0.3f, 0.002f));
    const Matrix4x4 m = Matrix4x4::Scale({1, 0.1f, 1});
    ShaderGlobals::SetMatrix(flatten, m);
    ShaderGlobals::SetFloat(floor, 0.25f);
    ShaderGlobals::EnableKeyword("DUSKVANE_D24");
    Graphics::EndFrame();
    Graphics::EndFrame();
    EXPECT_EQ(ShaderGlobals::GetVector(fog), Vector4(0.5f, 0.4f, 0.3f, 0.002f));
    EXPECT_EQ(ShaderGlobals::GetMatrix(flatten), m);
    EXPECT_EQ(ShaderGlobals::GetFloat(floor), 0.25f);
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("DUSKVANE_D24"));
    ShaderGlobals::SetVector(fog, Vector4::Zero());
    ShaderGlobals::SetKeyword("DUSKVANE_D24", false);
    EXPECT_EQ(ShaderGlobals::GetVector(fog), Vector4::Zero());
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("DUSKVANE_D24"));
    EXPECT_EQ(ShaderGlobals::GetMatrix(ShaderProperty::ToId("_DvNeverWritten")), Matrix4x4::Identity());
}

TEST(TransformBounds, RotatesExtentsAndMovesTheCentre)
{
    // A box at the origin, half-extents (1, 0.5, 0.25), turned 90 degrees about Y and moved by +x.
    const Matrix4x4 m = Matrix4x4::TRS({1, 0, 0}, Quaternion::AngleAxis(90, Vector3::Up()), Vector3::One());
    // The quarter turn about Y swaps the x and z half-extents, 1 and 0.25, and leaves y at 0.5.
    // The centre starts at the origin, so it simply takes the translation. The tolerance allows
    // for rounding in the rotation.
    const Bounds b = TransformBounds(m, Bounds(Vector3::Zero(), Vector3(2, 1, 0.5f)));
    EXPECT_NEAR(b.center.x, 1.0f, 1e-6f);
    EXPECT_NEAR(b.extents.x, 0.25f, 1e-6f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-6f);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-6f);
}

} // namespace
} // namespace Duskvane::Tests
