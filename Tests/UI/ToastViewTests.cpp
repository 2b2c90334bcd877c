/*
 * Runs a toast in a real scene and checks what would be drawn: text, colours, meshes, the opening
 * and closing of the pill, and what is left after it goes. Show starts a showing, and scene frames
 * then move it along the unscaled clock, so the tests alternate Show with RunUntil and read the
 * result back from the renderers' property blocks and the content node's scale. The materials and
 * the clock are static and shared between tests, which is why the fixture resets both before and
 * after each one.
 */
#include "UI/ToastView.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Text/TextLabel.h"
#include "Support/AllocationScope.h"
#include "UI/UiMaterials.h"
#include "UI/UiPalette.h"
#include "UI/UiText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using Platform::MeshRenderer;
using UI::ToastView;
using UI::UiMaterials;
using UI::UiPalette;

// About a display frame.
constexpr float Step = 1.0f / 256.0f;

class ToastViewTest : public RenderTest
{
protected:
    // The clock must start afresh, since tests pass RunUntil absolute times. The materials are
    // reset before the toast exists, so it cannot pick up ones left by an earlier test.
    void SetUp() override
    {
        RenderTest::SetUp();
        UiMaterials::Reset();
        Platform::Time::Reset();
        toast = scene.CreateNode("Holder")->AddComponent<ToastView>();
    }
    void TearDown() override
    {
        UiMaterials::Reset();
        Platform::Time::Reset();
        RenderTest::TearDown();
    }

    // Runs frames of Step until the clock reaches the time, the last one shortened to land on it.
    void RunUntil(double seconds)
    {
        // The time left is read from the clock again after each frame, so rounding in the float
        // step does not build up. The 1e-9 margin ends the loop when only a rounding remainder is
        // left; a time already past runs no frame.
        for (double left = seconds - Platform::Time::UnscaledTimeAsDouble(); left > 1e-9;
             left = seconds - Platform::Time::UnscaledTimeAsDouble())
        {
            scene.RunFrame(static_cast<float>(std::min<double>(Step, left)));
        }
    }

    // Looked up afresh on each call, because SetSize replaces the content and an older pointer
    // would go stale. The tests call it after Show.
    MeshRenderer* Part(std::string_view name) const
    {
        Platform::SceneNode* node = toast->Content()->FindChild(name);
        return node == nullptr ? nullptr : node->GetComponent<MeshRenderer>();
    }
    // Colours are set per renderer through a property block, so the material itself would not show
    // them.
    static Color BlockColor(const Platform::Renderer* renderer, int32_t id)
    {
        Platform::PropertyBlock block;
        renderer->GetPropertyBlock(block);
        return block.GetColor(id);
    }
    float TextAlpha() const { return BlockColor(toast->Text()->GetRenderer(), UiMaterials::FaceColorId).a; }
    float FoldScale() const { return toast->Content()->LocalScale().z; }
    // Converts a font size back to a cap height, the measure in which TextMinCap and TextMaxCap
    // are given.
    static float CapOf(const Platform::TextLabel& label)
    {
        return label.FontSize() * UI::UiText::EmPerFontSize * UI::UiText::CapRatio(label.GetFont());
    }

    // The scene holds the component; toast only points to it and is invalid once the component is
    // destroyed.
    Platform::Scene scene;
    ToastView* toast = nullptr;
};

// Shown at 1 s so that age and clock time differ. The 0.35 s fade-out is split in two: the text
// fades from 1.65 to 1.825 s, then the pill closes until 2 s. Half way through either movement the
// fold is 1 - 0.5 x 0.5 x 0.5 = 0.875.
TEST_F(ToastViewTest, AnInfoToastOpensShowsFadesClosesAndHidesOnTime)
{
    RunUntil(1.0f);
    toast->Show("Not enough ore", false, 2.0f);
    ASSERT_TRUE(toast->IsVisible());
    EXPECT_EQ(toast->Text()->Text(), "Not enough ore");
    // Shut but never flat, text transparent.
    EXPECT_FLOAT_EQ(ToastView::MinFold, FoldScale());
    EXPECT_FLOAT_EQ(0.0f, TextAlpha());

    const struct
    {
        float Age;
        float Alpha;
        float Fold;
    } timeline[] = {
        {0.075f, 0.5f, 0.875f}, // half way in
        {0.15f, 1.0f, 1.0f},    // fully open and shown, exactly
        {1.65f, 1.0f, 1.0f},    // the text starts to fade
        {1.7375f, 0.5f, 1.0f},
        {1.825f, 0.0f, 1.0f},   // text gone, the pill starts to close
        {1.9125f, 0.0f, 0.875f},
    };
    for (const auto& row : timeline)
    {
        SCOPED_TRACE(::testing::Message() << "age " << row.Age);
        RunUntil(1.0f + row.Age);
        ASSERT_TRUE(toast->IsVisible());
        // One step of tolerance lets the drawn value trail the exact curve by that much.
        EXPECT_NEAR(row.Alpha, TextAlpha(), ToastView::AlphaStep);
        EXPECT_NEAR(row.Fold, FoldScale(), ToastView::FoldStep);
    }
    RunUntil(2.99f);
    EXPECT_TRUE(toast->IsVisible());
    // The last frame lands on the end itself, age 2 s, which already counts as over.
    RunUntil(3.0f);
    EXPECT_FALSE(toast->IsVisible());
    EXPECT_GE(FoldScale(), ToastView::MinFold);
}

// Not a number takes the 2 s default, and anything under 0.7 s is raised to it.
TEST_F(ToastViewTest, DurationsThatAreNotANumberOrTooShortAreMended)
{
    const struct
    {
        float Seconds;
        float Duration;
    } rows[] = {{std::nanf(""), 2.0f}, {0.3f, 0.7f}, {-5.0f, 0.7f}, {0.7f, 0.7f}, {8.0f, 8.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Seconds);
        toast->Show("x", false, row.Seconds);
        EXPECT_FLOAT_EQ(row.Duration, toast->Duration());
    }
}

// The second showing begins at age 0.15 s, where the fade-in is complete, so it is fully drawn
// before any frame runs. It ends 2 - 0.15 = 1.85 s after the call, between the checks at 1.84 and
// 1.86 s.
TEST_F(ToastViewTest, ReplacingAVisibleToastSkipsTheFadeInAndRestartsTheDuration)
{
    toast->Show("Selected 3", false, 2.0f);
    RunUntil(1.0f);
    toast->Show("Selected 4", false, 2.0f);
    EXPECT_EQ(toast->Text()->Text(), "Selected 4");
    EXPECT_FLOAT_EQ(1.0f, TextAlpha());
    EXPECT_FLOAT_EQ(1.0f, FoldScale());
    // Counted from 0.15 s into the new showing.
    RunUntil(1.0f + 1.84f);
    EXPECT_TRUE(toast->IsVisible());
    RunUntil(1.0f + 1.86f);
    EXPECT_FALSE(toast->IsVisible());

    // A toast that has already faded out fades in again.
    toast->Show("Again", false, 2.0f);
    EXPECT_FLOAT_EQ(0.0f, TextAlpha());
}

// Warning, info, warning: the look has to change in both directions on a toast that is still
// visible, with nothing left over from the one before.
TEST_F(ToastViewTest, TheLookFollowsInfoAndWarning)
{
    const struct
    {
        bool Warning;
        Color Shell;
        Color Ink;
        Color Marker;
    } looks[] = {
        {true, UiPalette::CeramicDanger, UiPalette::RustDeep, UiPalette::Rust},
        {false, UiPalette::Card, UiPalette::Ink, UiPalette::TealDeep},
        {true, UiPalette::CeramicDanger, UiPalette::RustDeep, UiPalette::Rust},
    };
    for (const auto& look : looks)
    {
        SCOPED_TRACE(look.Warning);
        toast->Show("Base under attack", look.Warning, 2.0f);
        // Half a second is well past the 0.15 s fade-in, so the marker has reached full alpha.
        RunUntil(Platform::Time::UnscaledTime() + 0.5f);
        EXPECT_EQ(look.Warning, toast->IsWarning());
        EXPECT_EQ(look.Shell, BlockColor(Part("Plate"), UiMaterials::BaseColorId));
        EXPECT_EQ(UiPalette::Plate, BlockColor(Part("Plate"), UiMaterials::AccentColorId));
        EXPECT_EQ(look.Ink, toast->Text()->GetColor());
        EXPECT_EQ(!look.Warning, Part("Dot")->Enabled());
        EXPECT_EQ(look.Warning, Part("Warning")->Enabled());
        MeshRenderer* marker = Part(look.Warning ? "Warning" : "Dot");
        EXPECT_EQ(UiPalette::WithAlpha(look.Marker, 1.0f), BlockColor(marker, UiMaterials::BaseColorId));
    }
}

TEST_F(ToastViewTest, TheBuiltPiecesMatchTheSize)
{
    toast->Show("Hi", false, 2.0f);
    // Goes through Content each time, so after SetSize it finds the new mesh.
    const auto meshOf = [this](std::string_view name) {
        return toast->Content()->FindChild(name)->GetComponent<Platform::MeshFilter>()->SharedMesh();
    };
    ASSERT_NE(nullptr, meshOf("Plate"));
    EXPECT_EQ("ToastPlate", meshOf("Plate")->Name());
    EXPECT_EQ("ToastDot", meshOf("Dot")->Name());
    EXPECT_EQ("ToastWarning", meshOf("Warning")->Name());
    EXPECT_NEAR(0.17f, meshOf("Plate")->Bounds().Size().x, 1e-5f);
    EXPECT_NEAR(0.017f, meshOf("Plate")->Bounds().Size().z, 1e-5f);
    EXPECT_EQ(-1, Part("Plate")->SortingOrder());
    EXPECT_EQ(1, Part("Dot")->SortingOrder());
    // A short text at the largest cap the pill allows.
    EXPECT_NEAR(ToastView::TextMaxCap, CapOf(*toast->Text()), 1e-6f);

    // Too small a size is raised to the minimum and rebuilds the visible toast, text kept.
    toast->SetSize({0.02f, 0.005f});
    EXPECT_FLOAT_EQ(0.05f, toast->Size().x);
    EXPECT_FLOAT_EQ(0.01f, toast->Size().y);
    ASSERT_TRUE(toast->IsVisible());
    EXPECT_NEAR(0.05f, meshOf("Plate")->Bounds().Size().x, 1e-5f);
    EXPECT_NEAR(0.01f, meshOf("Plate")->Bounds().Size().z, 1e-5f);
    EXPECT_EQ(toast->Text()->Text(), "Hi");
    EXPECT_NEAR(0.05f - 0.016f, toast->Text()->RectSize().x, 1e-6f);
    // No frame has run since SetSize, so the old content must leave the holder at once.
    EXPECT_EQ(1, toast->Node().ChildCount()) << "the old content is gone";
    // A width that is not a number ends at 0.05 m, both the minimum and the width already set.
    toast->SetSize({std::nanf(""), 0.02f});
    EXPECT_FLOAT_EQ(0.05f, toast->Size().x);
}

// The cap shrinks no further than TextMinCap. The overflow mode alone would not show that the text
// was shortened, so IsCut is checked too.
TEST_F(ToastViewTest, ATooLongTextIsCutAtTheSmallestCap)
{
    toast->Show("Every unit of the northern flank is out of range of the relay and cannot be ordered", true, 2.0f);
    EXPECT_NEAR(ToastView::TextMinCap, CapOf(*toast->Text()), 1e-6f);
    EXPECT_EQ(Platform::TextOverflow::Ellipsis, toast->Text()->Overflow());
    EXPECT_TRUE(toast->Text()->IsCut());
}

// With both shaders removed there is no glow material. The markers stay disabled, but plate and
// text must still appear, for info and warning alike.
TEST_F(ToastViewTest, WithoutAGlowMaterialTheMarkersStayOff)
{
    Platform::Log::Capture log;
    Platform::ShaderLibrary::Remove(Platform::ShaderLibrary::UnlitShaderName);
    Platform::ShaderLibrary::Remove(Platform::ShaderLibrary::SpriteShaderName);
    ASSERT_EQ(nullptr, UiMaterials::Glow());
    for (const bool warning : {false, true})
    {
        toast->Show("No marker", warning, 2.0f);
        RunUntil(Platform::Time::UnscaledTime() + 0.2f);
        EXPECT_FALSE(Part("Dot")->Enabled());
        EXPECT_FALSE(Part("Warning")->Enabled());
        EXPECT_TRUE(Part("Plate")->Enabled());
        EXPECT_FLOAT_EQ(1.0f, TextAlpha());
    }
}

// Both looks are shown before counting starts, so whatever is made on first use already exists.
// The text stays the same throughout; only the look alternates.
TEST_F(ToastViewTest, SteadyFramesAndRepeatedShowsAllocateNothing)
{
    toast->Show("Queue full", false, 8.0f);
    RunUntil(0.5f);
    toast->Show("Queue full", true, 8.0f);
    toast->Show("Queue full", false, 8.0f);
    Testing::AllocationScope scope;
    for (int i = 0; i < 64; ++i)
    {
        scene.RunFrame(Step);
        toast->Show("Queue full", i % 2 == 0, 8.0f);
    }
    toast->Hide();
    EXPECT_EQ(0, scope.Close());
    EXPECT_FALSE(toast->IsVisible());
}

// Only the component is destroyed, not its node. The holder is therefore fetched first, as toast
// cannot be used afterwards, and the plate is checked to prove there was something to remove.
TEST_F(ToastViewTest, DestroyingTheToastTakesWhatItMade)
{
    toast->Show("Bye", false, 2.0f);
    Platform::SceneNode& holder = toast->Node();
    Platform::Mesh* plate = toast->Content()->FindChild("Plate")->GetComponent<Platform::MeshFilter>()->SharedMesh();
    ASSERT_NE(nullptr, plate);
    scene.Destroy(toast);
    // No orphan text or plate stays behind when only the component goes.
    EXPECT_EQ(0, holder.ChildCount());
}

} // namespace
} // namespace Duskvane::Tests
