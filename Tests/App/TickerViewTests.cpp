/*
 * Runs the ticker view in a scene with a controlled clock and checks what its labels, meshes and
 * materials end up as. The fixture owns the model and the view keeps a pointer to it, so a test
 * pushes lines into the model, runs a frame and reads the labels back. Placing the view builds the
 * strip, a new model version rebinds the texts, and the age of a line sets its alpha on the frames
 * in between. The view must be placed before its strip or labels are looked up, since they do not
 * exist until then.
 */
#include "App/TickerView.h"

#include "App/ScreenFrame.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/TextLabel.h"
#include "Support/AllocationScope.h"
#include "UI/UiMaterials.h"
#include "UI/UiPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using App::TickerModel;
using App::TickerView;
using Platform::Color;
using Platform::TextLabel;
using UI::UiMaterials;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// A power of two, so adding it to the clock is exact in binary and ages come out without rounding
// drift.
constexpr float Step = 1.0f / 64.0f;

class TickerViewTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Materials and clock are static state that outlives a test, so both are reset on the way
        // in and again on the way out, there before the base class tears down.
        UiMaterials::Reset();
        Platform::Time::Reset();
        frameNode = scene.CreateNode("ScreenFrame");
        view = TickerView::Create(*frameNode, &model);
        view->Place(0.8f, 0.45f);
    }
    void TearDown() override
    {
        UiMaterials::Reset();
        Platform::Time::Reset();
        RenderTest::TearDown();
    }

    // Looked up anew on each call, because a change of width replaces the strip node and a kept
    // pointer would refer to the destroyed one.
    Platform::SceneNode* Strip() const { return view->Node().FindChild("Strip"); }
    TextLabel* Label(const std::string& name) const
    {
        Platform::SceneNode* node = Strip()->FindChild(name);
        return node == nullptr ? nullptr : node->GetComponent<TextLabel>();
    }
    TextLabel* Line(int i) const { return Label("Line" + std::to_string(i)); }
    TextLabel* Marker(int i) const { return Label("Marker" + std::to_string(i)); }
    // The fade is written to the renderer's property block, not to the label's colour, so GetColor
    // still gives the plain severity colour while this gives the current opacity.
    static float FaceAlpha(const TextLabel* label)
    {
        Platform::PropertyBlock block;
        label->GetRenderer()->GetPropertyBlock(block);
        return block.GetColor(UiMaterials::FaceColorId).a;
    }
    static bool Shown(const TextLabel* label) { return label->GetRenderer()->Enabled(); }
    double Now() const { return Platform::Time::UnscaledTimeAsDouble(); }
    // Advances in steps of at most 1/64 s and cuts the last one short to land on the requested
    // time. The 1e-9 tolerance ends the loop when rounding to float leaves a sliver.
    void RunUntil(double seconds)
    {
        for (double left = seconds - Now(); left > 1e-9; left = seconds - Now())
        {
            scene.RunFrame(static_cast<float>(std::min<double>(Step, left)));
        }
    }

    Platform::Scene scene;
    Platform::SceneNode* frameNode = nullptr;
    TickerModel model;
    TickerView* view = nullptr;
};

TEST_F(TickerViewTest, TheStripIsSizedFromThePictureAndStandsBeyondItsFarEdge)
{
    // The width is 0.42 of the picture's, held between 0.26 and 0.40 m: 0.8 gives 0.336, 0.5 would
    // give 0.21 and is raised, 1.2 would give 0.504 and is cut. NaN falls to the lower bound.
    const struct
    {
        float Image, Width;
    } widths[] = {{0.5f, 0.26f}, {1.2f, 0.40f}, {0.8f, 0.336f}, {0.0f, 0.26f}, {NaN, 0.26f}};
    for (const auto& w : widths)
    {
        EXPECT_FLOAT_EQ(w.Width, TickerView::WidthFor(w.Image)) << w.Image;
    }

    EXPECT_EQ("Ticker", view->Node().Name());
    EXPECT_EQ(frameNode, view->Node().Parent());
    EXPECT_EQ(&model, view->Model());
    EXPECT_FLOAT_EQ(0.336f, view->Width());
    const Platform::Vector3 at = view->Node().LocalPosition();
    EXPECT_FLOAT_EQ(0.0f, at.x);
    EXPECT_FLOAT_EQ(0.005f, at.y);
    // Half of the second size given to Place, plus 6 mm: 0.225 + 0.006 = 0.231.
    EXPECT_FLOAT_EQ(0.231f, at.z);
    const Platform::Quaternion tilt = Platform::Quaternion::AngleAxis(-62.0f, Platform::Vector3::Right());
    // A quaternion and its negative are the same turn, so only the size of the dot product
    // matters.
    EXPECT_NEAR(1.0f, std::fabs(Platform::Quaternion::Dot(tilt, view->Node().LocalRotation())), 1e-6f);

    // The plate and its glowing far edge.
    const Platform::Mesh* plate =
        Strip()->FindChild("Plate")->GetComponent<Platform::MeshFilter>()->SharedMesh();
    const Platform::Mesh* edge =
        Strip()->FindChild("Edge")->GetComponent<Platform::MeshFilter>()->SharedMesh();
    EXPECT_EQ("TickerPlate", plate->Name());
    EXPECT_NEAR(0.336f, plate->Bounds().Size().x, 1e-6f);
    // Three rows of 8.5 mm and a 4 mm pad at either end: 25.5 + 8 = 33.5 mm. The glowing edge
    // begins 1.2 mm inside that far side.
    EXPECT_NEAR(0.0335f, plate->Bounds().Max().z, 1e-7f);
    EXPECT_NEAR(0.0f, plate->Bounds().Min().z, 1e-7f);
    EXPECT_EQ("TickerEdge", edge->Name());
    EXPECT_NEAR(0.0323f, edge->Bounds().Min().z, 1e-7f);
    EXPECT_EQ(UiMaterials::Flat(),
              Strip()->FindChild("Plate")->GetComponent<Platform::MeshRenderer>()->SharedMaterial());
    EXPECT_EQ(UiMaterials::Glow(),
              Strip()->FindChild("Edge")->GetComponent<Platform::MeshRenderer>()->SharedMaterial());

    // Three lines, the newest nearest the strip's far edge; markers in a column after a 4 mm pad.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const float z = 0.0295f - (i + 0.5f) * 0.0085f;
        TextLabel* line = Line(i);
        TextLabel* marker = Marker(i);
        ASSERT_NE(nullptr, line);
        ASSERT_NE(nullptr, marker);
        EXPECT_NEAR(z, line->Node().LocalPosition().z, 1e-7f);
        EXPECT_NEAR(0.0004f, line->Node().LocalPosition().y, 1e-7f);
        EXPECT_NEAR(-0.168f + 0.008f, marker->Node().LocalPosition().x, 1e-6f);
        // The position is the label's centre. The text starts 12 mm in, after the pad and the 8 mm
        // marker, and is 336 - 12 - 4 = 320 mm wide, so its centre lies another 160 mm along.
        EXPECT_NEAR(-0.168f + 0.012f + 0.16f, line->Node().LocalPosition().x, 1e-6f);
        EXPECT_NEAR(0.32f, line->RectSize().x, 1e-6f);
        EXPECT_NEAR(0.008f, marker->RectSize().x, 1e-7f);
        EXPECT_NEAR(0.0085f, line->RectSize().y, 1e-7f);
        EXPECT_EQ(Platform::HorizontalAlignment::Left, line->HorizontalAlign());
        EXPECT_EQ(Platform::HorizontalAlignment::Center, marker->HorizontalAlign());
        EXPECT_EQ(Platform::TextOverflow::Ellipsis, line->Overflow());
        EXPECT_FALSE(line->WordWrap());
        EXPECT_FALSE(line->AutoSize());
        EXPECT_FALSE(Shown(line));
        EXPECT_FALSE(Shown(marker));
        // Capitals 4.5 mm tall.
        const Platform::Font* font = line->GetFont();
        // The factor 0.1 below turns font size into scene units, and this ratio of capital height
        // to point size brings that down to the capitals. Without a font the view's fallback ratio
        // takes its place.
        const float ratio = font == nullptr ? TickerView::FallbackCapRatio
                                            : font->FaceScale() * font->CapLine() / font->PointSize();
        EXPECT_NEAR(0.0045f, line->FontSize() * 0.1f * ratio, 1e-7f);
    }
}

TEST_F(TickerViewTest, TheStripIsRebuiltOnlyWhenItsWidthChanges)
{
    Platform::SceneNode* strip = Strip();
    Platform::RenderRef<Platform::Mesh> plate(
        strip->FindChild("Plate")->GetComponent<Platform::MeshFilter>()->SharedMesh());
    // Only the second size changes, so the same strip stays and just the node moves: 0.3 + 0.006 =
    // 0.306.
    view->Place(0.8f, 0.6f);
    EXPECT_EQ(strip, Strip());
    EXPECT_FLOAT_EQ(0.306f, view->Node().LocalPosition().z);
    // 0.4 m wide either way.
    view->Place(1.0f, 0.6f);
    strip = Strip();
    EXPECT_FALSE(plate) << "the old strip's plate is destroyed";
    view->Place(1.2f, 0.6f);
    EXPECT_EQ(strip, Strip());
    EXPECT_FLOAT_EQ(0.4f, view->Width());
    // A rebuild must take the old strip away, not add a second one beside it.
    EXPECT_EQ(1, view->Node().ChildCount());
    view->Place(0.7f, 0.6f);
    EXPECT_NE(strip, Strip());
    EXPECT_FLOAT_EQ(0.294f, view->Width());
    EXPECT_EQ(1, view->Node().ChildCount());
}

TEST_F(TickerViewTest, LinesAreBoundWhenTheModelChangesWithMarkersAndColoursBySeverity)
{
    const struct
    {
        AlertSeverity Severity;
        const char* Marker;
        Color Colour;
        Platform::FontStyle Style;
    } looks[] = {
        {AlertSeverity::Info, ">", UI::UiPalette::PlateInk, Platform::FontStyle::Normal},
        {AlertSeverity::Notice, ">", UI::UiPalette::TealBright, Platform::FontStyle::Normal},
        {AlertSeverity::Warning, "!", UI::UiPalette::RustBright, Platform::FontStyle::Normal},
        {AlertSeverity::Critical, "!", TickerView::CriticalColor, Platform::FontStyle::Bold},
        {AlertSeverity::Info, ">", UI::UiPalette::PlateInk, Platform::FontStyle::Normal},
    };
    // Info comes back after Critical to prove that bold and colour are reset when a label is used
    // again.
    for (const auto& look : looks)
    {
        SCOPED_TRACE(static_cast<int>(look.Severity));
        model.Push("Relay contested", look.Severity, Now());
        scene.RunFrame(Step);
        ASSERT_TRUE(Shown(Line(0)));
        EXPECT_TRUE(Shown(Marker(0)));
        EXPECT_EQ("Relay contested", Line(0)->Text());
        EXPECT_EQ(look.Marker, Marker(0)->Text());
        EXPECT_EQ(look.Colour, Line(0)->GetColor());
        EXPECT_EQ(look.Colour, Marker(0)->GetColor());
        EXPECT_EQ(look.Style, Line(0)->Style());
    }

    // Newest on top, older ones pushed down; a fourth push drops the oldest at once.
    model.Clear();
    scene.RunFrame(Step);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(Shown(Line(i))) << i;
    }
    model.Push("one", AlertSeverity::Info, Now());
    model.Push("two", AlertSeverity::Warning, Now());
    scene.RunFrame(Step);
    EXPECT_EQ("two", Line(0)->Text());
    EXPECT_EQ("one", Line(1)->Text());
    EXPECT_EQ(">", Marker(1)->Text());
    EXPECT_FALSE(Shown(Line(2)));
    model.Push("three", AlertSeverity::Critical, Now());
    model.Push("four", AlertSeverity::Notice, Now());
    scene.RunFrame(Step);
    EXPECT_EQ("four", Line(0)->Text());
    EXPECT_EQ("three", Line(1)->Text());
    EXPECT_EQ(Platform::FontStyle::Bold, Line(1)->Style());
    EXPECT_EQ("two", Line(2)->Text());
    EXPECT_TRUE(Shown(Line(2)));

    // A text changed behind the view's back is left alone until the model moves on.
    Line(0)->SetText("scribbled");
    scene.RunFrame(Step);
    EXPECT_EQ("scribbled", Line(0)->Text());
    // Placing again binds anew.
    view->Place(0.8f, 0.45f);
    scene.RunFrame(Step);
    EXPECT_EQ("four", Line(0)->Text());

    // Eight seconds on, the view expires the lines itself.
    RunUntil(Now() + 8.0);
    EXPECT_EQ(0, model.Count());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(Shown(Line(i))) << i;
        EXPECT_FALSE(Shown(Marker(i))) << i;
    }
}

TEST_F(TickerViewTest, EachLineFadesByItsAgeInStepsOfAtLeastTheAlphaStep)
{
    RunUntil(1.0);
    model.Push("Shells incoming", AlertSeverity::Warning, 1.0);
    scene.RunFrame(0.125f);
    // a = 0.5 after 0.125 s, eased to 0.5.
    EXPECT_NEAR(0.5f, FaceAlpha(Line(0)), 1e-5f);
    EXPECT_NEAR(0.5f, FaceAlpha(Marker(0)), 1e-5f);
    // The unused lines were written transparent once.
    EXPECT_EQ(0.0f, FaceAlpha(Line(1)));

    // A frame that moves the alpha by less than the step writes nothing.
    scene.RunFrame(0.0002f);
    // After another 0.2 ms a is 0.5008 and the alpha about 0.5012. The two asserts make sure the
    // change is real yet below the step; otherwise the check after them would prove nothing.
    const float moved = model.Alpha(0, Now());
    ASSERT_GT(moved - 0.5f, 0.0f);
    ASSERT_LT(moved - 0.5f, TickerView::AlphaStep);
    EXPECT_NEAR(0.5f, FaceAlpha(Line(0)), 1e-5f);
    scene.RunFrame(0.01f);
    EXPECT_NEAR(model.Alpha(0, Now()), FaceAlpha(Line(0)), 1e-6f);

    RunUntil(1.0 + 1.0);
    EXPECT_NEAR(1.0f, FaceAlpha(Line(0)), TickerView::AlphaStep);
    RunUntil(1.0 + 7.0);
    // Age 7 gives 0.7407, but the written value may lag behind by less than one alpha step, hence
    // the wide tolerance.
    EXPECT_NEAR(0.741f, FaceAlpha(Line(0)), 0.004f);
    // The last frame before expiry writes the line fully gone, however small the step.
    RunUntil(1.0 + 7.999);
    EXPECT_LT(FaceAlpha(Line(0)), 0.004f);
    RunUntil(1.0 + 8.0 + Step);
    EXPECT_EQ(0.0f, FaceAlpha(Line(0)));
    EXPECT_FALSE(Shown(Line(0)));
}

TEST_F(TickerViewTest, SteadyAndFadingFramesAllocateNothing)
{
    model.Push("Foundry under attack", AlertSeverity::Critical, Now());
    model.Push("Extractor lost", AlertSeverity::Warning, Now());
    scene.RunFrame(Step);
    // The frame above has bound the texts, so the 64 frames measured here, one second in all,
    // cover the rest of the fade-in and the steady stretch.
    Testing::AllocationScope scope;
    for (int i = 0; i < 64; ++i)
    {
        scene.RunFrame(Step);
    }
    EXPECT_EQ(0, scope.Close());
    // Read after Close, so that the lookup's own strings stay out of the count.
    EXPECT_EQ(1.0f, FaceAlpha(Line(1)));
}

TEST_F(TickerViewTest, WithoutAModelOrBeforePlacingTheViewDoesNothing)
{
    TickerView* idle = TickerView::Create(*frameNode, nullptr);
    scene.RunFrame(Step);
    EXPECT_EQ(0, idle->Node().ChildCount());
    // Placing builds the strip even without a model; its labels just stay empty. The line below
    // goes to the fixture's model, which the idle view must not pick up.
    idle->Place(0.8f, 0.45f);
    model.Push("unseen", AlertSeverity::Info, Now());
    scene.RunFrame(Step);
    EXPECT_EQ(nullptr, idle->Model());
    EXPECT_EQ("", idle->Node().FindChild("Strip")->FindChild("Line0")->GetComponent<TextLabel>()->Text());

    TickerModel other;
    // Here the model has a line but there is no strip to show it on, and a frame must not build
    // one.
    TickerView* unplaced = TickerView::Create(*frameNode, &other);
    other.Push("waiting", AlertSeverity::Info, Now());
    scene.RunFrame(Step);
    EXPECT_EQ(0, unplaced->Node().ChildCount());
}

TEST_F(TickerViewTest, DestroyingTheViewDestroysItsMeshes)
{
    Platform::RenderRef<Platform::Mesh> plate(
        Strip()->FindChild("Plate")->GetComponent<Platform::MeshFilter>()->SharedMesh());
    Platform::RenderRef<Platform::Mesh> edge(
        Strip()->FindChild("Edge")->GetComponent<Platform::MeshFilter>()->SharedMesh());
    ASSERT_TRUE(plate);
    ASSERT_TRUE(edge);
    // Both references are still held here and turn false all the same, so holding one does not
    // keep a mesh alive.
    scene.Destroy(view);
    EXPECT_FALSE(plate);
    EXPECT_FALSE(edge);
}

} // namespace
} // namespace Duskvane::Tests
