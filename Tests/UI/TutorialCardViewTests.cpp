/*
 * Exercises a tutorial card mounted on a wall node: when its content is built, how its size is
 * clamped, how the pulse tints its glow and how its text is scaled to fit. The tests drive the
 * card through Show, Hide and SetSize, then read the result back from its child nodes, its label
 * and the glow renderer's property block. No content exists until the first Show, so the helpers
 * that look up a part may be called only after it.
 */
#include "UI/TutorialCardView.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "Platform/Text/TextLabel.h"
#include "Support/AllocationScope.h"
#include "UI/UiMaterials.h"
#include "UI/UiPalette.h"
#include "UI/UiText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using Platform::MeshRenderer;
using UI::TutorialCardView;
using UI::UiMaterials;
using UI::UiPalette;

class TutorialCardViewTest : public RenderTest
{
protected:
    // The base fixture is set up first and torn down last, so both material resets and the
    // creation of the card happen within its lifetime.
    void SetUp() override
    {
        RenderTest::SetUp();
        UiMaterials::Reset();
        card = scene.CreateNode("Wall")->AddComponent<TutorialCardView>();
    }
    void TearDown() override
    {
        UiMaterials::Reset();
        RenderTest::TearDown();
    }

    // The lookups are chained without null checks, so Show must have built the content first and
    // the name must be that of an existing child.
    MeshRenderer* Part(std::string_view name) const
    {
        return card->Content()->FindChild(name)->GetComponent<MeshRenderer>();
    }
    const Platform::Mesh* MeshOf(std::string_view name) const
    {
        return card->Content()->FindChild(name)->GetComponent<Platform::MeshFilter>()->SharedMesh();
    }
    // Reads the renderer's property block and not the material, because that is where the card
    // puts the pulse's colour.
    Color GlowColor() const
    {
        Platform::PropertyBlock block;
        Part("Glow")->GetPropertyBlock(block);
        return block.GetColor(UiMaterials::BaseColorId);
    }
    // Turns a font size back into the height of a capital letter. TextMinCap and TextMaxCap are
    // limits on that height, so the tests compare this value and not the font size.
    static float CapOf(const Platform::TextLabel& label)
    {
        return label.FontSize() * UI::UiText::EmPerFontSize * UI::UiText::CapRatio(label.GetFont());
    }

    Platform::Scene scene;
    TutorialCardView* card = nullptr;
};

TEST_F(TutorialCardViewTest, ShowBuildsOnceAndHideKeepsWhatWasBuilt)
{
    EXPECT_FALSE(card->IsVisible());
    // Hiding a card that was never shown must do nothing at all: building content here would make
    // the null check that follows fail.
    card->Hide();
    EXPECT_EQ(nullptr, card->Content());
    card->Show("Pinch a tank to select it.", 0.0f);
    ASSERT_TRUE(card->IsVisible());
    EXPECT_EQ(card->Text()->Text(), "Pinch a tank to select it.");
    // Kept for the end of the test, where the same mesh pointer after Hide and Show proves that
    // the slab was reused and not built again.
    const Platform::Mesh* slab = MeshOf("Card");
    EXPECT_EQ("TutorialCardSlab", slab->Name());
    EXPECT_EQ("TutorialCardGlow", MeshOf("Glow")->Name());
    EXPECT_EQ(-1, Part("Card")->SortingOrder());
    EXPECT_TRUE(card->Text()->WordWrap());
    EXPECT_EQ(UiPalette::CardInk, card->Text()->GetColor());
    EXPECT_EQ(Platform::TextOverflow::Ellipsis, card->Text()->Overflow());

    card->Hide();
    EXPECT_FALSE(card->IsVisible());
    card->Show("Pinch a tank to select it.", 0.0f);
    EXPECT_TRUE(card->IsVisible());
    EXPECT_EQ(slab, MeshOf("Card"));
}

TEST_F(TutorialCardViewTest, SizesGiveTheirCornerTextBoxAndPieces)
{
    // The size is held to at least 0.06 x 0.03, each axis on its own: 0.2 x 0.025 keeps its width
    // and only gains depth. The corner is 0.2 of the depth, capped at 0.006. The smallest depth
    // already gives 0.2 x 0.03 = 0.006, so the rows all share one corner.
    const struct
    {
        float Width, Depth;
        float ClampedWidth, ClampedDepth, Corner;
    } rows[] = {
        {0.18f, 0.075f, 0.18f, 0.075f, 0.006f}, // 0.2 x 0.075 = 0.015, capped
        {0.05f, 0.02f, 0.06f, 0.03f, 0.006f},
        {0.2f, 0.025f, 0.2f, 0.03f, 0.006f},
        {0.1f, 0.04f, 0.1f, 0.04f, 0.006f},
        {0.3f, 0.1f, 0.3f, 0.1f, 0.006f},
    };
    card->Show("Tap MOVE, then tap the map.", 0.0f);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.Width << " x " << row.Depth);
        // Resizing rebuilds the content, so pointers to the label or to a mesh must be fetched
        // again after this call, as the checks below do.
        card->SetSize({row.Width, row.Depth});
        EXPECT_FLOAT_EQ(row.ClampedWidth, card->Size().x);
        EXPECT_FLOAT_EQ(row.ClampedDepth, card->Size().y);
        EXPECT_FLOAT_EQ(row.Corner, card->Corner());
        ASSERT_TRUE(card->IsVisible()) << "rebuilding keeps the card shown";
        EXPECT_EQ(1, card->Node().ChildCount()) << "the old content is gone";
        EXPECT_EQ(card->Text()->Text(), "Tap MOVE, then tap the map.");
        // The text box leaves 0.02 of the width free, so a card 0.18 wide has 0.16 for text. The
        // height is checked only as a lower bound, depth less 0.015.
        EXPECT_NEAR(row.ClampedWidth - 0.02f, card->Text()->RectSize().x, 1e-6f);
        EXPECT_GE(card->Text()->RectSize().y, row.ClampedDepth - 0.015f - 1e-6f);
        EXPECT_NEAR(row.ClampedWidth, MeshOf("Card")->Bounds().Size().x, 1e-5f);
        // The slab mesh lies in the xz plane, so the card's y size shows up as the mesh's z
        // extent.
        EXPECT_NEAR(row.ClampedDepth, MeshOf("Card")->Bounds().Size().z, 1e-5f);
        // The glow band reaches 8.8 mm beyond the card on each side.
        EXPECT_NEAR(row.ClampedWidth + 2.0f * TutorialCardView::GlowReach, MeshOf("Glow")->Bounds().Size().x, 1e-5f);
    }
    // The default card's text box.
    card->SetSize({0.18f, 0.075f});
    EXPECT_NEAR(0.16f, card->Text()->RectSize().x, 1e-6f);
}

TEST_F(TutorialCardViewTest, ThePulseBrightensTheGlowAndOnlyRealChangesReTintIt)
{
    const Color teal = UiPalette::Teal;
    const Color bright = UiPalette::TealBright;
    const Color halfway{(teal.r + bright.r) / 2.0f, (teal.g + bright.g) / 2.0f, (teal.b + bright.b) / 2.0f, 1.0f};
    // Alpha runs as 0.3 + 0.7 x pulse while the colour moves from teal halfway to the bright teal,
    // so a pulse of 1 gives alpha 1. NaN and negative values count as 0, and values above 1 as 1.
    // Those rows follow a full pulse, so the glow has to come back to rest and not merely stay
    // there.
    const struct
    {
        float Pulse;
        Color Glow;
    } rows[] = {
        {0.0f, UiPalette::WithAlpha(teal, 0.3f)},
        {1.0f, halfway},
        {std::nanf(""), UiPalette::WithAlpha(teal, 0.3f)},
        {7.0f, halfway},
        {-2.0f, UiPalette::WithAlpha(teal, 0.3f)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Pulse);
        card->Show("Well done.", row.Pulse);
        const Color glow = GlowColor();
        EXPECT_NEAR(row.Glow.r, glow.r, 1e-6f);
        EXPECT_NEAR(row.Glow.g, glow.g, 1e-6f);
        EXPECT_NEAR(row.Glow.b, glow.b, 1e-6f);
        EXPECT_NEAR(row.Glow.a, glow.a, 1e-6f);
    }

    // At 0.5 the alpha is 0.3 + 0.7 x 0.5 = 0.65. Applying 0.501 would give 0.6507, well outside
    // the tolerance, so the next check can tell a skipped update from an applied one.
    card->Show("Well done.", 0.5f);
    EXPECT_NEAR(0.65f, GlowColor().a, 1e-6f);
    card->Show("Well done.", 0.501f);
    EXPECT_NEAR(0.65f, GlowColor().a, 1e-6f) << "a move of 0.001 is not applied";
    card->Show("Well done.", 0.503f);
    EXPECT_NEAR(0.3f + 0.7f * 0.503f, GlowColor().a, 1e-6f);

    // A pulse easing off in small steps still comes to rest at the rest look.
    for (const float p : {0.0019f, 0.0012f, 0.0006f})
    {
        card->Show("Well done.", p);
    }
    // The final move to zero is tiny, yet it must be applied in full. Were it dropped as too
    // small, the glow could stay at 0.3 + 0.7 x 0.0019 = 0.30133 for good.
    card->Show("Well done.", 0.0f);
    EXPECT_FLOAT_EQ(0.3f, GlowColor().a);
}

TEST_F(TutorialCardViewTest, TheTextFillsTheCardWithinItsCapRange)
{
    // Three lengths cover the range: a few letters stop at the largest cap height, 40 sentences
    // hit the smallest and are cut, and four sentences settle strictly between the two without a
    // cut.
    card->Show("Go.", 0.0f);
    EXPECT_NEAR(TutorialCardView::TextMaxCap, CapOf(*card->Text()), 1e-6f);
    EXPECT_FALSE(card->Text()->IsCut());

    std::string essay;
    for (int i = 0; i < 40; ++i)
    {
        essay += "Hold the relay until the convoy arrives. ";
    }
    card->Show(essay, 0.0f);
    EXPECT_NEAR(TutorialCardView::TextMinCap, CapOf(*card->Text()), 1e-6f);
    EXPECT_TRUE(card->Text()->IsCut());

    std::string middle;
    for (int i = 0; i < 4; ++i)
    {
        middle += "Pinch two fingers on the table and drag to pan the map. ";
    }
    card->Show(middle, 0.0f);
    const float cap = CapOf(*card->Text());
    EXPECT_GT(cap, TutorialCardView::TextMinCap);
    EXPECT_LT(cap, TutorialCardView::TextMaxCap);
    EXPECT_FALSE(card->Text()->IsCut());
}

TEST_F(TutorialCardViewTest, WithoutAGlowMaterialTheCardStillShows)
{
    Platform::Log::Capture log;
    // Both shaders must go before the first Show, because materials are looked up once and then
    // kept. Without them the glow gets no material and its renderer is switched off, while the
    // slab still draws.
    Platform::ShaderLibrary::Remove(Platform::ShaderLibrary::UnlitShaderName);
    Platform::ShaderLibrary::Remove(Platform::ShaderLibrary::SpriteShaderName);
    card->Show("Tap RESUME.", 1.0f);
    EXPECT_FALSE(Part("Glow")->Enabled());
    EXPECT_TRUE(Part("Card")->Enabled());
    EXPECT_TRUE(card->IsVisible());
}

TEST_F(TutorialCardViewTest, ShowingEveryFrameAllocatesNothing)
{
    const std::string text = "Select the harvester and send it to the ore field.";
    // Two calls before the scope opens, one at each end of the pulse, let the content, the text
    // layout and the property block reach their full size.
    card->Show(text, 1.0f);
    card->Show(text, 0.0f);
    Testing::AllocationScope scope;
    for (int i = 0; i < 200; ++i)
    {
        // The pulse falls from 1 to 0.005 in steps of 0.005. That is larger than the change the
        // card ignores, so the loop measures real tinting and not skipped calls.
        card->Show(text, static_cast<float>(200 - i) / 200.0f);
        scene.RunFrame(1.0f / 72.0f);
    }
    card->Hide();
    card->Show(text, 0.0f);
    EXPECT_EQ(0, scope.Close());
}

TEST_F(TutorialCardViewTest, DestroyingTheCardTakesWhatItMade)
{
    card->Show("Bye", 0.0f);
    // The node is fetched first because the card is gone after Destroy. Only the component is
    // destroyed; its node stays and must be left without children.
    Platform::SceneNode& wall = card->Node();
    scene.Destroy(card);
    EXPECT_EQ(0, wall.ChildCount());
}

} // namespace
} // namespace Duskvane::Tests
