/*
 * Drives a RailView inside a headless scene and checks what it leaves behind: pooled keys, scene
 * nodes, shared meshes, tints and log warnings. A typical test hands a page of button specs to the
 * view through the fixture, changes state by button id, steps frames, and then reads the keys and
 * their renderers. Setters store state at once, while the tests read travel and colour only after
 * a frame has run. Keys belong to the view's pool and are reused between pages, so several tests
 * hold a reference to one key and follow it across page changes.
 */
#include "UI/RailView.h"

#include "Platform/Render/Graphics.h"
#include "Platform/Render/HeadlessRenderBackend.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Text/TextLabel.h"
#include "Support/AllocationScope.h"
#include "UI/ProgressRing.h"
#include "UI/RailGlyphs.h"
#include "UI/RailLayout.h"
#include "UI/RailMetrics.h"
#include "UI/UiLitShapes.h"
#include "UI/UiMaterials.h"
#include "UI/UiMeshAssets.h"
#include "UI/UiMeshBuilder.h"
#include "UI/UiPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using Platform::LogLevel;
using UI::RailButtonSpec;
using UI::RailIcon;
using UI::RailStyle;
using UI::RailView;
using UI::UiMaterials;
using UI::UiPalette;
using Key = RailView::Key;

constexpr float Frame = 1.0f / 72.0f;

// The depth position 0.035 is half the default rail depth of 0.07, which puts the key on the
// bezel. A test that wants a key beside the bezel has to change CenterZ itself.
RailButtonSpec Button(int32_t id, float x, std::string label = "KEY", RailIcon icon = RailIcon::Group,
                      RailStyle style = RailStyle::Key)
{
    RailButtonSpec spec;
    spec.Id = id;
    spec.CenterX = x;
    spec.CenterZ = 0.035f;
    spec.Width = 0.028f;
    spec.Depth = 0.024f;
    spec.Label = std::move(label);
    spec.Icon = icon;
    spec.Style = style;
    return spec;
}

// Width and depth are equal and the style is ModeToggle. The tests below rely on this giving a
// round layout with a housing and a progress ring.
RailButtonSpec Toggle(int32_t id, float x)
{
    RailButtonSpec spec = Button(id, x, "HOLO", RailIcon::ViewHolo, RailStyle::ModeToggle);
    spec.Width = 0.03f;
    spec.Depth = 0.03f;
    return spec;
}

// Reads the colour from the renderer's property block and not from its material. Per-key tints are
// written there, so keys can share a material and still differ in colour.
Color TintOf(const Platform::Renderer* renderer, int32_t id = UiMaterials::BaseColorId)
{
    Platform::PropertyBlock block;
    renderer->GetPropertyBlock(block);
    return block.GetColor(id);
}

class RailViewTest : public RenderTest
{
protected:
    // The base fixture comes first and the view last, because the view is created against the
    // resource root, the clock and the active scene that the lines before it put in place.
    void SetUp() override
    {
        RenderTest::SetUp();
        UiMaterials::Reset();
        // The packed pieces of the repository, read afresh by each test.
        Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
        // Forgets any housing an earlier test loaded, so the next lookup goes to the root set just
        // above.
        UI::UiMeshAssets::ForgetHousing();
        Platform::Time::Reset();
        scene.MakeActive();
        rail = scene.CreateNode("Rail");
        view = rail->AddComponent<RailView>();
    }
    void TearDown() override
    {
        // The scene goes first, so the view is torn down while the materials and resource root it
        // was built with are still in place. Resetting those earlier would pull them from under
        // live renderers.
        scene.Unload();
        UI::UiMeshAssets::ForgetHousing();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
        UiMaterials::Reset();
        RenderTest::TearDown();
    }

    void Show(std::vector<RailButtonSpec> page)
    {
        // The page is kept in a member so that the specs given to SetPage outlive the call, even
        // when the caller passed a temporary list.
        shown = std::move(page);
        view->SetPage(shown);
    }
    void Frames(int count, float dt = Frame)
    {
        for (int i = 0; i < count; ++i)
        {
            scene.RunFrame(dt);
        }
    }
    // Keys are indexed in page order, without a bounds check, so the index must be below
    // ButtonCount(). The reference is to a pooled key: after a page change it may stand at another
    // index, be inactive, or serve another id.
    Key& Shown(int index) const { return *view->ActiveKeys()[static_cast<std::size_t>(index)]; }
    int PoolIndexOf(const Key& key) const
    {
        for (int i = 0; i < view->PoolCount(); ++i)
        {
            if (&view->PooledKey(i) == &key)
            {
                return i;
            }
        }
        return -1;
    }

    // Declared before the scene and therefore destroyed after it, so the capture covers the
    // scene's whole life, including messages logged while it is torn down.
    Platform::Log::Capture log;
    Platform::Scene scene;
    // Both pointers are borrowed from the scene and are never deleted here.
    Platform::SceneNode* rail = nullptr;
    RailView* view = nullptr;
    std::vector<RailButtonSpec> shown;
};

TEST_F(RailViewTest, TheRailSizeFallsBackWhenNotFiniteAndHasAFloor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float Width, Depth, WantWidth, WantDepth;
    } rows[] = {{nan, 0.01f, 0.6f, 0.02f},
                {0.03f, 0.07f, 0.05f, 0.07f},
                {inf, nan, 0.6f, 0.07f},
                {-1.0f, -inf, 0.05f, 0.07f},
                {0.9f, 0.08f, 0.9f, 0.08f}};
    for (const auto& r : rows)
    {
        // The same view is initialised five times in a row, which is what gives the pool and child
        // counts after the loop their meaning: repeated calls must not add a second bezel or more
        // keys.
        view->Initialize(r.Width, r.Depth);
        EXPECT_FLOAT_EQ(view->RailWidth(), r.WantWidth) << r.Width << " x " << r.Depth;
        EXPECT_FLOAT_EQ(view->RailDepth(), r.WantDepth) << r.Width << " x " << r.Depth;
    }
    // Rebuilding rewrote the bezel in place and only topped the pool up.
    EXPECT_EQ(view->PoolCount(), UI::RailMetrics::PrePooledKeys);
    EXPECT_EQ(rail->ChildCount(), 2);
}

// Initialize is not called here. Setting a page, even one with no buttons, is enough to build the
// rail.
TEST_F(RailViewTest, TheFirstPageBuildsTheBezelAndSixteenInactiveKeysAtTheDefaultSize)
{
    EXPECT_FALSE(view->IsInitialized());
    Show({});
    EXPECT_TRUE(view->IsInitialized());
    EXPECT_FLOAT_EQ(view->RailWidth(), 0.6f);
    EXPECT_FLOAT_EQ(view->RailDepth(), 0.07f);
    EXPECT_EQ(view->ButtonCount(), 0);

    const Platform::SceneNode* bezel = rail->FindChild("Bezel");
    ASSERT_NE(bezel, nullptr);
    const struct
    {
        const char* Object;
        const char* Mesh;
        int32_t Sorting;
    } parts[] = {{"BezelSlab", "RailBezel", -1},
                 {"BezelGlow", "RailBezelGlow", 0},
                 {"BezelShadow", "RailBezelShadow", -3}};
    // The sorting orders put the shadow (-3) behind the slab (-1) and the glow (0) in front of it.
    for (const auto& p : parts)
    {
        const Platform::SceneNode* node = bezel->FindChild(p.Object);
        ASSERT_NE(node, nullptr) << p.Object;
        const auto* renderer = node->GetComponent<Platform::MeshRenderer>();
        ASSERT_NE(renderer->DrawnMesh(), nullptr) << p.Object;
        EXPECT_EQ(renderer->DrawnMesh()->Name(), p.Mesh);
        EXPECT_GT(renderer->DrawnMesh()->VertexCount(), 0) << p.Object;
        EXPECT_EQ(renderer->SortingOrder(), p.Sorting) << p.Object;
    }
    const Platform::SceneNode* keys = rail->FindChild("Keys");
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->ChildCount(), 16);
    EXPECT_EQ(keys->GetChild(0)->Name(), "Key00");
    EXPECT_EQ(keys->GetChild(15)->Name(), "Key15");
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FALSE(keys->GetChild(i)->ActiveSelf()) << i;
    }
}

TEST_F(RailViewTest, AKeyStaysWithItsIdAcrossPagesAndNewKeysPopInFromBelow)
{
    Show({Button(1, 0.05f), Button(2, 0.1f)});
    Key& a = Shown(0);
    Key& b = Shown(1);
    // Three frames let the keys rise part of the way, so that a kept key can be told from one that
    // has just started its pop-in.
    Frames(3);
    const float bTravel = b.Travel;
    ASSERT_GT(bTravel, -RailView::PopInDepth);

    Show({Button(2, 0.05f), Button(3, 0.1f)});
    ASSERT_EQ(view->ButtonCount(), 2);
    EXPECT_EQ(&Shown(0), &b);
    // Compared exactly, because no frame has run since the value was taken. Any difference would
    // mean that the page change restarted the key's motion.
    EXPECT_EQ(b.Travel, bTravel);
    Key& c = Shown(1);
    EXPECT_NE(&c, &a);
    EXPECT_FLOAT_EQ(c.Travel, -RailView::PopInDepth);
    EXPECT_FALSE(a.Active);
    EXPECT_FALSE(a.Root->ActiveSelf());
    EXPECT_TRUE(c.Root->ActiveSelf());
    // The kept key moved to its new place.
    EXPECT_FLOAT_EQ(b.Root->LocalPosition().x, 0.05f);
}

// Twenty buttons exceed the sixteen pooled keys, so the pool has to grow on the first page and
// again on the second, yet the warning may appear only once for the view.
TEST_F(RailViewTest, ALargePageGrowsThePoolWithOneWarning)
{
    std::vector<RailButtonSpec> page;
    for (int i = 0; i < 20; ++i)
    {
        page.push_back(Button(i, 0.015f + 0.029f * static_cast<float>(i)));
    }
    Show(page);
    EXPECT_EQ(view->ButtonCount(), 20);
    EXPECT_EQ(view->PoolCount(), 20);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_TRUE(Shown(i).Root->ActiveSelf()) << i;
    }
    EXPECT_EQ(rail->FindChild("Keys")->GetChild(19)->Name(), "Key19");
    for (auto& spec : page)
    {
        // Ids 0 to 19 become 100 to 119, so no key carries over by id. The second page needs 21
        // keys, and the pool ends at 21 only if the 20 released ones are reused; without reuse it
        // would reach 41.
        spec.Id += 100;
    }
    page.push_back(Button(200, 0.59f));
    Show(page);
    EXPECT_EQ(view->PoolCount(), 21);
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              std::vector<std::string>{"[Duskvane.UI] Rail page exceeds 16 pooled keys; growing the pool."});
}

// Both pages repeat id 7, but a single warning is expected, so the view has to remember that it
// has already reported the duplicate.
TEST_F(RailViewTest, DuplicateIdsWarnOnceAndStateReachesOnlyTheFirst)
{
    Show({Button(7, 0.05f), Button(7, 0.1f), Button(8, 0.15f)});
    Show({Button(7, 0.05f), Button(7, 0.1f)});
    EXPECT_EQ(view->ButtonCount(), 2);
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              std::vector<std::string>{
                  "[Duskvane.UI] Rail page has duplicate button id 7; state updates reach only the first."});
    // Both keys with id 7 are on the rail. The state must land on the one that comes first in page
    // order and leave the second at its defaults.
    view->SetButtonState(7, false, true, true, 0.5f);
    EXPECT_FALSE(Shown(0).Enabled);
    EXPECT_TRUE(Shown(0).Pressed);
    EXPECT_TRUE(Shown(1).Enabled);
    EXPECT_FALSE(Shown(1).Pressed);
    EXPECT_EQ(Shown(1).HoldProgress, 0.0f);
}

// Progress is held to the range 0 to 1, and NaN is stored as 0. NaN needs care of its own, since
// comparisons with it are false and it can slip through a plain clamp.
TEST_F(RailViewTest, HoldProgressIsClampedAndUnknownIdsAreIgnored)
{
    Show({Button(4, 0.05f)});
    const struct
    {
        float Given, Stored;
    } rows[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.4f, 0.4f}};
    for (const auto& r : rows)
    {
        view->SetButtonState(4, true, false, false, r.Given);
        EXPECT_EQ(Shown(0).HoldProgress, r.Stored) << r.Given;
    }
    // Id 5 is not on the page. Key 4 must keep what the last table row gave it, which is why 0.4
    // is expected below.
    view->SetButtonState(5, false, true, true, 1.0f);
    view->SetLabel(5, "NOBODY");
    EXPECT_TRUE(Shown(0).Enabled);
    EXPECT_EQ(Shown(0).HoldProgress, 0.4f);
    EXPECT_EQ(Shown(0).Spec.Label, "KEY");
}

TEST_F(RailViewTest, QueueKeysShowTheDigitOfTheirLabelUntilTheLabelLosesIt)
{
    // Builds the expected glyph directly, so the test compares vertex counts without hard-coding
    // them. A digit of -1 stands for a glyph without one.
    const auto glyphVertices = [](RailIcon icon, int32_t digit)
    {
        UI::UiMeshBuilder builder;
        UI::RailGlyphs::Build(builder, icon, digit);
        return builder.VertexCount();
    };
    Show({Button(3, 0.05f, "SLOT 2", RailIcon::Queue)});
    const Key& key = Shown(0);
    ASSERT_NE(key.GlyphFilter->SharedMesh(), nullptr);
    EXPECT_EQ(key.GlyphFilter->SharedMesh()->Name(), "RailGlyph");
    EXPECT_EQ(key.GlyphFilter->SharedMesh()->VertexCount(), glyphVertices(RailIcon::Queue, 2));
    // Guards the comparisons around it: if both glyphs had the same number of vertices, a matching
    // count would not show which one was drawn.
    ASSERT_NE(glyphVertices(RailIcon::Queue, 2), glyphVertices(RailIcon::Queue, -1));

    // Changing the label alone has to rebuild the glyph, since the digit comes from the label's
    // text. No new page is set here.
    view->SetLabel(3, "LANCER");
    EXPECT_EQ(key.Spec.Label, "LANCER");
    EXPECT_EQ(key.Label->Text(), "LANCER");
    EXPECT_EQ(key.GlyphFilter->SharedMesh()->VertexCount(), glyphVertices(RailIcon::Queue, -1));

    // No icon, no glyph.
    Show({Button(4, 0.05f, "PLAIN", RailIcon::None)});
    EXPECT_EQ(Shown(0).GlyphFilter->SharedMesh(), nullptr);
    EXPECT_FALSE(Shown(0).Glyph->Enabled());
}

TEST_F(RailViewTest, KeysOfOneSizeShareTheirMeshes)
{
    Show({Button(1, 0.05f), Button(2, 0.1f), Toggle(3, 0.2f), Toggle(4, 0.3f)});
    const Key& a = Shown(0);
    const Key& b = Shown(1);
    EXPECT_EQ(a.BodyFilter->SharedMesh(), b.BodyFilter->SharedMesh());
    EXPECT_EQ(a.RimFilter->SharedMesh(), b.RimFilter->SharedMesh());
    EXPECT_EQ(a.ShadowFilter->SharedMesh(), b.ShadowFilter->SharedMesh());
    EXPECT_EQ(Shown(2).HousingFilter->SharedMesh(), Shown(3).HousingFilter->SharedMesh());
    EXPECT_NE(a.BodyFilter->SharedMesh(), Shown(2).BodyFilter->SharedMesh());
    EXPECT_EQ(a.BodyFilter->SharedMesh()->Name(), "RailKeyBody");
    EXPECT_EQ(Shown(2).HousingFilter->SharedMesh()->Name(), "RailToggleHousing");

    // Sizes within 10 micrometres are one mesh; a larger change is another.
    RailButtonSpec near = Button(1, 0.05f);
    // Under the rounding tested below, 0.028004 and 0.028 both become 2800, while the wider key's
    // 0.03 becomes 3000.
    near.Width += 0.000004f;
    RailButtonSpec wider = Button(2, 0.1f);
    wider.Width += 0.002f;
    // Taken before the new page, because the key behind this reference may be given another mesh
    // by it.
    Platform::Mesh* before = a.BodyFilter->SharedMesh();
    Show({near, wider});
    EXPECT_EQ(Shown(0).BodyFilter->SharedMesh(), before);
    EXPECT_NE(Shown(1).BodyFilter->SharedMesh(), before);
}

// Sizes are multiplied by 100000 and rounded to an integer, with halves going to the even side:
// 0.000015 gives 1.5 and so 2, while 0.000025 gives 2.5 and also 2. Anything that does not fit
// becomes the smallest int32. 1e30 is still finite after scaling but far out of range, and 1e34
// overflows to infinity first.
TEST_F(RailViewTest, MeshKeysQuantiseToTenMicrometresAndHashAsThe32BitFold)
{
    using MeshKey = RailView::MeshKey;
    using Kind = RailView::MeshKind;
    const int32_t smallest = std::numeric_limits<int32_t>::min();
    const struct
    {
        float Value;
        int32_t Q;
    } rows[] = {
        {0.01f, 1000},
        {0.000004f, 0},
        {0.000006f, 1},
        {-0.02f, -2000},
        // Products of exactly n + 0.5 in single precision go to the even neighbour.
        {0.000015f, 2},
        {0.000025f, 2},
        {0.000045f, 4},
        {-0.000025f, -2},
        {1e30f, smallest},
        {1e34f, smallest},
        {std::numeric_limits<float>::infinity(), smallest},
        {std::numeric_limits<float>::quiet_NaN(), smallest},
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ(MeshKey::Q(r.Value), r.Q) << r.Value;
    }
    EXPECT_EQ(MeshKey(Kind::Body, 0.01f, 0.02f, 0.0f, 0.0f),
              MeshKey(Kind::Body, 0.010004f, 0.02f, 0.0f, 0.0f));
    // Equal sizes of different kinds must not compare equal, or a rim could be handed the mesh of
    // a body.
    EXPECT_FALSE(MeshKey(Kind::Body, 0.01f, 0.02f, 0.0f, 0.0f) ==
                 MeshKey(Kind::Rim, 0.01f, 0.02f, 0.0f, 0.0f));
    EXPECT_EQ(MeshKey(Kind::Glyph, 12, 2), MeshKey(Kind::Glyph, 12, 2));
    // h = kind, then h x 397 xor each field, wrapping.
    uint32_t h = 4u;
    // Starting from 4, the first step gives 1588 xor 12 = 1592, the second 632024 xor 2 = 632026.
    // The last multiplication passes 32 bits, so the sum is done unsigned, where wrapping is well
    // defined.
    for (uint32_t v : {12u, 2u, 0u, 0u})
    {
        h = (h * 397u) ^ v;
    }
    EXPECT_EQ(MeshKey(Kind::Glyph, 12, 2).GetHashCode(), static_cast<int32_t>(h));
    h = 6u;
    for (int32_t v : {1000, -2000, 300, 7})
    {
        // The cast keeps the bit pattern of a negative field: -2000 enters the fold as 4294965296.
        h = (h * 397u) ^ static_cast<uint32_t>(v);
    }
    EXPECT_EQ(MeshKey(Kind::Housing, 0.01f, -0.02f, 0.003f, 0.00007f).GetHashCode(), static_cast<int32_t>(h));
}

// A disabled key rests 0.0012 down. Pressing it gives 0.0024, less than the 0.003 of an enabled
// key and not the sum of the two offsets.
TEST_F(RailViewTest, TheCapEasesTowardsItsTravelForPressAndDisabledState)
{
    const struct
    {
        const char* Name;
        bool Enabled, Pressed;
        float Target;
    } rows[] = {{"released", true, false, 0.0f},
                {"pressed", true, true, -0.003f},
                {"disabled", false, false, -0.0012f},
                {"pressed while disabled", false, true, -0.0024f}};
    for (const auto& r : rows)
    {
        // The empty page releases the key, so each row starts from a fresh pop-in and not from the
        // state of the row before.
        Show({});
        Show({Button(1, 0.05f)});
        Key& key = Shown(0);
        const float baseY = key.Layout.BaseY;
        view->SetButtonState(1, r.Enabled, false, r.Pressed, 0.0f);
        const float start = key.Travel;
        Frames(1, Frame);
        // The ease covers a fixed share of the remaining distance per unit of time. At 72 frames a
        // second that is 1 - e^-0.528, about 41 percent in one frame.
        const float blend = 1.0f - std::exp(-38.0f * Frame);
        EXPECT_NEAR(key.Travel, start + (r.Target - start) * blend, 1e-7f) << r.Name;
        // A long frame moves at most 1 - e^-3.8 of the way.
        const float before = key.Travel;
        // Half a second at rate 38 would give an exponent of 19. The expected 3.8 is 38 x 0.1, so
        // a step counts for at most a tenth of a second and a hitch does not make the cap jump.
        Frames(1, 0.5f);
        EXPECT_NEAR(key.Travel, before + (r.Target - before) * (1.0f - std::exp(-3.8f)), 1e-7f) << r.Name;
        Frames(20);
        // An exact comparison: the ease has to finish on its target, not merely close to it.
        EXPECT_EQ(key.Travel, r.Target) << r.Name;
        EXPECT_FLOAT_EQ(key.Cap->LocalPosition().y, baseY + r.Target) << r.Name;
    }
}

TEST_F(RailViewTest, HoverAndPressColourTheKeyAndItsRim)
{
    Show({Button(1, 0.05f), Button(2, 0.1f)});
    Frames(1);
    const Key& a = Shown(0);
    const Key& b = Shown(1);
    EXPECT_FALSE(a.Rim->Enabled());
    const Color resting = TintOf(a.Body);

    // The hover on key 1 is replaced by the one on key 2 before a frame runs, so key 1 must show
    // no trace of it.
    view->SetHovered(1);
    view->SetButtonState(2, false, false, false, 0.0f);
    view->SetHovered(2);
    Frames(1);
    EXPECT_EQ(view->HoveredId(), 2);
    // A disabled key does not hover; its shell is transparent grey.
    EXPECT_FALSE(b.Rim->Enabled());
    EXPECT_EQ(TintOf(b.Body), UiPalette::WithAlpha(UiPalette::CeramicDisabled, 0.0f));
    EXPECT_EQ(TintOf(a.Body), resting);

    view->SetHovered(1);
    Frames(1);
    EXPECT_NE(TintOf(a.Body), resting);
    EXPECT_TRUE(a.Rim->Enabled());
    EXPECT_FLOAT_EQ(TintOf(a.Rim).a, 0.85f);

    view->SetButtonState(1, true, false, true, 0.0f);
    Frames(1);
    // Key 1 is still hovered here, so the pressed colour has to win over the hover colour.
    EXPECT_EQ(TintOf(a.Rim), UiPalette::TealBright);
    view->SetHovered(-1);
    view->SetButtonState(1, true, false, false, 0.0f);
    Frames(1);
    EXPECT_FALSE(a.Rim->Enabled());
    EXPECT_EQ(TintOf(a.Body), resting);

    // No hover is no hover, whatever the keys' ids.
    Show({Button(-1, 0.05f)});
    Frames(1);
    EXPECT_FALSE(Shown(0).Rim->Enabled());
    EXPECT_EQ(TintOf(Shown(0).Body), resting);
}

TEST_F(RailViewTest, AHeldToggleFillsItsRingAndHidesItsRim)
{
    Show({Toggle(9, 0.1f)});
    Key& key = Shown(0);
    ASSERT_TRUE(key.Layout.Round);
    ASSERT_NE(key.Fill, nullptr);
    ASSERT_NE(key.FillGlow, nullptr);
    EXPECT_EQ(key.Fill->Transform()->Name(), "RingFill");
    EXPECT_EQ(key.FillGlow->Transform()->Name(), "RingGlow");
    EXPECT_EQ(key.FillGlow->Renderer()->SortingOrder(), 1);
    EXPECT_TRUE(key.Housing->Node().ActiveSelf());

    view->SetButtonState(9, true, false, true, 0.5f);
    Frames(1);
    // The ring shows the hold on a round key, so the rim stays off although the key is pressed.
    EXPECT_FALSE(key.Rim->Enabled());
    EXPECT_FLOAT_EQ(key.Fill->Progress(), 0.5f);
    EXPECT_EQ(TintOf(key.Fill->Renderer()), UiPalette::Teal);
    EXPECT_FLOAT_EQ(TintOf(key.FillGlow->Renderer()).a, 0.6f);

    // 0.999 already counts as a finished hold: the fill turns to the bright teal and the glow's
    // alpha rises from 0.6 to 0.85.
    view->SetButtonState(9, true, false, true, 0.999f);
    Frames(1);
    EXPECT_EQ(TintOf(key.Fill->Renderer()), UiPalette::TealBright);
    EXPECT_FLOAT_EQ(TintOf(key.FillGlow->Renderer()).a, 0.85f);

    // The same ring size on the next page keeps the rings.
    const UI::ProgressRing* fill = key.Fill.get();
    Show({Toggle(9, 0.2f)});
    EXPECT_EQ(key.Fill.get(), fill);
}

TEST_F(RailViewTest, ARectangularKeysHoldBarGrowsWithItsProgress)
{
    Show({Button(1, 0.05f, "BUILD", RailIcon::Build, RailStyle::Primary)});
    Key& key = Shown(0);
    ASSERT_TRUE(key.Layout.HasHoldBar);
    Frames(1);
    EXPECT_FALSE(key.Hold->Enabled());
    const struct
    {
        float Progress;
        bool Shown;
        float ScaleX;
    } rows[] = {{0.25f, true, 0.25f},
                {0.2504f, true, 0.25f},
                {0.5f, true, 0.5f},
                {0.0005f, false, 0.5f},
                {1.0f, true, 1.0f}};
    for (const auto& r : rows)
    {
        view->SetButtonState(1, true, false, true, r.Progress);
        Frames(1);
        EXPECT_EQ(key.Hold->Enabled(), r.Shown) << r.Progress;
        EXPECT_FLOAT_EQ(key.HoldT->LocalScale().x, r.ScaleX * key.Layout.HoldMaxWidth) << r.Progress;
        EXPECT_FLOAT_EQ(key.HoldT->LocalScale().z, key.Layout.HoldDepth) << r.Progress;
    }
}

TEST_F(RailViewTest, WithoutTheLitShaderKeysDrawInkGlyphsAndTheToggleShowsItsTrack)
{
    // Has to come before the first page, because that page builds the keys and with them the
    // choice between lit and flat drawing.
    Platform::Graphics::Headless().SetShaderSupported(UiMaterials::LitShaderName, false);
    Show({Button(1, 0.05f), Toggle(2, 0.15f)});
    Frames(1);
    EXPECT_EQ(TintOf(Shown(0).Glyph), UiPalette::Ink);
    ASSERT_NE(Shown(1).Track, nullptr);
    EXPECT_TRUE(Shown(1).Track->Node().ActiveSelf());
    EXPECT_EQ(Shown(1).TrackFilter->SharedMesh()->Name(), "RailRingTrack");
    EXPECT_EQ(TintOf(Shown(1).Track), UiPalette::Track);
}

TEST_F(RailViewTest, WithTheLitShaderKeysDrawPlateInkAndTheToggleHasNoTrack)
{
    Show({Button(1, 0.05f), Toggle(2, 0.15f)});
    Frames(1);
    EXPECT_EQ(TintOf(Shown(0).Glyph), UiPalette::PlateInk);
    // The track node is not merely hidden here; it is never created for this key.
    EXPECT_EQ(Shown(1).Track, nullptr);
}

TEST_F(RailViewTest, LabelsSitByPlacementAndHideWhenEmpty)
{
    RailButtonSpec costed = Button(1, 0.05f, "SKIM", RailIcon::Skimmer);
    costed.Sublabel = "120";
    Show({costed, Button(2, 0.1f, "")});
    const Key& a = Shown(0);
    const Key& b = Shown(1);
    EXPECT_EQ(a.Label->Text(), "SKIM");
    EXPECT_TRUE(a.Label->Node().ActiveSelf());
    // A label placed on the cap is a child of the cap and travels with it when pressed, while
    // other labels hang from the key's fixed root.
    const Platform::SceneNode* want = a.Layout.Label == UI::LabelPlacement::Cap ? a.Cap : a.Root;
    EXPECT_EQ(a.Label->Node().Parent(), want);
    ASSERT_TRUE(a.Layout.HasSublabel);
    EXPECT_TRUE(a.Sublabel->Node().ActiveSelf());
    EXPECT_EQ(a.Sublabel->Text(), "120");
    EXPECT_FALSE(b.Label->Node().ActiveSelf());
    EXPECT_FALSE(b.Sublabel->Node().ActiveSelf());
}

// Whether the authored piece is used depends on the proportions of the key: at 0.04 it fits, at
// the usual 0.03 the housing is generated. Both end up under the same mesh name, so vertex counts
// are used to tell them apart.
TEST_F(RailViewTest, AToggleTakesTheAuthoredHousingWhereItFitsAndTheProceduralOneElsewhere)
{
    RailButtonSpec authored = Toggle(1, 0.1f);
    authored.Width = 0.04f;
    authored.Depth = 0.04f;
    Show({authored, Toggle(2, 0.2f)});
    const UI::KeyLayout& big = Shown(0).Layout;
    const UI::KeyLayout& small = Shown(1).Layout;
    // Asks for the piece with the radii and height taken from the key's own layout. The assert
    // makes sure that it fits before its vertex count is used.
    const std::unique_ptr<Platform::Mesh> piece = UI::UiMeshAssets::CreateHousing(
        big.Width / 2.0f, big.RingOuter, big.PedestalWidth / 2.0f, big.PedestalBottom - big.PedestalTop);
    ASSERT_NE(piece, nullptr) << "face " << big.Width / 2.0f << ", groove " << big.RingOuter << ", outer "
                              << big.PedestalWidth / 2.0f;
    EXPECT_EQ(Shown(0).HousingFilter->SharedMesh()->VertexCount(), piece->VertexCount());

    UI::UiMeshBuilder builder;
    // The limits matter for very small keys. The inner radius is the half width less 2 mm but at
    // least 1 mm, so a width of 0.03 gives 0.013. The height runs downwards and is negative, and
    // the min keeps it at least half a millimetre deep so the housing cannot collapse to a flat
    // ring.
    UI::UiLitShapes::Housing(builder, std::max(small.Width / 2.0f - 0.002f, 0.001f), small.RingOuter,
                             small.PedestalWidth / 2.0f, 0.001f,
                             std::min(small.PedestalBottom - small.PedestalTop, -0.0005f), 72);
    EXPECT_EQ(Shown(1).HousingFilter->SharedMesh()->VertexCount(), builder.VertexCount());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(Shown(i).HousingFilter->SharedMesh()->Name(), "RailToggleHousing") << i;
    }
}

TEST_F(RailViewTest, APooledKeyReusedForAnotherShapeShowsOnlyThatShapesParts)
{
    Show({Toggle(1, 0.1f)});
    Key& key = Shown(0);
    ASSERT_NE(key.Fill, nullptr);
    // Releases the toggle's key first, so that the next page takes the same one from the pool. The
    // assert on its address below confirms it.
    Show({});
    // Off the bezel, towards the player: a table key on a pedestal.
    RailButtonSpec table = Button(2, 0.1f);
    table.CenterZ = -0.03f;
    Show({table});
    ASSERT_EQ(&Shown(0), &key);
    ASSERT_FALSE(key.Layout.Round);
    ASSERT_TRUE(key.Layout.HasPedestal);
    // The toggle's parts stay on the pooled key and are switched off, so each change of shape has
    // to hide whatever the former shape showed.
    EXPECT_FALSE(key.Housing->Node().ActiveSelf());
    EXPECT_FALSE(key.Fill->Transform()->ActiveSelf());
    EXPECT_FALSE(key.FillGlow->Transform()->ActiveSelf());
    ASSERT_NE(key.Pedestal, nullptr);
    EXPECT_TRUE(key.Pedestal->Node().ActiveSelf());
    EXPECT_EQ(key.PedestalFilter->SharedMesh()->Name(), "RailPedestal");
    EXPECT_FLOAT_EQ(key.Pedestal->Node().LocalPosition().y, key.Layout.PedestalBottom);
    EXPECT_EQ(key.RimFilter->SharedMesh()->Name(), "RailKeyRim");
    Frames(1);
    EXPECT_EQ(TintOf(key.Pedestal), UiPalette::Ceramic);
    view->SetButtonState(2, false, false, false, 0.0f);
    Frames(1);
    EXPECT_EQ(TintOf(key.Pedestal), UiPalette::WithAlpha(UiPalette::CeramicDisabled, 0.0f));

    // Back on the bezel the pedestal goes.
    Show({Button(2, 0.1f)});
    EXPECT_FALSE(key.Pedestal->Node().ActiveSelf());
}

// Resizing must keep the slab's mesh object and refill it, so that renderers pointing at it stay
// valid. The current page is laid out again without another SetPage, and each button keeps its
// key.
TEST_F(RailViewTest, ANewRailSizeRewritesTheBezelInPlaceAndRelaysThePage)
{
    Show({Button(1, 0.05f), Button(2, 0.1f)});
    const Platform::Mesh* slab =
        rail->FindChild("Bezel")->FindChild("BezelSlab")->GetComponent<Platform::MeshRenderer>()->DrawnMesh();
    const float before = slab->Bounds().Size().x;
    Key& a = Shown(0);
    const std::string label = a.Label->Text();
    view->Initialize(0.9f, 0.08f);
    EXPECT_EQ(
        rail->FindChild("Bezel")->FindChild("BezelSlab")->GetComponent<Platform::MeshRenderer>()->DrawnMesh(),
        slab);
    // The slab grows by the difference between the new width and the default, 0.9 - 0.6 = 0.3.
    EXPECT_NEAR(slab->Bounds().Size().x - before, 0.3f, 0.002f);
    EXPECT_EQ(view->ButtonCount(), 2);
    EXPECT_EQ(&Shown(0), &a);
    EXPECT_EQ(a.Label->Text(), label);
    // Computes the layout again from the key's own label measurements, to show that the placement
    // was worked out for the new rail size.
    EXPECT_EQ(a.Layout.Label,
              UI::RailLayout::Compute(a.Spec, 0.9f, 0.08f, a.LabelWidthParam, a.LabelStartParam).Label);
    EXPECT_EQ(view->PoolCount(), 16);
}

// A steady key is left alone: a value written behind the view's back survives the next frame.
TEST_F(RailViewTest, ASteadyKeyIsNotWrittenAgain)
{
    Show({Button(1, 0.05f, "BUILD", RailIcon::Build), Toggle(2, 0.2f)});
    view->SetButtonState(1, true, false, true, 0.5f);
    view->SetButtonState(2, true, false, true, 0.5f);
    // About 0.56 seconds, long enough for the caps to reach their targets. A key still moving
    // would be written each frame and would wipe out the markers.
    Frames(40);
    const Color marker{0.1f, 0.2f, 0.3f, 0.4f};
    Platform::PropertyBlock block;
    Key& key = Shown(0);
    Key& toggle = Shown(1);
    // These writes go past the view, so it cannot know of them. The markers survive only if it
    // compares with the values it last wrote and skips those that have not changed.
    UiMaterials::Tint(key.Body, block, marker);
    UiMaterials::Tint(key.Glyph, block, marker);
    UiMaterials::Tint(key.Rim, block, marker);
    UiMaterials::Tint(toggle.Fill->Renderer(), block, marker);
    key.Label->SetColor(marker);
    key.Cap->SetLocalPosition({0.0f, 1.0f, 0.0f});
    key.HoldT->SetLocalScale({1.0f, 1.0f, 1.0f});
    Frames(1);
    EXPECT_EQ(TintOf(key.Body), marker);
    EXPECT_EQ(TintOf(key.Glyph), marker);
    EXPECT_EQ(TintOf(key.Rim), marker);
    EXPECT_EQ(TintOf(toggle.Fill->Renderer()), marker);
    EXPECT_EQ(key.Label->GetColor(), marker);
    EXPECT_EQ(key.Cap->LocalPosition().y, 1.0f);
    EXPECT_EQ(key.HoldT->LocalScale().x, 1.0f);

    // A change of state writes again.
    view->SetButtonState(1, true, false, false, 0.0f);
    Frames(1);
    EXPECT_NE(TintOf(key.Body), marker);
    EXPECT_NE(key.Cap->LocalPosition().y, 1.0f);
}

TEST_F(RailViewTest, ASteadyFrameAllocatesNothing)
{
    Show({Button(1, 0.05f), Button(2, 0.1f, "SLOT 1", RailIcon::Queue), Toggle(3, 0.2f)});
    view->SetButtonState(2, true, true, false, 0.4f);
    view->SetButtonState(3, true, false, true, 0.3f);
    view->SetHovered(1);
    // Lets the motion settle and any first-use buffers grow before counting begins.
    Frames(30);
    Testing::AllocationScope scope;
    for (int i = 0; i < 10; ++i)
    {
        // Callers may repeat the same state every frame, so the setters are counted together with
        // the frame itself.
        view->SetHovered(1);
        view->SetButtonState(2, true, true, false, 0.4f);
        scene.RunFrame(Frame);
    }
    EXPECT_EQ(scope.Close(), 0);
}

TEST_F(RailViewTest, DestroyingTheViewFreesItsMeshesAndObjects)
{
    Show({Button(1, 0.05f), Toggle(2, 0.15f)});
    // These references do not keep a mesh alive; they turn false once it is destroyed. They are
    // taken now because the key cannot be reached after the view is gone.
    const Platform::RenderRef<Platform::Mesh> body = Shown(0).BodyFilter->SharedMesh();
    const Platform::RenderRef<Platform::Mesh> bezel =
        rail->FindChild("Bezel")->FindChild("BezelSlab")->GetComponent<Platform::MeshRenderer>()->DrawnMesh();
    const Platform::RenderRef<Platform::Mesh> hold = Shown(0).Hold->DrawnMesh();
    ASSERT_TRUE(body && bezel && hold);
    // Only the component is destroyed, and its node lives on. That the rail then has no children
    // shows that the view removes the bezel and key nodes itself, without waiting for a frame.
    scene.Destroy(view);
    EXPECT_FALSE(body);
    EXPECT_FALSE(bezel);
    EXPECT_FALSE(hold);
    EXPECT_EQ(rail->ChildCount(), 0);
}

} // namespace
} // namespace Duskvane::Tests
