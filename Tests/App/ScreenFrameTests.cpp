/*
 * Exercises the frame around the flat picture: its placement on the board, the meshes and tints of
 * its parts, the power-on animation and its behaviour when resources are missing. The fixture
 * builds a board node, creates the frame under it and finds the parts by child name. Place sets
 * the geometry, and the setters and the animation then change tints, positions and enabled flags
 * that the tests read back from the renderers. Materials, bezel pieces, time and the resource root
 * are shared static state, so the fixture resets them around each test, and the captured log shows
 * which placements were accepted.
 */
#include "App/ScreenFrame.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Services/TempFolder.h"
#include "Support/AllocationScope.h"
#include "UI/BezelMesh.h"
#include "UI/UiMaterials.h"
#include "UI/UiPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using App::ScreenFrame;
using Platform::Color;
using Platform::MeshRenderer;
using Platform::Vector3;
using UI::UiMaterials;

// Infinity stands for a board with no rail in front of it. NaN stands for a broken measurement,
// which has to end in a defined value although every ordered comparison with it is false.
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Tests call Make themselves, because several need to change the board or the resources before the
// frame is created.
class ScreenFrameTest : public RenderTest
{
protected:
    void SetUp() override
    {
        // The base comes up first and goes down last, so that the resets here happen while its
        // render set-up is in place.
        RenderTest::SetUp();
        UiMaterials::Reset();
        UI::BezelMesh::ForgetPieces();
        Platform::Time::Reset();
        Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
        board = scene.CreateNode("BoardRoot");
    }
    void TearDown() override
    {
        UiMaterials::Reset();
        UI::BezelMesh::ForgetPieces();
        Platform::Time::Reset();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
        RenderTest::TearDown();
    }

    // Creates a frame and makes it the one that Part and MeshOf look into. A second call leaves
    // the earlier frame under the board and only moves the pointer.
    ScreenFrame* Make(float width = 0.8f, float depth = 0.45f, float clear = Inf)
    {
        frame = ScreenFrame::Create(*board, width, depth, clear);
        return frame;
    }
    // Returns null for a missing child, which lets tests assert that a part was left out. MeshOf
    // does not check for that and may only be used on parts that exist.
    MeshRenderer* Part(std::string_view name) const
    {
        Platform::SceneNode* node = frame->Node().FindChild(name);
        return node == nullptr ? nullptr : node->GetComponent<MeshRenderer>();
    }
    Platform::Mesh* MeshOf(std::string_view name) const { return Part(name)->Filter()->SharedMesh(); }
    // Reads the renderer's property block and not its material: the materials are shared, so each
    // part keeps its own colour in its block.
    static Color Tint(const MeshRenderer* renderer, int32_t id = UiMaterials::BaseColorId)
    {
        Platform::PropertyBlock block;
        renderer->GetPropertyBlock(block);
        return block.GetColor(id);
    }
    // Runs power-on frames of dt until the total time has passed.
    void RunFor(float seconds, float dt = 0.02f)
    {
        // Rounded, because a quotient such as 0.4 / 0.05 may land just below 8 in floats and would
        // lose a frame if truncated.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i)
        {
            scene.RunFrame(dt);
        }
    }
    std::vector<std::string> Infos() const { return log.Texts(Platform::LogLevel::Info); }

    // Declared before the scene and so destroyed after it, which keeps the capture open while the
    // scene is torn down.
    Platform::Log::Capture log;
    Platform::Scene scene;
    Platform::SceneNode* board = nullptr;
    ScreenFrame* frame = nullptr;
};

TEST_F(ScreenFrameTest, CreateDressesThePictureAndSleepsUntilPoweredOn)
{
    Make(0.8f, 0.45f, Inf);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("ScreenFrame", frame->Node().Name());
    EXPECT_EQ(board, frame->Node().Parent());
    // The frame's origin is the middle of the picture while the board's is at its corner, hence
    // half of 0.8 and half of 0.45.
    const Vector3 at = frame->Node().LocalPosition();
    EXPECT_FLOAT_EQ(0.4f, at.x);
    EXPECT_FLOAT_EQ(0.0f, at.y);
    EXPECT_FLOAT_EQ(0.225f, at.z);
    // A new frame counts as fully powered and stays disabled, so it costs no updates until PowerOn
    // enables it.
    EXPECT_FALSE(frame->Enabled());
    EXPECT_FALSE(frame->IsPoweringOn());
    EXPECT_EQ(1.0f, frame->Power01());
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_EQ(
        std::vector<std::string>{"[Screen] frame 0.800 x 0.450 m bezel=ok nearInset=0.0mm nearClear=inf"},
        Infos());

    // At rest only the shutter and the scan bar are off, as both belong to changes in progress.
    // The sorting orders stack sheen, edge glow and scan bar, in that order, over the parts at 0.
    const struct
    {
        const char* Part;
        const char* Mesh;
        int32_t Order;
        bool On;
    } parts[] = {{"Bezel", "ScreenBezel", 0, true},       {"Backing", "ScreenQuad", 0, true},
                 {"Shutter", "ScreenQuad", 0, false},     {"Sheen", "ScreenSheen", 1, true},
                 {"EdgeGlow", "ScreenEdgeGlow", 2, true}, {"ScanBar", "ScreenScanBar", 3, false}};
    for (const auto& p : parts)
    {
        SCOPED_TRACE(p.Part);
        MeshRenderer* renderer = Part(p.Part);
        ASSERT_NE(nullptr, renderer);
        EXPECT_EQ(p.Mesh, MeshOf(p.Part)->Name());
        EXPECT_EQ(p.Order, renderer->SortingOrder());
        EXPECT_EQ(p.On, renderer->Enabled());
    }
    EXPECT_EQ(UiMaterials::Lit(), Part("Bezel")->SharedMaterial());
    EXPECT_EQ(UiMaterials::Flat(), Part("Backing")->SharedMaterial());
    EXPECT_EQ(UiMaterials::Glow(), Part("EdgeGlow")->SharedMaterial());
    EXPECT_EQ(UI::UiPalette::Ceramic, Tint(Part("Bezel")));
    EXPECT_EQ(UI::BezelMesh::GlassColor, Tint(Part("Bezel"), UiMaterials::AccentColorId));
    EXPECT_EQ(UI::BezelMesh::GlowColor, Tint(Part("Bezel"), UiMaterials::EmissionId));
    EXPECT_EQ(ScreenFrame::BackingColor, Tint(Part("Backing")));
    EXPECT_FLOAT_EQ(0.55f, Tint(Part("EdgeGlow")).a);
    EXPECT_FLOAT_EQ(0.06f, Tint(Part("Sheen")).a);

    // The backing reaches 4 mm past the picture on each side, so 8 mm are added to both the width
    // and the depth.
    const Vector3 backing = Part("Backing")->Node().LocalScale();
    EXPECT_FLOAT_EQ(0.808f, backing.x);
    EXPECT_FLOAT_EQ(0.458f, backing.z);
    EXPECT_FLOAT_EQ(0.0003f, Part("Backing")->Node().LocalPosition().y);
    ASSERT_NE(nullptr, frame->Bezel());
    EXPECT_FLOAT_EQ(0.8f, frame->Bezel()->ImageWidth());
    EXPECT_FLOAT_EQ(0.45f, frame->Bezel()->ImageHeight());

    // The sheen runs bright from the near edge; the plain quad carries no ramp.
    std::vector<Platform::Vector2> uvs;
    MeshOf("Sheen")->GetUVs(0, uvs);
    EXPECT_EQ((std::vector<Platform::Vector2>{{1, 0.5f}, {0, 0.5f}, {0, 0.5f}, {1, 0.5f}}), uvs);
}

TEST_F(ScreenFrameTest, TheNearSideKeepsThirteenMillimetresClearOfTheRail)
{
    const struct
    {
        // The inset is what is missing to 13 mm, held between 0 and 13 mm: 5 mm of clearance gives
        // 8 mm, and 20 mm gives none. A negative clearance cannot ask for more than 13 mm, and NaN
        // gets the full inset, the cautious choice.
        float Clear, Inset;
    } rules[] = {{0.005f, 0.008f}, {0.02f, 0.0f},  {0.013f, 0.0f}, {Inf, 0.0f},
                 {-0.01f, 0.013f}, {0.0f, 0.013f}, {NaN, 0.013f}};
    for (const auto& r : rules)
    {
        EXPECT_NEAR(r.Inset, ScreenFrame::NearInsetFor(r.Clear), 1e-7f) << r.Clear;
    }

    // The picture's near side is pulled back, but never by more than a quarter of its depth.
    const struct
    {
        // The second row meets the cap: no clearance asks for 13 mm, but a quarter of a 40 mm
        // depth is 10 mm.
        float Depth, Clear, Inset;
        const char* Log;
    } placed[] = {
        {0.45f, 0.005f, 0.008f, "[Screen] frame 0.800 x 0.450 m bezel=ok nearInset=8.0mm nearClear=5.0mm"},
        {0.04f, 0.0f, 0.01f, "[Screen] frame 0.800 x 0.040 m bezel=ok nearInset=10.0mm nearClear=0.0mm"},
        {0.3f, 0.05f, 0.0f, "[Screen] frame 0.800 x 0.300 m bezel=ok nearInset=0.0mm nearClear=50.0mm"},
    };
    Make();
    for (const auto& p : placed)
    {
        SCOPED_TRACE(p.Log);
        // Cleared for each row, so that the log holds only the line of the placement being
        // checked.
        log.Clear();
        frame->Place(0.8f, p.Depth, p.Clear);
        EXPECT_NEAR(p.Inset, frame->NearInset(), 1e-7f);
        EXPECT_EQ(std::vector<std::string>{p.Log}, Infos());
        EXPECT_NEAR(p.Depth - p.Inset, frame->Bezel()->ImageHeight(), 1e-6f);
        // Only the near edge moves, so the centre shifts by half the inset. With 8 mm on a 0.45 m
        // depth the near edge goes from -0.225 to -0.217, the centre to 0.004 and the depth to
        // 0.442.
        EXPECT_NEAR(p.Inset / 2.0f, Part("Bezel")->Node().LocalPosition().z, 1e-7f);
        for (const char* part : {"Shutter", "Sheen"})
        {
            EXPECT_NEAR(p.Inset / 2.0f, Part(part)->Node().LocalPosition().z, 1e-7f) << part;
            EXPECT_NEAR(p.Depth - p.Inset, Part(part)->Node().LocalScale().z, 1e-6f) << part;
        }
        // The backing ignores the inset and keeps the full depth, so it still covers the strip
        // that the picture gives up.
        EXPECT_NEAR(p.Depth + 0.008f, Part("Backing")->Node().LocalScale().z, 1e-6f);
    }
}

TEST_F(ScreenFrameTest, TheEdgeGlowRingsHugThePictureAndTheHaloStopsBeforeTheRail)
{
    Make();
    const float hx = 0.4f;
    const float hz = 0.225f;
    const struct
    {
        // HaloNear is how far the halo's outer edge lies beyond the near edge the picture would
        // have without an inset. It is negative when the halo has to stop inside that edge.
        float Clear, Inset, HaloNear;
    } cases[] = {
        {Inf, 0.0f, 0.03f},       // the full 30 mm
        {0.02f, 0.0f, 0.019f},    // 1 mm before the rail
        {0.005f, 0.008f, 0.004f}, // pulled back, and still 1 mm before the rail
        {0.0f, 0.013f, -0.001f},  // the rail at the board's edge
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Clear);
        frame->Place(0.8f, 0.45f, c.Clear);
        // Mesh and vertices are fetched after Place, so that they describe this placement and not
        // the one before.
        const Platform::Mesh& glow = *MeshOf("EdgeGlow");
        const std::span<const Vector3> v = glow.Vertices();
        // Two rings of four sides with four corners each. A vertex index is 16 for the halo, plus
        // 4 times the side k, plus the corner, so v[26] is the halo's near side, corner 2. Corners
        // 0 and 1 lie nearest the picture's edge, 2 and 3 farthest from it.
        ASSERT_EQ(32u, v.size());
        const auto Expect = [](Vector3 expected, Vector3 actual)
        {
            EXPECT_NEAR(expected.x, actual.x, 1e-6f);
            EXPECT_NEAR(expected.y, actual.y, 1e-7f);
            EXPECT_NEAR(expected.z, actual.z, 1e-6f);
        };
        // Inner ring, far side (k = 0): the picture's edge to 6 mm inside it.
        Expect({-hx, 0.0053f, hz}, v[0]);
        Expect({hx, 0.0053f, hz}, v[1]);
        Expect({hx - 0.006f, 0.0053f, hz - 0.006f}, v[2]);
        Expect({-hx + 0.006f, 0.0053f, hz - 0.006f}, v[3]);
        // Inner ring, near side (k = 2), at the pulled-back near edge.
        Expect({hx, 0.0053f, -(hz - c.Inset)}, v[8]);
        Expect({-hx + 0.006f, 0.0053f, -(hz - c.Inset - 0.006f)}, v[10]);
        // Halo, right side (k = 1): 8 mm to 30 mm outside.
        Expect({hx + 0.008f, 0.0002f, hz + 0.008f}, v[20]);
        Expect({hx + 0.03f, 0.0002f, -(hz + c.HaloNear)}, v[22]);
        Expect({hx + 0.03f, 0.0002f, hz + 0.03f}, v[23]);
        // Halo, near side (k = 2).
        Expect({hx + 0.008f, 0.0002f, -(hz + 0.008f - c.Inset)}, v[24]);
        Expect({-(hx + 0.03f), 0.0002f, -(hz + c.HaloNear)}, v[26]);
        Expect({hx + 0.03f, 0.0002f, -(hz + c.HaloNear)}, v[27]);
        // Without a rail a distance of 1 m stands in, since an infinite bound would make the check
        // below pass for anything.
        const float railZ = -hz - (std::isinf(c.Clear) ? 1.0f : c.Clear);
        EXPECT_GE(v[26].z, railZ + 0.001f - 1e-6f);
        // The near side has negative z, so the outer edge must not be greater than the inner one,
        // or the quad would be inside out.
        EXPECT_LE(v[26].z, v[24].z + 1e-6f);
        // The bounds have to follow the vertices, because a stale box could get the glow culled
        // while it is in view.
        EXPECT_NEAR(hz + c.HaloNear, -glow.Bounds().Min().z, 1e-6f);
    }

    // On a shallow picture the inset is capped and the halo's near side shrinks to nothing rather
    // than turn inside out.
    frame->Place(0.8f, 0.02f, 0.0f);
    // A quarter of 20 mm is 5 mm. The halo's inner edge is then at 0.010 + 0.008 - 0.005 = 0.013,
    // while the rail would allow its outer edge only 0.009, so the outer edge is held at 0.013 and
    // the side has no area.
    EXPECT_FLOAT_EQ(0.005f, frame->NearInset());
    const std::span<const Vector3> shallow = MeshOf("EdgeGlow")->Vertices();
    EXPECT_FLOAT_EQ(shallow[24].z, shallow[27].z);
    EXPECT_FLOAT_EQ(-(0.01f + 0.003f), shallow[27].z);

    // Two rings of four quads, bright on the picture's edge, fading outward.
    const Platform::Mesh& glow = *MeshOf("EdgeGlow");
    std::vector<int32_t> indices;
    glow.GetIndices(indices, 0);
    ASSERT_EQ(48u, indices.size());
    // Indices 30 to 35 are the sixth quad, the halo's right side, built on vertices 20 to 23.
    EXPECT_EQ((std::vector<int32_t>{20, 21, 22, 20, 22, 23}),
              std::vector<int32_t>(indices.begin() + 30, indices.begin() + 36));
    std::vector<Platform::Vector2> uvs;
    glow.GetUVs(0, uvs);
    // The ramp runs from 0 on the picture's edge to 1 where the glow has faded. The halo starts at
    // 0.25 because its inner edge is already 8 mm away from the picture.
    EXPECT_EQ(0.0f, uvs[4].x);
    EXPECT_EQ(1.0f, uvs[6].x);
    EXPECT_EQ(0.25f, uvs[17].x);
    EXPECT_EQ(1.0f, uvs[19].x);
}

TEST_F(ScreenFrameTest, PowerOnFollowsItsCurvesAndNeverSkipsMoreThanAStep)
{
    const struct
    {
        float X, Y;
    } smooth[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.15625f}, {0.5f, 0.5f},
                  {1.0f, 1.0f},  {3.0f, 1.0f}, {NaN, 0.0f}};
    // The curve is 3x² - 2x³ with x held in 0 to 1: for 0.25 that is 0.1875 - 0.03125 = 0.15625.
    // NaN counts as 0, so it cannot reach a tint.
    for (const auto& s : smooth)
    {
        EXPECT_FLOAT_EQ(s.Y, ScreenFrame::Smooth01(s.X)) << s.X;
    }

    Make();
    frame->PowerOn();
    EXPECT_TRUE(frame->Enabled());
    EXPECT_TRUE(frame->IsPoweringOn());
    // At 0: the shutter closed, the edge and the bezel's glow dark.
    EXPECT_TRUE(Part("Shutter")->Enabled());
    EXPECT_FLOAT_EQ(1.0f, Tint(Part("Shutter")).a);
    EXPECT_FALSE(Part("EdgeGlow")->Enabled());
    EXPECT_FALSE(Part("Sheen")->Enabled());
    EXPECT_EQ(0.0f, frame->Bezel()->GlowFront());

    // A hitch of 0.2 s moves the animation by 0.05 only.
    scene.RunFrame(0.2f);
    // The glow front covers the bezel in 0.6 s. Had the whole hitch counted, it would stand at a
    // third of that time instead of a twelfth.
    EXPECT_NEAR(ScreenFrame::Smooth01(0.05f / 0.6f), frame->Bezel()->GlowFront(), 1e-6f);
    scene.RunFrame(0.05f);
    // At t = 0.1: still no picture, the glow sweeping, the scan pulse half up.
    EXPECT_EQ(0.0f, frame->Power01());
    EXPECT_FLOAT_EQ(1.0f, Tint(Part("Shutter")).a);
    EXPECT_FALSE(Part("EdgeGlow")->Enabled());
    // At 0.1 s the curve's input is 0.1 / 0.6 = 0.1667, which gives 0.0833 - 0.0093 = 0.0741. The
    // scan bar rides on this front, so its z is the same value measured from the picture's middle.
    EXPECT_NEAR(0.0741f, frame->Bezel()->GlowFront(), 1e-4f);
    ASSERT_TRUE(Part("ScanBar")->Enabled());
    EXPECT_NEAR(0.85f * 0.4f, Tint(Part("ScanBar")).a, 1e-5f);
    EXPECT_NEAR((0.0741f - 0.5f) * 0.45f, Part("ScanBar")->Node().LocalPosition().z, 1e-4f);
    EXPECT_FLOAT_EQ(0.0056f, Part("ScanBar")->Node().LocalPosition().y);

    // Half way: the picture opening, the halo rising.
    RunFor(0.4f, 0.05f);
    // The clock now reads 0.5 s. The picture opens from 0.2 s over 0.8 s and the edge glow rises
    // from 0.15 s over 0.6 s, so power is the curve at 0.375, about 0.316, and the shutter keeps
    // the remaining 0.684.
    EXPECT_NEAR(ScreenFrame::Smooth01(0.3f / 0.8f), frame->Power01(), 1e-5f);
    EXPECT_NEAR(1.0f - frame->Power01(), Tint(Part("Shutter")).a, 1e-5f);
    EXPECT_NEAR(0.55f * ScreenFrame::Smooth01(0.35f / 0.6f), Tint(Part("EdgeGlow")).a, 1e-5f);

    int frames = 0;
    // Ten frames of 0.05 s lead from 0.5 s to the end at 1 s. The limit of 100 keeps an animation
    // that never finishes from hanging the test, and one frame of slack allows for rounding in the
    // summed time.
    while (frame->IsPoweringOn() && frames < 100)
    {
        scene.RunFrame(0.05f);
        ++frames;
    }
    EXPECT_NEAR(10, frames, 1);
    // The frame switches itself off when it is done and leaves the parts at the same resting tints
    // that it had when created.
    EXPECT_FALSE(frame->Enabled());
    EXPECT_EQ(1.0f, frame->Power01());
    EXPECT_EQ(1.0f, frame->Bezel()->GlowFront());
    EXPECT_FALSE(Part("Shutter")->Enabled());
    EXPECT_FALSE(Part("ScanBar")->Enabled());
    EXPECT_FLOAT_EQ(0.55f, Tint(Part("EdgeGlow")).a);
    EXPECT_FLOAT_EQ(0.06f, Tint(Part("Sheen")).a);
}

TEST_F(ScreenFrameTest, PowerOnInstantAndPlacementMidWayKeepThePowerState)
{
    Make();
    frame->PowerOn();
    RunFor(0.3f, 0.05f);
    // Taken at 0.3 s, when the picture has just begun to open, so a restart or a jump to the end
    // would both change it.
    const float power = frame->Power01();
    // Placing again keeps the animation where it is.
    frame->Place(1.0f, 0.5f, Inf);
    EXPECT_TRUE(frame->IsPoweringOn());
    EXPECT_FLOAT_EQ(power, frame->Power01());
    frame->PowerOnInstant();
    EXPECT_FALSE(frame->IsPoweringOn());
    EXPECT_FALSE(frame->Enabled());
    EXPECT_EQ(1.0f, frame->Power01());
    EXPECT_FALSE(Part("Shutter")->Enabled());
    // One more frame shows that nothing of the interrupted animation is left to pull the power
    // back.
    scene.RunFrame(0.05f);
    EXPECT_EQ(1.0f, frame->Power01());
}

TEST_F(ScreenFrameTest, APowerOnUnderAHiddenBoardRunsOnceTheBoardShows)
{
    // The frame is created and started while its parent is inactive, so no update can run yet.
    // Showing the board must neither lose the request nor reset it.
    board->SetActive(false);
    Make();
    frame->PowerOn();
    board->SetActive(true);
    EXPECT_TRUE(frame->Enabled());
    RunFor(1.2f, 0.05f);
    EXPECT_FALSE(frame->IsPoweringOn());
    EXPECT_EQ(1.0f, frame->Power01());
    EXPECT_FALSE(Part("Shutter")->Enabled());
}

TEST_F(ScreenFrameTest, HighlightScanAndSheenTintTheirPartsAndSmallAmountsSwitchThemOff)
{
    Make();
    frame->SetHighlight(1.0f);
    // The highlight raises the resting glow by up to 80 percent: 0.55 becomes 0.99 at 1 and 0.77
    // at 0.5. Amounts are held in 0 to 1 and NaN counts as 0, so the alpha stays below 1.
    EXPECT_NEAR(0.55f * 1.8f, Tint(Part("EdgeGlow")).a, 1e-6f);
    frame->SetHighlight(2.0f);
    EXPECT_EQ(1.0f, frame->Highlight01());
    EXPECT_NEAR(0.55f * 1.8f, Tint(Part("EdgeGlow")).a, 1e-6f);
    frame->SetHighlight(0.5f);
    EXPECT_NEAR(0.55f * 1.4f, Tint(Part("EdgeGlow")).a, 1e-6f);
    frame->SetHighlight(NaN);
    EXPECT_EQ(0.0f, frame->Highlight01());

    frame->SetScan(0.25f, 0.5f);
    ASSERT_TRUE(Part("ScanBar")->Enabled());
    // The second argument scales a full alpha of 0.85, and the first runs from the near edge at 0
    // to the far edge at 1: 0.25 lies a quarter of the depth before the middle, at -0.1125.
    EXPECT_NEAR(0.85f * 0.5f, Tint(Part("ScanBar")).a, 1e-6f);
    EXPECT_NEAR(-0.25f * 0.45f, Part("ScanBar")->Node().LocalPosition().z, 1e-6f);
    // Position 2 is held at 1, the far edge, and is applied even though the amount is too small to
    // show. The cut-off includes 0.001 itself; 0.0011 below is enough to switch the bar on.
    frame->SetScan(2.0f, 0.001f);
    EXPECT_FALSE(Part("ScanBar")->Enabled());
    EXPECT_NEAR(0.5f * 0.45f, Part("ScanBar")->Node().LocalPosition().z, 1e-6f);
    frame->SetScan(0.5f, 0.0011f);
    EXPECT_TRUE(Part("ScanBar")->Enabled());

    frame->SetSheen(0.001f);
    EXPECT_FALSE(Part("Sheen")->Enabled());
    frame->SetSheen(0.5f);
    EXPECT_TRUE(Part("Sheen")->Enabled());
    // The sheen scales its resting alpha of 0.06, so half gives 0.03. It shares the scan bar's
    // cut-off.
    EXPECT_NEAR(0.03f, Tint(Part("Sheen")).a, 1e-6f);
    frame->SetSheen(-1.0f);
    EXPECT_FALSE(Part("Sheen")->Enabled());

    // While powering on, a requested scan stronger than the pulse wins.
    frame->PowerOn();
    frame->SetScan(0.9f, 1.0f);
    // No frame has run since the call, so the setter itself has to apply the stronger scan, with
    // its own position of 0.9 and not that of the glow front.
    EXPECT_NEAR(0.85f, Tint(Part("ScanBar")).a, 1e-6f);
    EXPECT_NEAR(0.4f * 0.45f, Part("ScanBar")->Node().LocalPosition().z, 1e-6f);

    frame->SetVisible(false);
    EXPECT_FALSE(frame->IsVisible());
    EXPECT_FALSE(frame->Node().ActiveSelf());
    frame->SetVisible(true);
    EXPECT_TRUE(frame->IsVisible());
}

TEST_F(ScreenFrameTest, ABadImageSizeLeavesTheFrameUnchanged)
{
    Make(0.8f, 0.45f, 0.02f);
    // Either side being too small, negative or not finite is enough to refuse the size. A width of
    // 10 mm is already refused, while the edge glow test places a depth of 20 mm.
    const float sizes[][2] = {{0.01f, 0.5f}, {0.8f, 0.005f}, {NaN, 0.5f}, {0.8f, Inf}, {-1.0f, 0.5f}};
    for (const auto& size : sizes)
    {
        log.Clear();
        frame->Place(size[0], size[1], 0.0f);
        EXPECT_EQ(1u, log.Texts(Platform::LogLevel::Warning).size());
        EXPECT_TRUE(Infos().empty());
    }
    log.Clear();
    frame->Place(0.01f, 0.5f, 0.0f);
    EXPECT_EQ(std::vector<std::string>{"[Screen] bad image size 0.01 x 0.5; frame unchanged"},
              log.Texts(Platform::LogLevel::Warning));
    EXPECT_FLOAT_EQ(0.8f, frame->ImageWidth());
    EXPECT_FLOAT_EQ(0.45f, frame->ImageHeight());
    // The refused calls passed a clearance of 0, which would have meant an inset of 13 mm. An
    // inset still at 0 shows that nothing of the call was taken over, not just that the size was
    // kept.
    EXPECT_EQ(0.0f, frame->NearInset());
    EXPECT_FLOAT_EQ(0.4f, frame->Node().LocalPosition().x);

    // Created with a bad size, the frame builds nothing until a good placement.
    ScreenFrame* unplaced = ScreenFrame::Create(*board, 0.0f, 0.0f, Inf);
    EXPECT_EQ(0, unplaced->Node().ChildCount());
    // Powering on and running a frame must cope with having no parts at all. The later placement
    // then builds all six.
    unplaced->PowerOn();
    scene.RunFrame(0.05f);
    unplaced->Place(0.7f, 0.4f, Inf);
    EXPECT_EQ(6, unplaced->Node().ChildCount());
}

TEST_F(ScreenFrameTest, WithoutPiecesOrGlowTheRestIsStillBuilt)
{
    TempFolder empty;
    // Set before Make, because the bezel's pieces are loaded from this root. The other parts are
    // generated in code and do not depend on it.
    Platform::Resources::SetDefaultRoot(empty.Path());
    Make();
    EXPECT_EQ(nullptr, frame->Bezel());
    EXPECT_EQ(nullptr, Part("Bezel"));
    ASSERT_EQ(1u, Infos().size());
    EXPECT_NE(std::string::npos, Infos()[0].find(" bezel=MISSING "));
    EXPECT_NE(nullptr, Part("EdgeGlow"));
    frame->PowerOn();
    RunFor(1.1f, 0.05f);
    EXPECT_EQ(1.0f, frame->Power01());

    // No glow material: the bezel stays, the glowing parts are left out.
    UI::BezelMesh::ForgetPieces();
    Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
    Platform::ShaderLibrary::Remove(Platform::ShaderLibrary::UnlitShaderName);
    Platform::ShaderLibrary::Remove(Platform::ShaderLibrary::SpriteShaderName);
    // Reset after the shaders are gone, or a glow material made for the first frame would still be
    // handed out.
    UiMaterials::Reset();
    ASSERT_EQ(nullptr, UiMaterials::Glow());
    Make();
    EXPECT_NE(nullptr, Part("Bezel"));
    for (const char* part : {"Backing", "Shutter", "Sheen", "EdgeGlow", "ScanBar"})
    {
        EXPECT_EQ(nullptr, Part(part)) << part;
    }
    frame->PowerOn();
    // The setters and the animation have to skip parts that were never built, while the bezel's
    // glow still runs to its end.
    frame->SetHighlight(1.0f);
    frame->SetScan(0.5f, 1.0f);
    RunFor(1.1f, 0.05f);
    EXPECT_EQ(1.0f, frame->Bezel()->GlowFront());
}

TEST_F(ScreenFrameTest, PowerOnFramesAllocateNothing)
{
    Make();
    frame->PowerOn();
    // The first frame runs outside the measured scope, so that one-time allocations do not count
    // against the steady state.
    scene.RunFrame(0.02f);
    Testing::AllocationScope scope;
    for (int i = 0; i < 40; ++i)
    {
        scene.RunFrame(0.02f);
    }
    EXPECT_EQ(0, scope.Close());
    // 41 frames of 0.02 s make 0.82 s, short of the 1 s that the animation takes. This confirms
    // that every measured frame did animation work and was not an idle one.
    EXPECT_TRUE(frame->IsPoweringOn());
}

TEST_F(ScreenFrameTest, DestroyingTheFrameDestroysEveryMeshItMade)
{
    Make();
    // These references do not keep a mesh alive; they turn false once it is destroyed. Each is
    // checked as true first, so that a false one later can only come from the destruction.
    std::vector<Platform::RenderRef<Platform::Mesh>> meshes;
    for (const char* part : {"Bezel", "Backing", "Sheen", "EdgeGlow", "ScanBar"})
    {
        meshes.emplace_back(MeshOf(part));
        ASSERT_TRUE(meshes.back()) << part;
    }
    scene.Destroy(&frame->Node());
    for (const auto& mesh : meshes)
    {
        EXPECT_FALSE(mesh);
    }
}

} // namespace
} // namespace Duskvane::Tests
