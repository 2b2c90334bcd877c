// The presenter's view culling on the layered board: the lean of border scenery, the widened
// bounds of skinned figures given back exactly, the screen border built with the terrain, and a
// steady culled frame.

#include "Presentation/BoardPresenter.h"

#include "BoardPresenterFixture.h"
#include "../Interaction/FakeSimulationView.h"
#include "Platform/Animation/AnimationGraph.h"
#include "Platform/Math/Matrix4x4.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Render/SkinnedMeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/SceneRef.h"
#include "PackedScenario.h"
#include "Platform/Services/Log.h"
#include "Presentation/Pieces/RiggedFigure.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/Terrain/TerrainBorder.h"
#include "Presentation/Terrain/TerrainView.h"
#include "Support/AllocationScope.h"
#include "View/MapViewport.h"
#include "View/ViewCulling.h"
#include "View/ViewFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Presentation::BoardPresenter;
using Presentation::EntityVisual;

// Feeds chosen view frames to a real presenter over a faked simulation and checks what the
// flattened view leaves out and how far it widens renderer bounds. Most tests build a frame from a
// viewport, hand it over with SetScreenView and call RenderFrame, after which states, bounds and
// materials can be read. The lean formula is checked alone first, then skinned figures, a rigged
// figure linked to a visual, the border scenery and the allocations of repeated frames. The
// flatten feature is a static switch, so a test that flips it calls SetViewBlend or Initialize
// next to make the presenter act on it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

class BoardPresenterCullingTest : public BoardPresenterFixture
{
protected:
    BoardPresenterCullingTest() : BoardPresenterFixture(true) {}

    // The frame the view update hands the presenter: the viewport's window of 0.6 m by 0.4 m on
    // the table at zeta, centred on (xL, zL), at view lambda, for heights up to maxL.
    View::ViewFrame ViewportFrame(double zeta, double xL, double zL, double lambda, double maxL = 12.0) const
    {
        // The scenario is measured in millimetres and the viewport in logical metres, so a width
        // of 40000 mm goes in as 40. Callers give xL and zL in logical metres too, while entities
        // are added in millimetres: a view centred at 20 looks at a piece added at 20000.
        const double widthM = sim.ScenarioValue->WidthMm() / 1000.0;
        const double depthM = sim.ScenarioValue->DepthMm() / 1000.0;
        View::MapViewport viewport(widthM, depthM, 0.6, 0.4, zeta);
        viewport.JumpTo(xL, zL, 0.0);
        return View::ViewFrame::FromViewport(&viewport, lambda, 0.0, 0.0, -2.0, maxL, 0.06);
    }

    std::vector<const BoardPresenter::CullTarget*> BorderTargets() const
    {
        // The pointers lead into the presenter's own list of targets, so they hold only until that
        // list is rebuilt; fetch them again after a call to Initialize. Sea cells and land chunks
        // of the border both carry the ScreenBorder flag and come back together.
        std::vector<const BoardPresenter::CullTarget*> out;
        for (const BoardPresenter::CullTarget& t : presenter->CullTargets())
        {
            if (t.ScreenBorder)
            {
                out.push_back(&t);
            }
        }
        return out;
    }
};

// ImageLean needs just a frame and a box, so Initialize is not called here. The expected values
// follow one rule: measure the box's top and bottom from the plain Y0, scale by Zeta, add YOffset,
// and multiply the larger absolute distance by the cotangent of ThetaDeg.
TEST_F(BoardPresenterCullingTest, TheLeanOfABoxFollowsTheFramesHeightsWithSafeReadings)
{
    const double cot55 = 1.0 / std::tan(55.0 * std::acos(-1.0) / 180.0);
    struct Case
    {
        const char* what;
        double yOffset;
        double y0;
        double zeta;
        double theta;
        float bottom;
        float top;
        double expected;
    };
    // In the offset case the top at 0.01 doubles to 0.02 under a zeta of 2 and the offset of 0.005
    // is added unscaled, giving 0.025 times cot 55, about 0.0175. In the spanning case the plain
    // is at 0.01, so the bottom at -0.03 is 0.04 away and the top at 0.02 just 0.01, and the
    // bottom decides. Unusable readings fall back one by one: offset and plain to 0, zeta to 1,
    // and an infinite box to no lean.
    const Case cases[] = {
        {"a box above the plain leans by its top", 0.0, 0.0, 2.0, 55.0, 0.0f, 0.01f, 0.02 * cot55},
        {"a box below the plain leans by its bottom", 0.0, 0.0, 2.0, 55.0, -0.02f, -0.01f, 0.04 * cot55},
        {"the offset lifts the box", 0.005, 0.0, 2.0, 55.0, 0.0f, 0.01f, 0.025 * cot55},
        {"a box spanning the plain takes the larger side", 0.0, 0.01, 1.0, 55.0, -0.03f, 0.02f, 0.04 * cot55},
        {"a flat box at the plain does not lean", 0.0, 0.02, 1.0, 55.0, 0.02f, 0.02f, 0.0},
        {"a NaN offset reads 0", NaN, 0.0, 2.0, 55.0, 0.0f, 0.01f, 0.02 * cot55},
        {"an infinite plain reads 0", 0.0, Inf, 2.0, 55.0, 0.0f, 0.01f, 0.02 * cot55},
        {"a negative zeta reads 1", 0.0, 0.0, -3.0, 55.0, 0.0f, 0.01f, 0.01 * cot55},
        {"a NaN zeta reads 1", 0.0, 0.0, NaN, 55.0, 0.0f, 0.01f, 0.01 * cot55},
        {"a picture seen from straight above does not lean", 0.0, 0.0, 2.0, 90.0, 0.0f, 0.01f, 0.0},
        {"an infinite box gives 0", 0.0, 0.0, 2.0, 55.0, 0.0f, std::numeric_limits<float>::infinity(), 0.0},
    };
    for (const Case& c : cases)
    {
        // The fields are written directly rather than through a viewport, which lets the NaN,
        // infinite and negative readings into the frame. The box keeps the same x and z in each
        // case, so only its heights and the frame's settings vary.
        View::ViewFrame frame = View::ViewFrame::CreateDefault();
        frame.YOffset = c.yOffset;
        frame.Y0 = c.y0;
        frame.Zeta = c.zeta;
        frame.ThetaDeg = c.theta;
        presenter->SetScreenView(frame);
        Platform::Bounds box;
        box.SetMinMax({0.1f, c.bottom, 0.1f}, {0.2f, c.top, 0.2f});
        EXPECT_NEAR(c.expected, presenter->ImageLean(box), 1e-7) << c.what;
    }
}

// Widening has to start from the recorded first-seen bounds on each frame. If it started from the
// current LocalBounds, each of the 32 flattened frames up to the comparison would add the reach
// again and the box would keep growing.
TEST_F(BoardPresenterCullingTest, SkinnedBoundsAreWidenedWithoutCompoundingAndGivenBackExactly)
{
    presenter->Initialize(&sim, 0.025f);
    sim.Add(1, Side::Player, EntityType::Skimmer, {20000, 20000});
    presenter->RenderFrame(0.0f, 0.016f);
    EntityVisual* v = presenter->FindVisual(1);
    ASSERT_NE(nullptr, v);
    // A figure under the visual whose bounds are measured in a scaled, offset root bone.
    Platform::SceneNode* model = _scene.CreateNode("Figure", v->SceneTransform);
    Platform::SceneNode* bone = _scene.CreateNode("Root", model);
    // The bone's half scale means that a given reach in the model's space takes twice the number
    // in the bone's space, where this skin's bounds are measured. The lift of 0.002 keeps the
    // bone's origin apart from the model's, so mixing up the two spaces would show.
    bone->SetLocalPosition({0.0f, 0.002f, 0.0f});
    bone->SetLocalScale({0.5f, 0.5f, 0.5f});
    Platform::Mesh mesh("Body");
    const std::vector<Platform::Vector3> corners{{-0.004f, 0.0f, -0.004f}, {0.004f, 0.01f, 0.004f}};
    mesh.SetVertices(corners);
    auto* skin = model->AddComponent<Platform::SkinnedMeshRenderer>();
    skin->SetSharedMesh(&mesh);
    skin->SetRootBone(bone);
    const Platform::Bounds base({0.0f, 0.01f, 0.0f}, {0.02f, 0.02f, 0.02f});
    skin->SetLocalBounds(base);

    const View::ViewFrame frame = ViewportFrame(2.0, 20.0, 20.0, 0.0);
    presenter->SetScreenView(frame);
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_TRUE(presenter->SkinnedBase(*skin) == base) << "recorded as first seen";
    for (int32_t i = 0; i < 30; ++i)
    {
        presenter->RenderFrame(0.0f, 0.016f); // until the miniature has settled on the ground
    }
    const Platform::Bounds widened = skin->LocalBounds();
    EXPECT_GT(widened.extents.x, base.extents.x) << "widened by the picture's reach";
    EXPECT_GT(widened.extents.z, base.extents.z);
    EXPECT_LT(widened.Min().y, base.Min().y) << "down to below the table plane";
    presenter->RenderFrame(0.0f, 0.016f);
    // A hovering piece bobs, so its bounds move a little; they do not grow frame by frame.
    EXPECT_NEAR(widened.extents.x, skin->LocalBounds().extents.x, 1e-6f) << "widened from the first-seen bounds";
    EXPECT_NEAR(widened.extents.z, skin->LocalBounds().extents.z, 1e-6f);
    EXPECT_TRUE(presenter->SkinnedBase(*skin) == base) << "even after widening";
    // There is one record per renderer, not one per frame, so 32 flattened frames still leave a
    // single entry.
    EXPECT_EQ(1, presenter->SkinnedBaseCount());

    // Leaving the flattened view gives the first-seen bounds back.
    View::ViewFeatures::SetScreenFlatten(false);
    // No frame is rendered between leaving the view and the checks, so the bounds and the
    // forced-off flag must be back by the time SetViewBlend returns, not at the next RenderFrame.
    presenter->SetViewBlend(1.0f);
    EXPECT_TRUE(skin->LocalBounds() == base);
    EXPECT_FALSE(skin->ForcedOff());

    // A figure freed while the board stays is forgotten when the view is next left.
    View::ViewFeatures::SetScreenFlatten(true);
    presenter->SetViewBlend(1.0f);
    presenter->SetScreenView(frame);
    Platform::SceneNode* spare = _scene.CreateNode("Spare", v->SceneTransform);
    spare->AddComponent<Platform::SkinnedMeshRenderer>()->SetSharedMesh(&mesh);
    // The spare renderer gets an entry beside the first figure's, hence 2. Once it is destroyed,
    // leaving the view drops its entry but keeps that of the live figure, so the count falls to 1
    // and not to 0.
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(2, presenter->SkinnedBaseCount());
    _scene.Destroy(spare);
    View::ViewFeatures::SetScreenFlatten(false);
    presenter->SetViewBlend(1.0f);
    EXPECT_EQ(1, presenter->SkinnedBaseCount());

    // So does the board's teardown, which forgets every recorded renderer.
    View::ViewFeatures::SetScreenFlatten(true);
    presenter->SetViewBlend(1.0f);
    presenter->SetScreenView(frame);
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_FALSE(skin->LocalBounds() == base);
    // Building the board again may destroy the visual and the figure hanging under it, so the
    // renderer is followed through a reference that can tell whether it still exists. Its bounds
    // are compared only if it survived; the count of 0 must hold either way.
    const Platform::SceneRef<Platform::SkinnedMeshRenderer> held(skin);
    presenter->Initialize(&sim, 0.025f);
    EXPECT_EQ(0, presenter->SkinnedBaseCount());
    if (held.Get() != nullptr)
    {
        EXPECT_TRUE(held->LocalBounds() == base);
    }
}

// The piece itself stays 20 logical metres from the window's centre on x throughout, and only the
// figure linked to its visual stands inside. Culling must therefore consider the shown figure's
// bounds as well as the piece's own, or a figure still in view would vanish with its piece.
TEST_F(BoardPresenterCullingTest, AVisualIsShownWhileItsRiggedFigureReachesIntoTheWindow)
{
    presenter->Initialize(&sim, 0.025f);
    sim.Add(1, Side::Player, EntityType::Skimmer, {30000, 10000});
    presenter->RenderFrame(0.0f, 0.016f);
    presenter->SetScreenView(ViewportFrame(2.0, 10.0, 10.0, 0.0));
    presenter->RenderFrame(0.0f, 0.016f);
    EntityVisual* v = presenter->FindVisual(1);
    ASSERT_NE(nullptr, v);
    ASSERT_EQ(1, presenter->CulledEntities()) << "the piece lies beyond the window";

    // A figure standing at the window's centre, 10 logical metres into the map on each axis.
    Platform::SceneNode* model = _scene.CreateNode("Model", _world);
    // At 0.025 m of board per logical metre, 10 logical metres come to 0.25 m on x and z.
    model->SetLocalPosition({0.25f, 0.0f, 0.25f});
    Platform::Mesh body("Body");
    _scene.CreateNode("Body", model)->AddComponent<Platform::SkinnedMeshRenderer>()->SetSharedMesh(&body);
    auto* figure = model->AddComponent<Presentation::RiggedFigure>();
    auto manifest = std::make_shared<Presentation::RiggedFigure::Manifest>();
    manifest->id = "test";
    manifest->heightMm = 20.0f;
    {
        Platform::Log::Capture quiet; // no clips: the figure keeps its renderer and bounds but plays nothing
        figure->Initialise(manifest, model, false);
    }
    ASSERT_NE(nullptr, figure->Renderer());
    v->Figure = figure;
    v->FigureActive = true;
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(0, presenter->CulledEntities());
    ASSERT_EQ(1u, presenter->VisibleVisuals().size());
    EXPECT_FALSE(v->Renderer->ForcedOff());

    v->FigureActive = false;
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_EQ(1, presenter->CulledEntities()) << "only a figure that is shown counts";
    // The figure sits on a node outside the visual's own, so the link made by hand above is taken
    // off again before the board is torn down.
    v->Figure = nullptr;
}

// The border is made during Initialize, so its nodes and disabled renderers are checked before a
// frame is rendered. A chunk with a mesh gets one node sharing the terrain's own mesh and
// material, and a chunk without one gets no node.
TEST_F(BoardPresenterCullingTest, TheLayeredTerrainBuildsItsScreenBorderHiddenWithEveryChunk)
{
    presenter->Initialize(&sim, 0.025f);
    Presentation::TerrainView* terrain = presenter->Terrain();
    ASSERT_NE(nullptr, terrain);
    const Presentation::TerrainBorder* border = terrain->Border();
    ASSERT_NE(nullptr, border);
    Platform::SceneNode* root = terrain->Node().FindChild("ScreenBorder");
    ASSERT_NE(nullptr, root);
    EXPECT_GT(presenter->ScreenSeaCells(), 0) << "the border sea cut into cells";
    int32_t chunks = 0;
    for (int32_t c = 0; c < Presentation::TerrainBorder::ChunkCount; ++c)
    {
        const Platform::SceneNode* copy = root->FindChild("ScreenBorderChunk_" + std::to_string(c));
        if (border->ChunkMesh(c, 0) == nullptr)
        {
            EXPECT_EQ(nullptr, copy);
            continue;
        }
        ++chunks;
        ASSERT_NE(nullptr, copy) << c;
        EXPECT_EQ(border->ChunkMesh(c, 0), copy->GetComponent<Platform::MeshFilter>()->SharedMesh())
            << "the full-detail mesh";
        EXPECT_EQ(terrain->TerrainMaterial(), copy->GetComponent<Platform::MeshRenderer>()->SharedMaterial());
    }
    EXPECT_EQ(4, chunks) << "a map with land on every side";
    const std::vector<const BoardPresenter::CullTarget*> targets = BorderTargets();
    // A border target is either a sea cell or a land chunk, so the total must match exactly: 50
    // sea cells and 4 chunks would make 54 targets.
    ASSERT_EQ(static_cast<size_t>(presenter->ScreenSeaCells() + chunks), targets.size());
    for (const BoardPresenter::CullTarget* t : targets)
    {
        EXPECT_FALSE(t->Renderer->Enabled()) << "hidden until the flattened view has a frame";
        EXPECT_TRUE(t->Clippable && !t->Moving);
    }

    // Not flattened: the border is still built with the terrain, and stays hidden.
    View::ViewFeatures::SetScreenFlatten(false);
    presenter->Initialize(&sim, 0.025f);
    EXPECT_GT(presenter->ScreenSeaCells(), 0);
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_FALSE(presenter->ScreenBorderShown());
}

TEST_F(BoardPresenterCullingTest, BorderPiecesAreCulledOneByOneAndWidenedByTheirLean)
{
    presenter->Initialize(&sim, 0.025f);
    // Out at the widest view over a corner of the map, so that the border lies partly inside the
    // window; the frame's range ends at 1 m, below the border's hills.
    View::ViewFrame frame = ViewportFrame(0.5, 0.0, 0.0, 0.0);
    frame.SetHeights(0.0, 0.0, 0.5, 0.0);
    presenter->SetScreenView(frame);
    presenter->RenderFrame(0.0f, 0.016f);
    ASSERT_TRUE(presenter->ScreenBorderShown());
    // The reach belongs to the frame and is the same for all pieces, while the lean is worked out
    // from each piece's own heights. The matrix brings a piece's mesh bounds into the presenter's
    // space before ImageLean measures them.
    const double reach = View::ViewCulling::ImageReach(frame);
    const Platform::Matrix4x4 w = presenter->Node().WorldToLocalMatrix();
    int32_t counts[3] = {0, 0, 0};
    int32_t leaning = 0;
    for (const BoardPresenter::CullTarget* t : BorderTargets())
    {
        EXPECT_TRUE(t->Renderer->Enabled());
        // The state serves as an index, so the checks after the loop depend on the enum's order,
        // with Boundary at 1 and Outside at 2.
        ++counts[static_cast<int>(t->State)];
        EXPECT_EQ(t->State == View::ViewCullState::Outside, t->Renderer->ForcedOff());
        // A piece on the window's edge wears a clip clone that must lead back to the target's
        // Interior material. In the other states it wears Interior itself, even when forced off,
        // so no clone lingers once a piece has left the edge.
        if (t->State == View::ViewCullState::Boundary)
        {
            EXPECT_TRUE(presenter->ClipMaterials().IsClip(t->Renderer->SharedMaterial()));
            EXPECT_EQ(t->Interior, presenter->ClipMaterials().InteriorOf(t->Renderer->SharedMaterial()));
        }
        else
        {
            EXPECT_EQ(t->Interior, t->Renderer->SharedMaterial());
        }
        // Widened on x by the larger of the picture's reach and the piece's own lean.
        const Platform::Bounds mesh = t->Filter->SharedMesh()->Bounds();
        const Platform::Bounds b =
            BoardPresenter::TransformBounds(w * t->Renderer->Node().LocalToWorldMatrix(), mesh);
        const double lean = presenter->ImageLean(b);
        leaning += lean > reach ? 1 : 0;
        const double r = std::max(reach, lean);
        const Platform::Vector3 s = t->Renderer->Node().LossyScale();
        // LocalBounds is in the piece's own units, so the distance is divided by the node's scale:
        // 0.03 m on a node scaled by 0.5 widens the local box by 0.06. The floor of 1e-6 keeps a
        // zero scale from dividing by zero.
        const double sx = std::max(std::fabs(s.x), 1e-6f);
        const double sz = std::max(std::fabs(s.z), 1e-6f);
        EXPECT_NEAR(mesh.Min().x - r / sx, t->Renderer->LocalBounds().Min().x, 1e-5) << t->Renderer->Node().Name();
        EXPECT_NEAR(mesh.Max().z + r / sz, t->Renderer->LocalBounds().Max().z, 1e-5) << t->Renderer->Node().Name();
    }
    EXPECT_GT(counts[1], 0) << "some border pieces on the window's edge";
    EXPECT_GT(counts[2], 0) << "most outside";
    EXPECT_GT(leaning, 0) << "border hills standing above the frame's range lean further than the reach";

    // In the dive the border is hidden again.
    presenter->SetScreenView(ViewportFrame(3.0, 4.0, 4.0, 1.5));
    presenter->RenderFrame(0.0f, 0.016f);
    EXPECT_FALSE(presenter->ScreenBorderShown());
    for (const BoardPresenter::CullTarget* t : BorderTargets())
    {
        EXPECT_FALSE(t->Renderer->Enabled());
    }
}

TEST_F(BoardPresenterCullingTest, ASteadyCulledFrameAllocatesNothing)
{
    presenter->Initialize(&sim, 0.025f);
    for (int32_t i = 0; i < 12; ++i)
    {
        // The twelve pieces form a grid of four by three, so i = 7 stands at x 22000 and z 12000.
        // The spread lets a small window take in some and leave out others.
        sim.Add(1 + i, i % 2 == 0 ? Side::Player : Side::Opponent, EntityType::Skimmer,
                {4000 + 6000 * (i % 4), 4000 + 8000 * (i / 4)});
    }
    presenter->RenderFrame(0.0f, 0.016f);
    EntityVisual* v = presenter->FindVisual(1);
    ASSERT_NE(nullptr, v);
    Platform::SceneNode* model = _scene.CreateNode("Figure", v->SceneTransform);
    Platform::Mesh mesh("Body");
    const std::vector<Platform::Vector3> corners{{-0.004f, 0.0f, -0.004f}, {0.004f, 0.01f, 0.004f}};
    mesh.SetVertices(corners);
    model->AddComponent<Platform::SkinnedMeshRenderer>()->SetSharedMesh(&mesh);
    // Two frames the view moves between: targets and visuals change state, swap to and from
    // their clip clones and have their bounds widened again.
    const View::ViewFrame a = ViewportFrame(3.0, 6.0, 6.0, 0.0);
    const View::ViewFrame b = ViewportFrame(2.5, 16.0, 12.0, 0.0);
    // The warm-up shows a, b, a, b, so whatever is made on first use for either view exists before
    // counting starts. It ends on b, which is why the counts taken next are those of b.
    for (int32_t i = 0; i < 4; ++i)
    {
        presenter->SetScreenView(i % 2 == 0 ? a : b);
        presenter->RenderFrame(0.0f, 0.016f);
    }
    ASSERT_GT(presenter->CulledEntities(), 0);
    const auto clipped = [&] {
        return std::count_if(presenter->CullTargets().begin(), presenter->CullTargets().end(),
                             [](const BoardPresenter::CullTarget& t) { return t.State == View::ViewCullState::Boundary; });
    };
    const auto atB = std::make_pair(presenter->CulledEntities(), clipped());
    presenter->SetScreenView(a);
    presenter->RenderFrame(0.0f, 0.016f);
    // If both views culled and clipped alike, switching between them might change nothing, and a
    // count of zero allocations would prove little.
    ASSERT_NE(atB, std::make_pair(presenter->CulledEntities(), clipped())) << "the two frames differ in what they show";
    // The view already shows a when counting starts, so the first pass repeats it and the next
    // five switch windows, covering both an unchanged frame and a changing one. Keep other work
    // out of the loop, since its allocations could be counted too.
    Testing::AllocationScope scope;
    for (int32_t i = 0; i < 6; ++i)
    {
        presenter->SetScreenView(i % 2 == 0 ? a : b);
        presenter->RenderFrame(0.0f, 0.016f);
    }
    EXPECT_EQ(0, scope.Close());
}

} // namespace
} // namespace Duskvane::Tests
