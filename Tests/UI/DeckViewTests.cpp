// The command deck built on the headless backend from the command layer's own layout: its keys,
// housings, panels and labels; the layout protocol's guards; the key state setters, panel texts
// and the late-frame animation; and a steady frame that allocates nothing.

#include "UI/DeckView.h"

#include "Interaction/Deck/DeckLayout.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Platform/Text/TextLabel.h"
#include "Support/AllocationScope.h"
#include "UI/CameoAtlas.h"
#include "UI/DeckHousing.h"
#include "UI/ProgressRing.h"
#include "UI/UiMaterials.h"
#include "UI/UiPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace Duskvane::Tests
{
namespace
{

using Interaction::DeckLayout;
using Platform::Vector3;
using UI::DeckHousingKind;
using UI::DeckSlot;
using UI::DeckView;

// One step at 72 frames a second, about 13.9 ms. Tests that need a long, negative or NaN step pass
// their own to Run.
constexpr float Frame = 1.0f / 72.0f;

// A null renderer is passed on as null. The callers here go straight on to SharedMesh(), so they
// need a renderer with a filter on the same node.
Platform::MeshFilter* FilterOf(const Platform::MeshRenderer* renderer)
{
    return renderer == nullptr ? nullptr : renderer->Node().GetComponent<Platform::MeshFilter>();
}

// Gives each test a deck on a node of its own, with the shared caches emptied and the clock reset.
// The deck has no keys until the test calls LayOut or goes through BeginLayout, the rectangles and
// EndLayout itself.
class DeckViewTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Chosen before the deck is attached, so that nothing it loads comes from a folder an
        // earlier test used.
        UseResources("Resources");
        Platform::Time::Reset();
        deck = DeckView::Attach(scene.CreateNode("Table"), {0.0f, 0.0f, 0.0f});
    }
    void TearDown() override
    {
        // The deck goes while the shared materials, atlas and housings are still there; only then
        // are the caches dropped. A test must leave the deck's node alive for this, though it may
        // hang it under another parent.
        scene.Destroy(&deck->Node());
        UseResources("");
        Platform::Time::Reset();
        RenderTest::TearDown();
    }

    // A fresh start for the process-wide caches, reading from the repository's folder or, for
    // an empty name, from the program's default.
    static void UseResources(const std::string& folder)
    {
        Platform::Resources::SetDefaultRoot(folder.empty()
                                                ? Platform::Resources::DefaultRoot()
                                                : std::filesystem::path(DUSKVANE_SOURCE_DIR) / folder);
        // Changing the root alone would leave in these three caches whatever was loaded from the
        // old folder.
        UI::UiMaterials::Reset();
        UI::CameoAtlas::ResetShared();
        UI::DeckHousings::Forget();
    }

    // Declares the command layer's deck for a screen of that width, in the deck's own frame.
    void LayOut(double screenWidth)
    {
        const DeckLayout layout =
            DeckLayout::ForScreenWidth(screenWidth, Interaction::Handedness::Right, nullptr, 0.0, 0.0);
        // A failed ASSERT returns from LayOut only. The calling test runs on, with whatever layout
        // the deck had before.
        ASSERT_TRUE(layout.IsValid());
        const Interaction::TableRect d = layout.DeckRect();
        // The layout gives table coordinates, the deck wants them from its own corner: a key that
        // starts at the deck's MinU gets x = 0. The subtraction is done in double and narrowed
        // afterwards.
        const auto x = [&](double u) { return static_cast<float>(u - d.MinU); };
        const auto z = [&](double v) { return static_cast<float>(v - d.MinV); };
        deck->BeginLayout(static_cast<float>(d.MaxU - d.MinU), static_cast<float>(d.MaxV - d.MinV));
        for (int32_t i = 0; i < layout.Count(); ++i)
        {
            const Interaction::DeckKey key = layout.GetKey(i);
            int32_t mask = 0;
            for (int32_t page = 0; page < layout.Pages(); ++page)
            {
                // Bit n stands for page n, so a key on pages 0 and 2 gets 1 | 4 = 5.
                mask |= layout.IsOnPage(key, page) ? 1 << page : 0;
            }
            const Interaction::TableRect r = layout.Rect(key);
            // The cast keeps the number, so DeckKey and DeckSlot have to number their keys alike.
            // The same holds for the two housing enums below.
            deck->SetSlotRect(static_cast<DeckSlot>(key), x(r.MinU), z(r.MinV), x(r.MaxU), z(r.MaxV), mask);
        }
        for (int k = 0; k < UI::DeckHousingKindCount; ++k)
        {
            const Interaction::TableRect r = layout.Housing(static_cast<Interaction::DeckHousingId>(k));
            // A rectangle without width means that this layout has no such housing, so none is
            // declared.
            if (r.MaxU > r.MinU)
            {
                deck->SetHousingRect(static_cast<DeckHousingKind>(k), x(r.MinU), z(r.MinV), x(r.MaxU),
                                     z(r.MaxV));
            }
        }
        // The rectangles are only collected up to here; the keys are there to be looked up once
        // the layout has ended.
        deck->EndLayout(layout.Pages());
        layoutKeys = layout.Count();
    }

    // Ticks the deck with a clock that runs on from one call to the next. A negative step turns
    // that clock back, and a NaN step leaves it NaN for the rest of the test.
    void Run(int frames, float dt = Frame)
    {
        for (int i = 0; i < frames; ++i)
        {
            time += dt;
            deck->Tick(dt, time);
        }
    }

    // Height of the cap against its key's resting height: 0 is at rest, below 0 is pushed in. The
    // slot must be built and have a cap, so panels and the radar do not qualify.
    float CapY(DeckSlot slot) const
    {
        return deck->CapOf(slot)->LocalPosition().y - deck->Get(slot)->Layout.BaseY;
    }

    Platform::Scene scene;
    // Collects what is logged during a test, so that a build can be checked for warnings.
    Platform::Log::Capture log;
    // Not owned here: it is a component of the "Table" node and goes with that node in TearDown.
    DeckView* deck = nullptr;
    // Number of keys the last LayOut declared, for comparison with what the deck built.
    int32_t layoutKeys = 0;
    // A double, so that adding up hundreds of small steps does not lose precision.
    double time = 0.0;
};

TEST_F(DeckViewTest, TheFullDeckBuildsEveryKeyInItsHousingWithFittedLabels)
{
    LayOut(0.886);
    ASSERT_TRUE(deck->IsBuilt());
    int32_t slots = 0;
    int32_t keys = 0;
    for (int s = 1; s < UI::DeckSlotCount; ++s)
    {
        const auto slot = static_cast<DeckSlot>(s);
        const DeckView::Slot* entry = deck->Get(slot);
        // Get returns null for a slot the layout did not declare. Skipping those makes the count
        // below that of the built slots, which must equal the declared ones.
        if (entry == nullptr)
        {
            continue;
        }
        ++slots;
        ASSERT_NE(entry->Root, nullptr) << Interaction::ToString(slot);
        EXPECT_EQ(entry->Root->Name(), Interaction::ToString(slot));
        EXPECT_TRUE(entry->Root->ActiveSelf());
        if (UI::DeckLabels::IsPanel(slot))
        {
            EXPECT_NE(entry->Panel, nullptr);
            EXPECT_NE(entry->Text, nullptr);
            continue;
        }
        // The radar's window comes from a factory that this test does not set, so there is no cap
        // or body to look at.
        if (slot == DeckSlot::Radar)
        {
            continue;
        }
        ++keys;
        ASSERT_NE(entry->Cap, nullptr);
        EXPECT_NE(FilterOf(entry->Body)->SharedMesh(), nullptr);
        // Housed keys sit in a well of their own and have no rim.
        const bool housed = entry->Housing >= 0;
        EXPECT_EQ(entry->InHousing, housed) << Interaction::ToString(slot);
        EXPECT_EQ(entry->Well >= 0, housed);
        // Standing free is not enough for a rim: a round key goes without one as well.
        EXPECT_EQ(entry->Rim != nullptr, !housed && !entry->Round);
        const std::string_view label = UI::DeckLabels::LabelFor(slot);
        // A key without a fixed label still has the label object, only switched off. The cameo
        // keys rely on that when they have to show an id instead of a portrait.
        EXPECT_EQ(entry->Label->Node().ActiveSelf(), !label.empty()) << Interaction::ToString(slot);
        if (!label.empty())
        {
            EXPECT_FALSE(entry->LabelText.empty());
        }
        EXPECT_EQ(entry->Cooldown != nullptr, UI::DeckLabels::IsPower(slot));
    }
    EXPECT_EQ(slots, layoutKeys);
    // The four that are not counted are those skipped above: the text panels and the radar.
    EXPECT_EQ(keys, layoutKeys - 4);
    // The eight cameo keys take the eight wells of their grid, the view keys their tray's three.
    std::array<bool, 8> wells{};
    // Eight keys can tick off all eight wells only if no two share one, so this also rules out
    // duplicates.
    for (int i = 0; i < 8; ++i)
    {
        const DeckView::Slot* cameo =
            deck->Get(static_cast<DeckSlot>(static_cast<int>(DeckSlot::Cameo0) + i));
        wells[static_cast<std::size_t>(cameo->Well)] = true;
        EXPECT_TRUE(cameo->CameoMaterial);
    }
    EXPECT_TRUE(std::all_of(wells.begin(), wells.end(), [](bool w) { return w; }));
    EXPECT_EQ(deck->Get(DeckSlot::ViewScreen)->Well, 0);
    EXPECT_EQ(deck->Get(DeckSlot::ViewDive)->Well, 2);
    EXPECT_EQ(deck->Get(DeckSlot::Power1)->Well, 1);
    EXPECT_EQ(deck->HousingOf(static_cast<int32_t>(DeckHousingKind::Radar)), nullptr);
    for (const DeckHousingKind kind :
         {DeckHousingKind::ViewTray, DeckHousingKind::Powers, DeckHousingKind::CameoGrid})
    {
        EXPECT_NE(deck->HousingOf(static_cast<int32_t>(kind)), nullptr);
    }
    // Keys of one size share their body; round and square keys of one size do not.
    EXPECT_EQ(FilterOf(deck->Get(DeckSlot::Cameo0)->Body)->SharedMesh(),
              FilterOf(deck->Get(DeckSlot::Cameo7)->Body)->SharedMesh());
    EXPECT_NE(FilterOf(deck->Get(DeckSlot::Power0)->Body)->SharedMesh(),
              FilterOf(deck->Get(DeckSlot::Cameo0)->Body)->SharedMesh());
    EXPECT_TRUE(log.Texts(Platform::LogLevel::Warning).empty());
}

TEST_F(DeckViewTest, ARebuildDestroysWhatTheLastBuildMade)
{
    LayOut(0.886);
    const int32_t owned = deck->OwnedMeshCount();
    // Kept for its address alone. The slot belongs to the first build and must not be read after
    // the second LayOut.
    const DeckView::Slot* before = deck->Get(DeckSlot::Cameo0);
    LayOut(0.886);
    EXPECT_EQ(deck->OwnedMeshCount(), owned);
    // Everything built hangs under one child of the deck's node, so a leftover from the first
    // build would make this 2.
    EXPECT_EQ(deck->Node().ChildCount(), 1);
    EXPECT_NE(deck->Get(DeckSlot::Cameo0), before);
    // Beginning a layout already tears down the last one. Until EndLayout the deck is empty,
    // whatever it showed before.
    deck->BeginLayout(0.3f, 0.1f);
    EXPECT_FALSE(deck->IsBuilt());
    EXPECT_EQ(deck->OwnedMeshCount(), 0);
    EXPECT_EQ(deck->Node().ChildCount(), 0);
    EXPECT_EQ(deck->Get(DeckSlot::Cameo0), nullptr);
}

TEST_F(DeckViewTest, TheLayoutProtocolDropsBadDeclarations)
{
    // A size that is not finite is replaced by the default, 0.886 by 0.12, while a finite one that
    // is too small is raised to the minimum, 0.05 by 0.02.
    deck->BeginLayout(std::nanf(""), INFINITY);
    EXPECT_EQ(deck->Width(), 0.886f);
    EXPECT_EQ(deck->Depth(), 0.12f);
    deck->BeginLayout(0.01f, 0.01f);
    EXPECT_EQ(deck->Width(), 0.05f);
    EXPECT_EQ(deck->Depth(), 0.02f);

    deck->BeginLayout(0.4f, 0.1f);
    // Corners given the wrong way round are sorted, not refused: x from 0.1 to 0.05 is stored as
    // X0 = 0.05 and X1 = 0.1.
    deck->SetSlotRect(DeckSlot::Alert, 0.1f, 0.06f, 0.05f, 0.02f, 1);
    // From here on each declaration breaks one rule and is dropped: no width, no page, a NaN
    // corner, the None slot, and numbers outside the slots and the housing kinds.
    deck->SetSlotRect(DeckSlot::All, 0.2f, 0.02f, 0.2f, 0.06f, 1);
    deck->SetSlotRect(DeckSlot::Pause, 0.2f, 0.02f, 0.25f, 0.06f, 0);
    deck->SetSlotRect(DeckSlot::ZoomIn, std::nanf(""), 0.02f, 0.3f, 0.06f, 1);
    deck->SetSlotRect(DeckSlot::None, 0.3f, 0.02f, 0.34f, 0.06f, 1);
    deck->SetSlotRect(static_cast<DeckSlot>(26), 0.3f, 0.02f, 0.34f, 0.06f, 1);
    deck->SetHousingRect(static_cast<DeckHousingKind>(4), 0.0f, 0.0f, 0.1f, 0.1f);
    deck->EndLayout(0);
    EXPECT_EQ(deck->Pages(), 1);
    const DeckView::Slot* alert = deck->Get(DeckSlot::Alert);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->X0, 0.05f);
    EXPECT_EQ(alert->X1, 0.1f);
    EXPECT_EQ(deck->Get(DeckSlot::All), nullptr);
    EXPECT_EQ(deck->Get(DeckSlot::Pause), nullptr);
    EXPECT_EQ(deck->Get(DeckSlot::ZoomIn), nullptr);
    EXPECT_EQ(deck->Get(static_cast<DeckSlot>(26)), nullptr);
    Platform::Vector2 centre;
    EXPECT_TRUE(deck->TryGetSlotCentre(DeckSlot::Alert, centre));
    // Halfway between the sorted corners: (0.05 + 0.1) / 2 = 0.075 and (0.02 + 0.06) / 2 = 0.04.
    EXPECT_EQ(centre, (Platform::Vector2{0.075f, 0.04f}));
    EXPECT_FALSE(deck->TryGetSlotCentre(DeckSlot::All, centre));
    // A failed lookup clears the result, so the centre of the alert key found before does not
    // linger.
    EXPECT_EQ(centre, (Platform::Vector2{0.0f, 0.0f}));
    // A free-standing key gets its rim.
    EXPECT_NE(alert->Rim, nullptr);

    deck->BeginLayout(0.4f, 0.1f);
    deck->EndLayout(-3);
    EXPECT_EQ(deck->Pages(), 1);
    deck->BeginLayout(0.4f, 0.1f);
    // The page count is held between 1 and 8: 0 and -3 gave 1, and 12 gives 8.
    deck->EndLayout(12);
    EXPECT_EQ(deck->Pages(), 8);
}

TEST_F(DeckViewTest, WithoutAuthoredPiecesOrAtlasTheKeysStandFreeAndShowTheirCameoIds)
{
    // Has to come before LayOut, since the pieces and the atlas are looked for during the build.
    // The fixture had already pointed at the real folder, and TearDown moves on from this one.
    UseResources("Tests/NoSuchFolder");
    LayOut(0.886);
    const DeckView::Slot* cameo = deck->Get(DeckSlot::Cameo2);
    EXPECT_FALSE(cameo->InHousing);
    EXPECT_EQ(cameo->Well, -1);
    EXPECT_NE(cameo->Rim, nullptr);
    EXPECT_FALSE(cameo->CameoMaterial);
    // The result tells whether a portrait is shown. Without one the id itself becomes the label,
    // in capitals.
    EXPECT_FALSE(deck->SetCameo(2, "lancer", UI::CameoTeam::Teal));
    EXPECT_EQ(cameo->Label->Text(), "LANCER");
    EXPECT_TRUE(cameo->Label->Node().ActiveSelf());
    // With an empty id there is nothing to write either, so the label goes off again.
    EXPECT_FALSE(deck->SetCameo(2, "", UI::CameoTeam::Teal));
    EXPECT_FALSE(cameo->Label->Node().ActiveSelf());
}

TEST_F(DeckViewTest, CameosShowTheirPortraitFallingBackToTheNeutralOne)
{
    LayOut(0.886);
    const DeckView::Slot* cameo = deck->Get(DeckSlot::Cameo1);
    Platform::Vector4 rust;
    // The expected rectangle is read from the same shared atlas that the deck uses, so the test
    // holds no coordinates that a repacked atlas would break.
    ASSERT_TRUE(UI::CameoAtlas::Shared().TryGetUvRect("skimmer", UI::CameoTeam::Rust, rust));
    EXPECT_TRUE(deck->SetCameo(1, "skimmer", UI::CameoTeam::Rust));
    EXPECT_EQ(cameo->CameoUv, rust);
    EXPECT_FALSE(cameo->Label->Node().ActiveSelf());
    // The same id in other capitals and the same side changes nothing.
    EXPECT_TRUE(deck->SetCameo(1, "SKIMMER", UI::CameoTeam::Rust));
    // The first spelling stays, which shows that ids are compared without regard to case before
    // anything is stored.
    EXPECT_EQ(cameo->CameoId, "skimmer");
    // A side without a portrait of its own borrows the neutral one.
    Platform::Vector4 neutral;
    ASSERT_TRUE(UI::CameoAtlas::Shared().TryGetUvRect("core", UI::CameoTeam::Neutral, neutral));
    EXPECT_TRUE(deck->SetCameo(1, "core", static_cast<UI::CameoTeam>(5)));
    EXPECT_EQ(cameo->CameoUv, neutral);
    EXPECT_FALSE(deck->SetCameo(1, "gunboat", UI::CameoTeam::Teal));
    EXPECT_EQ(cameo->Label->Text(), "GUNBOAT");
    // The rectangle of the portrait shown before is cleared, or the old picture would stay behind
    // the new label.
    EXPECT_EQ(cameo->CameoUv, (Platform::Vector4{0.0f, 0.0f, 0.0f, 0.0f}));
    // Cameo keys are numbered 0 to 7; an index on either side is refused.
    EXPECT_FALSE(deck->SetCameo(8, "core", UI::CameoTeam::Teal));
    EXPECT_FALSE(deck->SetCameo(-1, "core", UI::CameoTeam::Teal));
}

TEST_F(DeckViewTest, CameoStateShowsCostBadgeAndProgressAndMovesThePortraitAboveTheCost)
{
    LayOut(0.886);
    const DeckView::Slot* cameo = deck->Get(DeckSlot::Cameo0);
    const float fullDepth = cameo->PlateRect.w;
    // A cost of 0 is a real price and is written out. Only a negative cost, as below, means that
    // there is none and gives the portrait its full depth back.
    deck->SetCameoState(0, true, 0, 0, 0.0f);
    EXPECT_TRUE(deck->CameoCostShown(0));
    EXPECT_EQ(deck->CameoCostText(0), "0");
    EXPECT_LT(cameo->PlateRect.w, fullDepth);
    deck->SetCameoState(0, true, -1, 0, 0.0f);
    EXPECT_FALSE(deck->CameoCostShown(0));
    EXPECT_EQ(cameo->PlateRect.w, fullDepth);
    deck->SetCameoState(0, true, 350, 12, 0.25f);
    EXPECT_EQ(deck->CameoCostText(0), "350");
    EXPECT_EQ(deck->CameoBadge(0), 12);
    // The label has room for one digit, so counts above 9 read "9+", while CameoBadge still
    // returns the true 12.
    EXPECT_EQ(cameo->BadgeText->Text(), "9+");
    EXPECT_TRUE(cameo->BadgeText->Node().ActiveSelf());
    EXPECT_FLOAT_EQ(cameo->BadgeDisc->Progress(), 1.0f);
    // An empty queue still building keeps the disc and ring, without a count.
    deck->SetCameoState(0, true, 350, 0, 0.3f);
    EXPECT_FALSE(cameo->BadgeText->Node().ActiveSelf());
    EXPECT_FLOAT_EQ(cameo->BadgeDisc->Progress(), 1.0f);
    EXPECT_FLOAT_EQ(deck->CameoBadgeRing(0)->Progress(), 0.3f);
    // NaN counts as no progress. Together with an empty queue that leaves nothing to show, so disc
    // and ring both go to 0; the first flag disables the key.
    deck->SetCameoState(0, false, 350, 0, std::nanf(""));
    EXPECT_FLOAT_EQ(cameo->BadgeDisc->Progress(), 0.0f);
    EXPECT_FLOAT_EQ(deck->CameoBadgeRing(0)->Progress(), 0.0f);
    EXPECT_FALSE(deck->IsEnabled(DeckSlot::Cameo0));
    // The lowest int32 marks an index without a key, since 0 and -1 already have meanings as
    // costs.
    EXPECT_EQ(deck->CameoCost(9), std::numeric_limits<int32_t>::min());
}

TEST_F(DeckViewTest, KeysTravelTowardsTheirStatesHeight)
{
    LayOut(0.886);
    Run(1);
    deck->SetEnabled(DeckSlot::Alert, false);
    deck->SetPressed(DeckSlot::Alert, true);
    // Sixty frames are about 0.83 s. At the rate of 38 used below, the distance left is e^-31.7 of
    // the start, so the cap has arrived as far as a float can tell.
    Run(60);
    EXPECT_FLOAT_EQ(CapY(DeckSlot::Alert), -0.0024f);
    deck->SetPressed(DeckSlot::Alert, false);
    Run(60);
    // Disabled keys rest lower and travel less: -0.0012 at rest and -0.0024 pressed, against 0 and
    // -0.003 for an enabled key.
    EXPECT_FLOAT_EQ(CapY(DeckSlot::Alert), -0.0012f);
    deck->SetEnabled(DeckSlot::Alert, true);
    deck->SetPressed(DeckSlot::Alert, true);
    Run(60);
    EXPECT_FLOAT_EQ(CapY(DeckSlot::Alert), -0.003f);

    // A long frame moves as far as a tenth of a second does; a negative one not at all.
    deck->SetPressed(DeckSlot::Alert, false);
    Run(1, 0.5f);
    // The share of the way covered in the capped 0.1 s: 1 - e^-3.8, about 0.978. The cap rises
    // from -0.003 to about -0.00007, close to rest but not there.
    const float blend = 1.0f - std::exp(-38.0f * 0.1f);
    EXPECT_NEAR(CapY(DeckSlot::Alert), -0.003f * (1.0f - blend), 1e-7f);
    const float held = CapY(DeckSlot::Alert);
    Run(3, -0.2f);
    EXPECT_EQ(CapY(DeckSlot::Alert), held);
    // Kept for last, because it leaves the fixture's clock NaN.
    Run(3, std::nanf(""));
    EXPECT_EQ(CapY(DeckSlot::Alert), held);
}

TEST_F(DeckViewTest, HiddenAndOffPageKeysAreInactiveAndLoseTheirPress)
{
    LayOut(0.886);
    deck->SetPressed(DeckSlot::Pause, true);
    // Hiding drops the press as well, so the key does not come back held down when it is shown
    // again.
    deck->SetSlotHidden(DeckSlot::Pause, true);
    EXPECT_FALSE(deck->Get(DeckSlot::Pause)->Root->ActiveSelf());
    EXPECT_FALSE(deck->Get(DeckSlot::Pause)->Pressed);
    EXPECT_TRUE(deck->IsSlotHidden(DeckSlot::Pause));
    deck->SetSlotHidden(DeckSlot::Pause, false);
    EXPECT_TRUE(deck->Get(DeckSlot::Pause)->Root->ActiveSelf());

    // A two-page deck: a slot listed only on page 1 stays inactive on page 0 when un-hidden.
    deck->BeginLayout(0.4f, 0.1f);
    // Mask 2 has only bit 1 set, so this key is on page 1 alone; the page key's 3 puts it on both
    // pages.
    deck->SetSlotRect(DeckSlot::Alert, 0.02f, 0.02f, 0.06f, 0.06f, 2);
    deck->SetSlotRect(DeckSlot::Page, 0.1f, 0.02f, 0.14f, 0.06f, 3);
    deck->EndLayout(2);
    const DeckView::Slot* alert = deck->Get(DeckSlot::Alert);
    EXPECT_FALSE(alert->Root->ActiveSelf());
    deck->SetSlotHidden(DeckSlot::Alert, true);
    deck->SetSlotHidden(DeckSlot::Alert, false);
    EXPECT_FALSE(alert->Root->ActiveSelf());
    // Out of range pages go to the nearest one: 5 becomes 1, the last of two, and -1 below becomes
    // 0.
    deck->SetPage(5);
    EXPECT_EQ(deck->Page(), 1);
    EXPECT_TRUE(alert->Root->ActiveSelf());
    deck->SetPressed(DeckSlot::Page, true);
    deck->SetPage(-1);
    EXPECT_EQ(deck->Page(), 0);
    // The page key is on both pages, so turning the page must not take away the press that turned
    // it.
    EXPECT_TRUE(deck->Get(DeckSlot::Page)->Pressed);
    EXPECT_FALSE(alert->Root->ActiveSelf());
}

TEST_F(DeckViewTest, PowerCooldownsAndHighlightsGlowInTheirWells)
{
    LayOut(0.886);
    UI::DeckHousing* powers = deck->HousingOf(static_cast<int32_t>(DeckHousingKind::Powers));
    UI::DeckHousing* grid = deck->HousingOf(static_cast<int32_t>(DeckHousingKind::CameoGrid));
    const int32_t well = deck->Get(DeckSlot::Cameo3)->Well;
    Run(1);
    // A ready power key glows a little; a charging one not at all, its ring showing the charge.
    EXPECT_FLOAT_EQ(powers->WellGlow(0), 0.35f);
    // Despite the name the value is how far the power has recharged: 1 is ready, 0 just used.
    deck->SetPowerCooldown(0, 0.4f);
    deck->SetPowerCooldown(2, 0.1f);
    Run(1);
    EXPECT_FLOAT_EQ(powers->WellGlow(0), 0.0f);
    EXPECT_FLOAT_EQ(deck->Get(DeckSlot::Power0)->Cooldown->Progress(), 0.4f);
    // Power 1 lies between the two that were set and must still have its starting charge.
    EXPECT_FLOAT_EQ(deck->Get(DeckSlot::Power1)->Ready, 1.0f);

    deck->SetHighlight(DeckSlot::Cameo3);
    float low = 1.0f;
    float high = 0.0f;
    // The glow of a highlighted key pulses. Sampling every frame for about 2.8 s catches both its
    // lowest and highest value; the samples need not hit the extremes exactly, hence the
    // tolerance.
    for (int i = 0; i < 200; ++i)
    {
        Run(1);
        low = std::min(low, grid->WellGlow(well));
        high = std::max(high, grid->WellGlow(well));
    }
    EXPECT_NEAR(low, 0.55f, 0.01f);
    EXPECT_NEAR(high, 1.0f, 0.01f);
    // A press overrides the pulse, and the well stays at full glow while it lasts.
    deck->SetPressed(DeckSlot::Cameo3, true);
    for (int i = 0; i < 20; ++i)
    {
        Run(1);
        EXPECT_EQ(grid->WellGlow(well), 1.0f);
    }
    deck->SetHighlight(DeckSlot::None);
    deck->SetPressed(DeckSlot::Cameo3, false);
    Run(1);
    // Exactly 0 after a single frame: the glow is set from the key's state and does not fade out.
    EXPECT_EQ(grid->WellGlow(well), 0.0f);
    EXPECT_FALSE(deck->Get(DeckSlot::Cameo3)->Highlighted);
}

// A power key's ring is its cooldown: empty right after use, filling as the power recharges, and
// full and bright once it is ready, with its well lit a little; a locked power's ring stays in
// the key's own fill colour.
TEST_F(DeckViewTest, APowerKeysRingFollowsItsReadinessFromUseToReady)
{
    LayOut(0.886);
    UI::DeckHousing* powers = deck->HousingOf(static_cast<int32_t>(DeckHousingKind::Powers));
    ASSERT_NE(nullptr, powers);
    // The colour is set per renderer in its property block, so it has to be read from there and
    // not from the material.
    const auto tint = [](const UI::ProgressRing& ring)
    {
        Platform::PropertyBlock block;
        ring.Renderer()->GetPropertyBlock(block);
        return block.GetColor(UI::UiMaterials::BaseColorId);
    };
    // The first fields are what goes in: the power, its charge and whether it is enabled. The last
    // three are what must come out: the ring's progress, whether it has the bright colour, and the
    // glow of the well.
    struct Case
    {
        const char* name;
        int32_t power;
        float ready;
        bool enabled;
        float shown;
        bool bright;
        float glow;
    };
    // All rows run in order on one deck, so power 0 goes through a full cycle from ready to used
    // and back before the odd values.
    const Case cases[] = {
        {"ready at the start", 0, 1.0f, true, 1.0f, true, 0.35f},
        {"just used", 0, 0.0f, true, 0.0f, false, 0.0f},
        {"recharging", 0, 0.3f, true, 0.3f, false, 0.0f},
        {"further on", 0, 0.75f, true, 0.75f, false, 0.0f},
        {"ready again", 0, 1.0f, true, 1.0f, true, 0.35f},
        {"NaN is empty", 0, std::nanf(""), true, 0.0f, false, 0.0f},
        {"above 1 is ready", 0, 1.5f, true, 1.0f, true, 0.35f},
        {"locked but charged", 1, 1.0f, false, 1.0f, false, 0.0f},
        {"locked and charging", 1, 0.5f, false, 0.5f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DeckSlot id = c.power == 0 ? DeckSlot::Power0 : DeckSlot::Power1;
        deck->SetEnabled(id, c.enabled);
        deck->SetPowerCooldown(c.power, c.ready);
        Run(1);
        const DeckView::Slot& slot = *deck->Get(id);
        const UI::ProgressRing& ring = *slot.Cooldown;
        EXPECT_FLOAT_EQ(c.shown, ring.Progress());
        // An empty ring has its renderer switched off, so its colour is only checked when
        // something is drawn.
        EXPECT_EQ(c.shown > 0.0f, ring.Renderer()->Enabled());
        if (c.shown > 0.0f)
        {
            EXPECT_EQ(c.bright ? UI::UiPalette::TealBright : slot.Look.Fill, tint(ring));
        }
        EXPECT_FLOAT_EQ(c.glow, powers->WellGlow(slot.Well));
    }
}

TEST_F(DeckViewTest, PanelsShowTheGamesValuesAndAStringUntilTheNextChange)
{
    LayOut(0.886);
    // Income is given in tenths, so 15 reads "+1.5/s". The last two numbers are the units in use
    // and their limit.
    deck->SetEconomy(1250, 15, 7, 20);
    EXPECT_EQ(deck->PanelText(DeckSlot::Economy), "ALLOY 1250\n+1.5/s\nUNITS 7/20");
    EXPECT_EQ(deck->Get(DeckSlot::Economy)->Text->Text(), "ALLOY 1250\n+1.5/s\nUNITS 7/20");
    deck->SetStars(2);
    EXPECT_EQ(deck->PanelText(DeckSlot::StarRank), "RANK 2");
    deck->SetSelection(UI::DeckSelectionPanel{});
    EXPECT_EQ(deck->PanelText(DeckSlot::SelectionPanel), UI::DeckPanelText::NothingSelected);

    // A string replaces the characters, and the same star count is written again afterwards.
    deck->SetText(DeckSlot::StarRank, "");
    EXPECT_EQ(deck->Get(DeckSlot::StarRank)->Text->Text(), "");
    deck->SetText(DeckSlot::StarRank, "BRIEFING");
    EXPECT_EQ(deck->PanelText(DeckSlot::StarRank), "BRIEFING");
    // The count is the same 2 as before the strings. It only shows because SetText makes the panel
    // forget the last value it wrote.
    deck->SetStars(2);
    EXPECT_EQ(deck->Get(DeckSlot::StarRank)->Text->Text(), "RANK 2");
    // Alert is a key, so this has no panel to write to, and asking for the text of another key
    // gives an empty string.
    deck->SetText(DeckSlot::Alert, "not a panel");
    EXPECT_EQ(deck->PanelText(DeckSlot::ZoomIn), "");
}

TEST_F(DeckViewTest, ASteadyFrameAllocatesNothing)
{
    LayOut(0.886);
    // The selection only points at this string, so it has to outlive every push.
    const std::string job = "MOVING";
    UI::DeckSelectionPanel selection;
    selection.Count = 3;
    selection.Portrait = EntityType::Lancer;
    selection.PortraitCount = 3;
    selection.HealthPermille = 640;
    selection.Job = &job;
    const auto push = [&](int frame)
    {
        for (int i = 0; i < 8; ++i)
        {
            deck->SetCameo(i, i % 2 == 0 ? "skimmer" : "LANCER", UI::CameoTeam::Teal);
            deck->SetCameoState(i, i != 3, 100 + i, i % 3, i == 0 ? 0.5f : 0.0f);
        }
        // Changing values are rewritten from the panel's buffer.
        deck->SetEconomy(900 + frame % 10, 12, 5, 20);
        // Written a second time after the loop, now with progress between 0.1 and 0.19, so that a
        // ring changes from frame to frame too.
        deck->SetCameoState(1, true, 101, 1, 0.1f + 0.01f * static_cast<float>(frame % 10));
        deck->SetSelection(selection);
        deck->SetStars(1);
        deck->SetPowerCooldown(0, 1.0f);
        deck->SetPowerCooldown(1, 0.5f);
        deck->SetLatched(DeckSlot::ViewScreen, true);
        deck->SetPressed(DeckSlot::All, frame % 2 == 0);
        deck->SetPage(0);
    };
    // A warm-up: buffers may grow and things may be made on first use here. The changing values
    // repeat every ten frames, so thirty have shown each of them before counting begins.
    for (int frame = 0; frame < 30; ++frame)
    {
        push(frame);
        Run(1);
    }
    Testing::AllocationScope scope;
    for (int frame = 0; frame < 30; ++frame)
    {
        push(frame);
        Run(1);
    }
    EXPECT_EQ(scope.Close(), 0);
}

TEST_F(DeckViewTest, TheRadarWindowIsMadeByTheBindingsFactoryOnTheHousingsCentre)
{
    Vector3 centre;
    bool housed = false;
    // The factory writes to locals of this test by reference, so it may be called only while they
    // exist.
    deck->SetRadarWindowFactory(
        [&](Platform::SceneNode& parent, Vector3 c, bool withHousing, float, float)
        {
            centre = c;
            housed = withHousing;
            Platform::SceneNode* node = parent.GetScene().CreateNode("RadarView", &parent);
            node->SetLocalPosition(c);
            return node->AddComponent<Platform::MeshRenderer>();
        });
    deck->BeginLayout(0.4f, 0.1f);
    deck->SetSlotRect(DeckSlot::Radar, 0.0f, 0.0f, 0.1f, 0.08f, 1);
    // The housing's centre is ((0.01 + 0.12) / 2, (0.01 + 0.09) / 2) = (0.065, 0.05), while the
    // slot's own is (0.05, 0.04). The different numbers show which of them was used.
    deck->SetHousingRect(DeckHousingKind::Radar, 0.01f, 0.01f, 0.12f, 0.09f);
    deck->EndLayout(1);
    EXPECT_TRUE(housed);
    EXPECT_FLOAT_EQ(centre.x, 0.065f);
    EXPECT_FLOAT_EQ(centre.y, 0.006f);
    EXPECT_FLOAT_EQ(centre.z, 0.05f);
    ASSERT_NE(deck->Radar(), nullptr);
    EXPECT_EQ(deck->Get(DeckSlot::Radar)->Root, &deck->Radar()->Node());
    // The deck never builds the radar's housing itself.
    EXPECT_EQ(deck->HousingOf(0), nullptr);

    deck->SetRadarWindowFactory(nullptr);
    deck->BeginLayout(0.4f, 0.1f);
    deck->SetSlotRect(DeckSlot::Radar, 0.0f, 0.0f, 0.1f, 0.08f, 1);
    deck->EndLayout(1);
    EXPECT_EQ(deck->Radar(), nullptr);
    // Without a factory the slot still gets a node, placed at the slot's own centre because no
    // housing was declared this time.
    EXPECT_EQ(deck->Get(DeckSlot::Radar)->Root->LocalPosition(), (Vector3{0.05f, 0.006f, 0.04f}));
}

TEST_F(DeckViewTest, TheDeckSitsBelowTheScreenPicture)
{
    Platform::SceneNode* screen = scene.CreateNode("Screen");
    deck->BeginLayout(0.6f, 0.1f);
    // Placing needs only the deck's size, so it works before EndLayout.
    deck->PlaceAtScreen(screen, 0.8f, 0.45f, DeckView::DefaultScreenGap);
    EXPECT_EQ(deck->Node().Parent(), screen);
    const Vector3 p = deck->Node().LocalPosition();
    EXPECT_FLOAT_EQ(p.x, -0.4f);
    // Half the picture's depth, the gap, then the deck's own depth, since its origin is at its
    // lower corner: -0.337 in all. In x, half the picture's width lines up the left edges.
    EXPECT_FLOAT_EQ(p.z, -0.225f - 0.012f - 0.1f);
    deck->SetVisible(false);
    EXPECT_FALSE(deck->Node().ActiveSelf());
}

} // namespace
} // namespace Duskvane::Tests
