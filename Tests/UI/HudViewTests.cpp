// The HUD plaque: what it builds, how each value is written and coloured, that repeated values
// touch nothing, the contested look and its halo pulse, rebuilding and tearing down, and the
// steady frame that allocates nothing.

#include "UI/HudView.h"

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
#include "UI/ProgressRing.h"
#include "UI/TextMeasure.h"
#include "UI/UiMaterials.h"
#include "UI/UiPalette.h"
#include "UI/UiText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Platform::Color;
using Platform::FontStyle;
using Platform::MeshRenderer;
using Platform::TextLabel;
using UI::HudLayout;
using UI::HudTextBox;
using UI::HudView;
using UI::UiMaterials;
using UI::UiPalette;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// About a display frame.
constexpr float Step = 1.0f / 256.0f;

// One frame's worth of values for SetValues.
struct Values
{
    // The defaults give the calm look: 4 of 12 units and 300 seconds keep both counters in plain
    // ink, and 0.25 shows as 25%. A test changes only the fields it is about.
    int32_t Alloy = 350;
    int32_t Rate = 120;
    int32_t Used = 4;
    int32_t Cap = 12;
    int32_t Seconds = 300;
    float Progress = 0.25f;
    bool Contested = false;
    std::string Objective = "Capture the relay";
};

// Gives each test a scene with one view on the node "Wall", not yet initialized. A test either
// calls Initialize or lets its first Set build the plaque; the helpers that look up pieces, labels
// or colours need one of these first, since they go through pointers that are null until then.
class HudViewTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        UiMaterials::Reset();
        Platform::Time::Reset();
        hud = scene.CreateNode("Wall")->AddComponent<HudView>();
    }
    // The scene is a member, so the view still exists while this runs and goes only when the
    // fixture is destroyed afterwards.
    void TearDown() override
    {
        UiMaterials::Reset();
        Platform::Time::Reset();
        RenderTest::TearDown();
    }

    void Set(const Values& v)
    {
        hud->SetValues(v.Alloy, v.Rate, v.Used, v.Cap, v.Seconds, v.Progress, v.Contested, v.Objective);
    }
    // Finds a piece by its node name directly under the plaque's root. The result is used
    // unchecked by the helpers below, so a renamed piece crashes the test instead of failing an
    // expectation.
    Platform::SceneNode* Child(std::string_view name) const { return hud->Root()->FindChild(name); }
    MeshRenderer* Part(std::string_view name) const { return Child(name)->GetComponent<MeshRenderer>(); }
    TextLabel* Label(std::string_view name) const { return Child(name)->GetComponent<TextLabel>(); }
    Platform::Mesh* MeshOf(std::string_view name) const
    {
        return Child(name)->GetComponent<Platform::MeshFilter>()->SharedMesh();
    }
    // Reads the colour from the renderer's property block, where the view sets the tint of each
    // piece, and not from the material.
    static Color BlockColor(const Platform::Renderer* renderer)
    {
        Platform::PropertyBlock block;
        renderer->GetPropertyBlock(block);
        return block.GetColor(UiMaterials::BaseColorId);
    }
    Color RingColor() const { return BlockColor(hud->RelayRing()->Renderer()); }
    float HaloAlpha() const { return BlockColor(hud->Halo()).a; }
    // Turns a label's font size back into the height of its capitals, the unit the layout's Cap
    // values are given in, so that drawn text can be compared with its box.
    static float CapOf(const TextLabel& label)
    {
        return label.FontSize() * UI::UiText::EmPerFontSize * UI::UiText::CapRatio(label.GetFont());
    }
    // Takes the font of the alloy value and uses it to measure the other labels as well.
    const UI::TextMeasure& Measure() const
    {
        return *UI::UiText::Measure(hud->AlloyValueText()->GetFontShared());
    }
    // Runs frames until the unscaled clock reaches an absolute time, not for a duration; to go on
    // from now, add the current time as the halo test does. The last frame is shortened to land on
    // the target: for 0.1 s there are 25 full steps and one of about 0.0023 s. The 1e-9 margin
    // ends the loop when only a rounding remainder is left.
    void RunUntil(double seconds)
    {
        for (double left = seconds - Platform::Time::UnscaledTimeAsDouble(); left > 1e-9;
             left = seconds - Platform::Time::UnscaledTimeAsDouble())
        {
            scene.RunFrame(static_cast<float>(std::min<double>(Step, left)));
        }
    }

    Platform::Scene scene;
    // Belongs to the scene; after scene.Destroy(hud) this pointer must not be used.
    HudView* hud = nullptr;
};

TEST_F(HudViewTest, InitializeBuildsThePlaqueWithItsPiecesAndFirstTexts)
{
    EXPECT_FALSE(hud->IsInitialized());
    EXPECT_EQ(nullptr, hud->Root());
    hud->Initialize(0.13f, 0.075f);
    ASSERT_TRUE(hud->IsInitialized());
    ASSERT_NE(nullptr, hud->Root());
    EXPECT_EQ("Hud", hud->Root()->Name());
    EXPECT_EQ(&hud->Node(), hud->Root()->Parent());

    // Collects the names in child order, so the comparison fixes the order in which the pieces are
    // created as well as their presence.
    std::vector<std::string> names;
    for (int32_t i = 0; i < hud->Root()->ChildCount(); ++i)
    {
        names.push_back(hud->Root()->GetChild(i)->Name());
    }
    const std::vector<std::string> expected{"Plaque",       "RelayTrack",   "RelayFill",    "RelayHalo",
                                            "RelayPercent", "RelayCaption", "AlloyCaption", "AlloyRate",
                                            "AlloyValue",   "UnitsCaption", "TimeCaption",  "UnitsValue",
                                            "TimeValue",    "Objective"};
    EXPECT_EQ(expected, names);

    // Meshes, layers and looks.
    EXPECT_EQ("HudPlaque", MeshOf("Plaque")->Name());
    EXPECT_EQ("HudRelayTrack", MeshOf("RelayTrack")->Name());
    EXPECT_EQ("HudRelayHalo", MeshOf("RelayHalo")->Name());
    EXPECT_NEAR(0.13f, MeshOf("Plaque")->Bounds().Size().x, 1e-5f);
    EXPECT_NEAR(0.075f, MeshOf("Plaque")->Bounds().Size().z, 1e-5f);
    // The halo band starts at the brass dial's outer edge, 0.0181 from the centre.
    EXPECT_NEAR(2.0f * (0.0181f + 0.0034f), MeshOf("RelayHalo")->Bounds().Size().x, 1e-5f);
    EXPECT_EQ(-1, Part("Plaque")->SortingOrder());
    EXPECT_EQ(UiPalette::Card, BlockColor(Part("Plaque")));
    EXPECT_EQ(UiPalette::Track, BlockColor(Part("RelayTrack")));
    EXPECT_EQ(UiPalette::Teal, RingColor());
    EXPECT_FALSE(hud->Halo()->Enabled());
    EXPECT_FALSE(hud->RelayRing()->Renderer()->Enabled()) << "no progress yet";
    // Positions are in the plaque's plane, with x and z across it and y rising out of it. The fill
    // has to lie above the track and the track above the halo, or the lower piece would cover the
    // one meant to be seen.
    const Platform::Vector3 ring = hud->RelayRing()->Transform()->LocalPosition();
    EXPECT_NEAR(0.098f, ring.x, 1e-6f);
    EXPECT_NEAR(0.0535f, ring.z, 1e-6f);
    EXPECT_GT(ring.y, Child("RelayTrack")->LocalPosition().y) << "the fill lies over its track";
    EXPECT_GT(Child("RelayTrack")->LocalPosition().y, Child("RelayHalo")->LocalPosition().y);

    // Texts: the captions and the placeholders of values not yet given.
    const struct
    {
        std::string_view Name;
        std::string_view Text;
        FontStyle Style;
        Color Colour;
    } texts[] = {
        {"RelayPercent", "", FontStyle::Bold, UiPalette::Ink},
        {"RelayCaption", "RELAY", FontStyle::Bold, UiPalette::TealDeep},
        {"AlloyCaption", "ALLOY", FontStyle::Bold, UiPalette::TealDeep},
        {"AlloyRate", "", FontStyle::Normal, UiPalette::TealDeep},
        {"AlloyValue", "--", FontStyle::Bold, UiPalette::Ink},
        {"UnitsCaption", "UNITS", FontStyle::Bold, UiPalette::TealDeep},
        {"TimeCaption", "TIME", FontStyle::Bold, UiPalette::TealDeep},
        {"UnitsValue", "--", FontStyle::Bold, UiPalette::Ink},
        {"TimeValue", "-:--", FontStyle::Bold, UiPalette::Ink},
        {"Objective", "", FontStyle::Normal, UiPalette::Ink},
    };
    for (const auto& t : texts)
    {
        SCOPED_TRACE(t.Name);
        const TextLabel* label = Label(t.Name);
        EXPECT_EQ(t.Text, label->Text());
        EXPECT_EQ(t.Style, label->Style());
        EXPECT_EQ(t.Colour, label->GetColor());
        EXPECT_EQ(Platform::VerticalAlignment::Middle, label->VerticalAlign());
    }
    // The rate shares the caption's box, so it is set against the right edge to leave "ALLOY" free
    // on the left.
    EXPECT_EQ(Platform::HorizontalAlignment::Right, hud->AlloyRateText()->HorizontalAlign());
    EXPECT_EQ(Platform::HorizontalAlignment::Center, hud->RelayCaptionText()->HorizontalAlign());
    // The objective is the long text here: it wraps, and what does not fit its box ends in an
    // ellipsis. The counters stay on one line.
    EXPECT_TRUE(hud->ObjectiveText()->WordWrap());
    EXPECT_EQ(Platform::TextOverflow::Ellipsis, hud->ObjectiveText()->Overflow());
    EXPECT_FALSE(hud->AlloyValueText()->WordWrap());
}

// The labels still show their placeholders here, so the sizes can only come from the widest
// strings. A size taken from "--" would let a long value run out of its box later.
TEST_F(HudViewTest, FixedTextsAreSizedSoTheirWidestValuesFit)
{
    hud->Initialize(0.13f, 0.075f);
    const HudLayout& l = hud->Layout();
    const UI::TextMeasure& m = Measure();
    const struct
    {
        std::string_view Name;
        std::string_view Widest;
        HudTextBox Box;
    } fixed[] = {
        {"AlloyCaption", "ALLOY", l.AlloyCaption},
        {"UnitsCaption", "UNITS", l.UnitsCaption},
        {"TimeCaption", "TIME", l.TimeCaption},
        {"AlloyValue", HudView::WorstAlloy, l.AlloyValue},
        {"UnitsValue", HudView::WorstUnits, l.UnitsValue},
        {"TimeValue", HudView::WorstClock, l.TimeValue},
    };
    for (const auto& f : fixed)
    {
        SCOPED_TRACE(f.Name);
        // Checks from both sides: the text may be neither taller nor wider than its box, yet it
        // must reach one of the two limits. The second half catches a label that was shrunk more
        // than it needs. The factors near 1 only absorb float rounding.
        const float cap = CapOf(*Label(f.Name));
        EXPECT_GT(cap, 0.0f);
        EXPECT_LE(cap, f.Box.Cap * 1.0001f);
        EXPECT_LE(m.Width(f.Widest, cap, true), f.Box.Width * 1.0001f);
        // Either at the box cap or as wide as the box.
        EXPECT_TRUE(cap >= f.Box.Cap * 0.999f || m.Width(f.Widest, cap, true) >= f.Box.Width * 0.99f);
        const Platform::Vector3 at = Child(f.Name)->LocalPosition();
        EXPECT_FLOAT_EQ(f.Box.X, at.x);
        EXPECT_FLOAT_EQ(f.Box.Z, at.z);
    }
    // "100%" in bold stays inside the dial's inner circle.
    const float cap = CapOf(*hud->RelayPercentText());
    // The text is taken as a box centred in the circle, and its corner must lie inside: half the
    // width squared plus half the cap squared is at most the radius squared. Checking the width
    // alone would let the corners cross the ring.
    const float halfWidth = m.Width(HudView::WorstPercent, cap, true) / 2.0f;
    EXPECT_LE(halfWidth * halfWidth + cap * cap / 4.0f, l.PercentRadius * l.PercentRadius * 1.0001f);
    EXPECT_EQ(FontStyle::Bold, hud->RelayPercentText()->Style());
}

TEST_F(HudViewTest, EachValueIsWrittenAndColouredByItsRule)
{
    // One view goes through all the rows, so each row also tests the change from the one before,
    // such as a warning colour being taken back. Units turn rust once used reaches a cap above
    // zero, the clock from 60 seconds down. Negative time shows as 0:00, and progress is clamped
    // to 0..1 with NaN as 0. Percentages round to the nearest whole: 0.995 gives 100% and 0.4996
    // gives 50%.
    const struct
    {
        std::string_view Case;
        int32_t Alloy, Rate, Used, Cap, Seconds;
        float Progress;
        std::string_view AlloyText, RateText, UnitsText;
        Color UnitsColour;
        std::string_view ClockText;
        Color ClockColour;
        std::string_view PercentText;
        float Ring;
    } rows[] = {
        {"at the cap, a minute and a second left", 1234, -12, 20, 20, 61, 0.995f, "1234", "-12/min", "20/20",
         UiPalette::RustDeep, "1:01", UiPalette::Ink, "100%", 0.995f},
        {"one below the cap, the last minute", 0, 0, 19, 20, 60, NaN, "0", "+0/min", "19/20", UiPalette::Ink,
         "1:00", UiPalette::RustDeep, "0%", 0.0f},
        {"no cap, time run out", -3, 45, 5, 0, -5, 0.4996f, "-3", "+45/min", "5", UiPalette::Ink, "0:00",
         UiPalette::RustDeep, "50%", 0.4996f},
        {"over the cap again, time restored", 99999, 2400, 21, 20, 3599, 1.5f, "99999", "+2400/min", "21/20",
         UiPalette::RustDeep, "59:59", UiPalette::Ink, "100%", 1.0f},
        {"a negative cap counts as none", 7, 60, 30, -1, 125, -0.2f, "7", "+60/min", "30", UiPalette::Ink,
         "2:05", UiPalette::Ink, "0%", 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        hud->SetValues(row.Alloy, row.Rate, row.Used, row.Cap, row.Seconds, row.Progress, false, "Hold");
        EXPECT_EQ(row.AlloyText, hud->AlloyValueText()->Text());
        EXPECT_EQ(row.RateText, hud->AlloyRateText()->Text());
        EXPECT_EQ(row.UnitsText, hud->UnitsValueText()->Text());
        EXPECT_EQ(row.UnitsColour, hud->UnitsValueText()->GetColor());
        EXPECT_EQ(row.ClockText, hud->TimeValueText()->Text());
        EXPECT_EQ(row.ClockColour, hud->TimeValueText()->GetColor());
        EXPECT_EQ(row.PercentText, hud->RelayPercentText()->Text());
        EXPECT_FLOAT_EQ(row.Ring, hud->RelayRing()->Progress());
        // A ring with nothing to show is switched off, as in the rows where NaN or a negative
        // progress becomes 0.
        EXPECT_EQ(row.Ring > UI::ProgressRing::Threshold, hud->RelayRing()->Renderer()->Enabled());
    }
}

TEST_F(HudViewTest, TheRateFitsTheRoomBesideTheAlloyCaption)
{
    hud->Initialize(0.13f, 0.075f);
    const HudLayout& l = hud->Layout();
    const UI::TextMeasure& m = Measure();
    // What is left of the shared box after the bold caption at its real size and the fixed gap.
    // The rate is fitted to this and not to the full box width, or a long rate would run into
    // "ALLOY".
    const float room =
        l.AlloyRate.Width - m.Width("ALLOY", CapOf(*Label("AlloyCaption")), true) - l.RateGapScaled;
    Values v;
    // Runs from a rate that fits at full size to one next to the lowest int32_t, whose eleven
    // characters and "/min" cannot fit even at the smallest cap.
    for (const int32_t rate : {0, -12, 1200, 123456, -2147483647})
    {
        SCOPED_TRACE(rate);
        v.Rate = rate;
        Set(v);
        const TextLabel& text = *hud->AlloyRateText();
        const float cap = CapOf(text);
        EXPECT_EQ(FontStyle::Normal, text.Style());
        EXPECT_LE(cap, l.AlloyRate.Cap * 1.0001f);
        EXPECT_GE(cap, l.RateMinCapScaled * 0.9999f);
        // Shrunk only as far as the room needs, and no further than the smallest cap.
        const float width = m.Width(text.Text(), cap, false);
        // At the smallest cap the text may be wider than the room, so the width is checked only
        // above it. There the text must fit, and must also either keep the full cap or fill the
        // room.
        if (cap > l.RateMinCapScaled * 1.0001f)
        {
            EXPECT_LE(width, room * 1.0001f);
            EXPECT_TRUE(cap >= l.AlloyRate.Cap * 0.9999f || width >= room * 0.999f);
        }
    }
    // The size follows the text in use: a short rate is written larger than a long one, and the
    // widest ends exactly at the minimum.
    v.Rate = 5;
    Set(v);
    const float shortCap = CapOf(*hud->AlloyRateText());
    v.Rate = -12345;
    Set(v);
    EXPECT_LT(CapOf(*hud->AlloyRateText()), shortCap);
    v.Rate = -2147483647;
    Set(v);
    EXPECT_NEAR(l.RateMinCapScaled, CapOf(*hud->AlloyRateText()), 1e-7f);
}

TEST_F(HudViewTest, SmallProgressStepsLeaveTheRingAloneButNotAWholePercent)
{
    Values v;
    v.Progress = 0.4996f;
    Set(v);
    const Platform::Mesh& ring = *MeshOf("RelayFill");
    // The mesh version changes when the ring is redrawn, which shows a rebuild even where the
    // shape would look the same.
    const uint64_t version = ring.Version();
    // A marker the view would overwrite on its next write, so that even rewriting an equal text
    // would be noticed.
    hud->RelayPercentText()->SetText("untouched");

    // The step of 0.0004 is too small to redraw, and the ring keeps 0.4996 as its progress. The
    // next value, 0.5006, lies 0.001 from that drawn progress and does redraw. Both round to 50%,
    // so the text is not written.
    v.Progress = 0.5f;
    Set(v);
    EXPECT_EQ(version, ring.Version());
    EXPECT_FLOAT_EQ(0.4996f, hud->RelayRing()->Progress());
    EXPECT_EQ("untouched", hud->RelayPercentText()->Text());

    v.Progress = 0.5006f;
    Set(v);
    EXPECT_NE(version, ring.Version());
    EXPECT_FLOAT_EQ(0.5006f, hud->RelayRing()->Progress());
    EXPECT_EQ("untouched", hud->RelayPercentText()->Text()) << "still 50 %";

    // A step too small for the ring may still cross a whole percent; the text follows it.
    v.Progress = 0.0049f;
    Set(v);
    EXPECT_EQ("0%", hud->RelayPercentText()->Text());
    // 0.0003 more leaves the ring alone but moves the rounded percentage from 0.49 to 0.52, from
    // 0% to 1%. Ring and text therefore need separate change checks; tying the text to the ring
    // would leave it stale.
    v.Progress = 0.0052f;
    Set(v);
    EXPECT_FLOAT_EQ(0.0049f, hud->RelayRing()->Progress());
    EXPECT_EQ("1%", hud->RelayPercentText()->Text());
}

TEST_F(HudViewTest, ContestedSwitchesCaptionRingColoursAndHalo)
{
    Values v;
    Set(v);
    const HudTextBox& box = hud->Layout().RelayCaption;
    const UI::TextMeasure& m = Measure();
    // The caption box is too narrow for "CONTESTED" in bold at its cap.
    ASSERT_LT(m.FitLine(HudView::ContestedText, true, box.Width, box.Cap), 0.999f * box.Cap);
    // Because the bold word does not fit at the box's cap, the view writes it in the normal
    // weight, as large as the box allows but never below the scaled minimum.
    const float contestedCap = std::max(m.FitLine(HudView::ContestedText, false, box.Width, box.Cap),
                                        hud->Layout().RelayCaptionMinCapScaled);

    // Each state is entered twice, so the test also shows that leaving the contested look restores
    // the weight, size and colours, and that it can be entered again.
    for (const bool contested : {true, false, true, false})
    {
        SCOPED_TRACE(contested);
        v.Contested = contested;
        Set(v);
        const TextLabel& caption = *hud->RelayCaptionText();
        if (contested)
        {
            EXPECT_EQ(HudView::ContestedText, caption.Text());
            EXPECT_EQ(FontStyle::Normal, caption.Style());
            EXPECT_NEAR(contestedCap, CapOf(caption), 1e-7f);
            EXPECT_EQ(UiPalette::RustDeep, caption.GetColor());
            EXPECT_EQ(UiPalette::RustDeep, hud->RelayPercentText()->GetColor());
            EXPECT_EQ(UiPalette::RustBright, RingColor());
        }
        else
        {
            EXPECT_EQ(HudView::RelayText, caption.Text());
            EXPECT_EQ(FontStyle::Bold, caption.Style());
            EXPECT_NEAR(box.Cap, CapOf(caption), 1e-7f);
            EXPECT_EQ(UiPalette::TealDeep, caption.GetColor());
            EXPECT_EQ(UiPalette::Ink, hud->RelayPercentText()->GetColor());
            EXPECT_EQ(UiPalette::Teal, RingColor());
        }
        EXPECT_EQ(contested, hud->Halo()->Enabled());
        if (contested)
        {
            // The alpha is read back from the halo itself, so this checks only the red, green and
            // blue; the range of the alpha belongs to the pulse test.
            EXPECT_EQ(UiPalette::WithAlpha(UiPalette::Rust, HaloAlpha()), BlockColor(hud->Halo()));
        }
    }
}

TEST_F(HudViewTest, RepeatingTheSameValuesTouchesNothing)
{
    for (const bool contested : {false, true})
    {
        SCOPED_TRACE(contested);
        Values v;
        v.Contested = contested;
        // Puts the unit count at its cap, so the repeat covers the warning colour too.
        v.Used = 12;
        Set(v);
        // Overwrite everything the view writes; a repeat must leave every mark in place.
        const Color mark{0.1f, 0.2f, 0.3f, 1.0f};
        TextLabel* texts[] = {hud->AlloyValueText(), hud->AlloyRateText(),    hud->UnitsValueText(),
                              hud->TimeValueText(),  hud->RelayPercentText(), hud->RelayCaptionText(),
                              hud->ObjectiveText()};
        std::vector<std::pair<FontStyle, float>> looks;
        for (TextLabel* text : texts)
        {
            text->SetText("#");
            text->SetColor(mark);
            // Flips the weight and doubles the size, so each label differs from what the view
            // would write. The marked look is stored as the expected result of the repeat.
            text->SetStyle(text->Style() == FontStyle::Bold ? FontStyle::Normal : FontStyle::Bold);
            text->SetFontSize(text->FontSize() * 2.0f);
            looks.emplace_back(text->Style(), text->FontSize());
        }
        Platform::PropertyBlock block;
        block.SetColor(UiMaterials::BaseColorId, mark);
        hud->RelayRing()->Renderer()->SetPropertyBlock(block);
        // The ring's tint and mesh are watched separately, because a repeat could set the colour
        // again without redrawing the shape, or the reverse.
        const uint64_t ringVersion = MeshOf("RelayFill")->Version();
        const bool haloOn = hud->Halo()->Enabled();

        Set(v);
        for (std::size_t i = 0; i < std::size(texts); ++i)
        {
            const TextLabel* text = texts[i];
            SCOPED_TRACE(text->Node().Name());
            EXPECT_EQ("#", text->Text());
            EXPECT_EQ(mark, text->GetColor());
            EXPECT_EQ(looks[i].first, text->Style());
            EXPECT_FLOAT_EQ(looks[i].second, text->FontSize());
        }
        EXPECT_EQ(mark, RingColor());
        EXPECT_EQ(ringVersion, MeshOf("RelayFill")->Version());
        EXPECT_EQ(haloOn, hud->Halo()->Enabled());
        // Builds a new plaque without the marks. Otherwise the second round would start from
        // marked labels, and values equal to the first round's would never be written over them.
        hud->Initialize(0.13f, 0.075f);
    }
}

TEST_F(HudViewTest, TheObjectiveIsFittedBetweenItsCapsWhenItChanges)
{
    hud->Initialize(0.13f, 0.075f);
    const HudLayout& l = hud->Layout();
    const UI::TextMeasure& m = Measure();
    Values v;
    // Short enough to stay at the largest cap; the long text below has to shrink.
    v.Objective = "Capture the relay";
    Set(v);
    EXPECT_NEAR(l.ObjectiveMaxCapScaled, CapOf(*hud->ObjectiveText()), 1e-7f);
    EXPECT_EQ(FontStyle::Normal, hud->ObjectiveText()->Style());

    v.Objective =
        "Hold the relay for forty-five seconds or destroy the rival Core before the clock runs out, "
        "while keeping your own Core and extractors standing";
    Set(v);
    const float cap = CapOf(*hud->ObjectiveText());
    EXPECT_LT(cap, l.ObjectiveMaxCapScaled);
    EXPECT_GE(cap, l.ObjectiveMinCapScaled * 0.9999f);
    // At the smallest cap the text may still be too long and is then cut with an ellipsis. At a
    // larger cap it must fit the box when wrapped, or the shrinking stopped too early.
    EXPECT_TRUE(cap <= l.ObjectiveMinCapScaled * 1.0001f ||
                m.FitsWrapped(v.Objective, cap, false, l.Objective.Width, l.Objective.Height));
    EXPECT_NEAR(l.Objective.Width, hud->ObjectiveText()->RectSize().x, 1e-6f);
    // Only a lower bound: the label's area may be taller than the layout box, while its width and
    // centre are exact.
    EXPECT_GE(hud->ObjectiveText()->RectSize().y, l.Objective.Height - 1e-6f);
    const Platform::Vector3 at = hud->ObjectiveText()->Node().LocalPosition();
    EXPECT_FLOAT_EQ(l.Objective.X, at.x);
    EXPECT_FLOAT_EQ(l.Objective.Z, at.z);
}

TEST_F(HudViewTest, TheHaloPulsesOnUnscaledTimeWithinItsAlphaRange)
{
    Values v;
    v.Contested = true;
    Set(v);
    // Stops scaled time, so a pulse driven by it would stand still and the values below would not
    // be reached.
    Platform::Time::SetTimeScale(0.0f);
    // sin reaches 1 at a quarter of a cycle: 0.15625 s.
    RunUntil(0.15625);
    EXPECT_NEAR(0.85f, HaloAlpha(), 1e-4f);

    float low = 1.0f;
    float high = 0.0f;
    // 400 steps of 1/256 s cover 1.5625 s. A quarter cycle of 0.15625 s makes the cycle 0.625 s,
    // so this is two and a half cycles, enough to meet both ends of the range: 0.55 plus or minus
    // 0.3.
    for (int i = 0; i < 400; ++i)
    {
        scene.RunFrame(Step);
        const float a = HaloAlpha();
        low = std::min(low, a);
        high = std::max(high, a);
        EXPECT_EQ(UiPalette::WithAlpha(UiPalette::Rust, a), BlockColor(hud->Halo()));
    }
    EXPECT_NEAR(0.25f, low, 1e-3f);
    EXPECT_NEAR(0.85f, high, 1e-3f);
    EXPECT_GE(low, 0.25f - 1e-6f);
    EXPECT_LE(high, 0.85f + 1e-6f);

    // Off again: the halo stops and keeps its last tint.
    v.Contested = false;
    Set(v);
    const float last = HaloAlpha();
    // 0.2 s is about a third of a cycle, long enough for a pulse still running to change the
    // alpha.
    RunUntil(Platform::Time::UnscaledTimeAsDouble() + 0.2);
    EXPECT_FALSE(hud->Halo()->Enabled());
    EXPECT_FLOAT_EQ(last, HaloAlpha());
}

TEST_F(HudViewTest, WithoutAGlowMaterialTheHaloStaysOff)
{
    Platform::Log::Capture log;
    // Both shaders go before the first Set, so the plaque is built with no glow material to be
    // had.
    Platform::ShaderLibrary::Remove(Platform::ShaderLibrary::UnlitShaderName);
    Platform::ShaderLibrary::Remove(Platform::ShaderLibrary::SpriteShaderName);
    ASSERT_EQ(nullptr, UiMaterials::Glow());
    Values v;
    v.Contested = true;
    Set(v);
    // Lets frames pass while contested, since the halo must not be switched on by the pulse
    // either. The caption and the plaque carry on without it.
    RunUntil(0.1);
    EXPECT_FALSE(hud->Halo()->Enabled());
    EXPECT_EQ(HudView::ContestedText, hud->RelayCaptionText()->Text());
    EXPECT_TRUE(Part("Plaque")->Enabled());
}

TEST_F(HudViewTest, ReinitializingTearsTheOldPlaqueDownAndForgetsWhatWasShown)
{
    Values v;
    v.Used = 12;
    v.Contested = true;
    Set(v);
    const int32_t pieces = hud->Root()->ChildCount();
    // Kept only to compare addresses; the node is gone after the second Initialize and must not be
    // read.
    const Platform::SceneNode* oldRoot = hud->Root();
    // These references do not keep the meshes alive: Get gives null once a mesh is destroyed,
    // which is how the test sees that the old ones were released. The fill's mesh is included
    // although the ring component draws it.
    const Platform::RenderRef<Platform::Mesh> oldMeshes[] = {MeshOf("Plaque"), MeshOf("RelayTrack"),
                                                             MeshOf("RelayHalo"), MeshOf("RelayFill")};

    hud->Initialize(0.2f, 0.1f);
    for (const auto& mesh : oldMeshes)
    {
        EXPECT_EQ(nullptr, mesh.Get());
    }
    EXPECT_EQ(1, hud->Node().ChildCount()) << "only the new root";
    EXPECT_NE(oldRoot, hud->Root());
    EXPECT_EQ(pieces, hud->Root()->ChildCount());
    EXPECT_FLOAT_EQ(0.2f, hud->Width());
    EXPECT_FLOAT_EQ(0.1f, hud->Depth());
    EXPECT_NEAR(0.2f, MeshOf("Plaque")->Bounds().Size().x, 1e-5f);
    EXPECT_EQ("--", hud->UnitsValueText()->Text());
    EXPECT_EQ("-:--", hud->TimeValueText()->Text());
    EXPECT_EQ(HudView::RelayText, hud->RelayCaptionText()->Text());
    EXPECT_FALSE(hud->Halo()->Enabled());

    // The same values as before are shown again in full.
    Set(v);
    EXPECT_EQ("12/12", hud->UnitsValueText()->Text());
    EXPECT_EQ(UiPalette::RustDeep, hud->UnitsValueText()->GetColor());
    EXPECT_EQ("5:00", hud->TimeValueText()->Text());
    EXPECT_EQ("25%", hud->RelayPercentText()->Text());
    EXPECT_EQ(HudView::ContestedText, hud->RelayCaptionText()->Text());
    EXPECT_EQ(UiPalette::RustBright, RingColor());
    EXPECT_TRUE(hud->Halo()->Enabled());
    EXPECT_EQ(v.Objective, hud->ObjectiveText()->Text());

    // Sizes that are not numbers or too small.
    hud->Initialize(NaN, 0.01f);
    EXPECT_FLOAT_EQ(0.13f, hud->Width());
    EXPECT_FLOAT_EQ(0.045f, hud->Depth());
    EXPECT_EQ(1, hud->Node().ChildCount());
}

TEST_F(HudViewTest, SetValuesBeforeInitializeBuildsTheReferencePlaque)
{
    Values v;
    Set(v);
    ASSERT_TRUE(hud->IsInitialized());
    EXPECT_FLOAT_EQ(HudView::DefaultWidth, hud->Width());
    EXPECT_FLOAT_EQ(HudView::DefaultDepth, hud->Depth());
    EXPECT_FLOAT_EQ(1.0f, hud->Layout().Scale);
    EXPECT_EQ("350", hud->AlloyValueText()->Text());
    EXPECT_EQ("+120/min", hud->AlloyRateText()->Text());
    EXPECT_EQ("4/12", hud->UnitsValueText()->Text());
    EXPECT_EQ("Capture the relay", hud->ObjectiveText()->Text());
    // Later calls keep the plaque.
    const Platform::SceneNode* root = hud->Root();
    Set(v);
    EXPECT_EQ(root, hud->Root());
}

TEST_F(HudViewTest, DestroyingTheViewTakesWhatItMade)
{
    Values v;
    v.Contested = true;
    Set(v);
    const Platform::RenderRef<Platform::Mesh> meshes[] = {MeshOf("Plaque"), MeshOf("RelayTrack"),
                                                          MeshOf("RelayHalo"), MeshOf("RelayFill")};
    // Taken before the destruction, because hud cannot be asked for its node afterwards. Only the
    // component is destroyed; the node it sat on remains, without the plaque's root.
    Platform::SceneNode& holder = hud->Node();
    scene.Destroy(hud);
    for (const auto& mesh : meshes)
    {
        EXPECT_EQ(nullptr, mesh.Get());
    }
    EXPECT_EQ(0, holder.ChildCount());
    // A frame after the destruction must run without the scene reaching for the view that is gone.
    scene.RunFrame(Step);
}

TEST_F(HudViewTest, ASteadyFrameAllocatesNothing)
{
    for (const bool contested : {false, true})
    {
        SCOPED_TRACE(contested);
        Values v;
        v.Contested = contested;
        v.Objective = "Hold the relay 45 s or destroy the rival Core";
        Set(v);
        // The warm-up: the change of look, the first frame and one repeat happen before the
        // counting starts, so only the steady state is measured. With contested set, the 64 frames
        // also cover the halo's changing tint.
        scene.RunFrame(Step);
        Set(v);
        Testing::AllocationScope scope;
        for (int i = 0; i < 64; ++i)
        {
            hud->SetValues(v.Alloy, v.Rate, v.Used, v.Cap, v.Seconds, v.Progress, v.Contested, v.Objective);
            scene.RunFrame(Step);
        }
        EXPECT_EQ(0, scope.Close());
    }

    // Counters that move every frame write through the character buffer without allocating.
    const auto frames = [this](int32_t from)
    {
        for (int32_t i = from; i < from + 64; ++i)
        {
            // Alloy and clock change each frame, the contested look switches every four frames,
            // and the progress climbs by 0.001, so texts, colours and the ring are all written
            // during the count. The objective stays the same after the first call, which keeps its
            // refitting out of the second pass.
            hud->SetValues(1000 + i, 100 + i % 3, 10 + i % 2, 12, 600 - i, 0.001f * static_cast<float>(i),
                           i % 8 < 4, "Capture the relay");
            scene.RunFrame(Step);
        }
    };
    // The first pass lets the labels' storage grow to these lengths.
    frames(0);
    Testing::AllocationScope scope;
    // Continues at 64, so the values are new and not skipped as repeats. Alloy keeps its four
    // digits, and the clock, already below ten minutes, is no longer than in the first pass.
    frames(64);
    EXPECT_EQ(0, scope.Close());
}

} // namespace
} // namespace Duskvane::Tests
