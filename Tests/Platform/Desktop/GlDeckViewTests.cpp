// The command deck drawn in a window on its own: its slab, housings, keys with portraits, panel
// texts and power rings reach the picture. The picture is written to the temporary folder
// ("dv-deck-view.png") to be looked at.
#include "DesktopTestSupport.h"

#include "Interaction/Deck/DeckLayout.h"
#include "Platform/Desktop/Screenshot.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Scene/Time.h"
#include "UI/CameoAtlas.h"
#include "UI/DeckHousings.h"
#include "UI/DeckView.h"
#include "UI/UiMaterials.h"

#include <filesystem>

namespace Duskvane::Tests
{
namespace
{

using UI::DeckSlot;
using UI::DeckView;

// Its Width and Height hide those of DesktopTest. The base SetUp still opens its own 160 by 120
// window, which is why this one calls Reopen for the wide picture.
class GlDeckViewTest : public DesktopTest
{
protected:
    static constexpr int32_t Width = 1024;
    static constexpr int32_t Height = 320;

    void SetUp() override
    {
        Platform::Resources::SetDefaultRoot(std::string(DUSKVANE_SOURCE_DIR) + "/Resources");
        ForgetUi();
        DesktopTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this check the code below
        // would use a null camera.
        if (IsSkipped())
        {
            return;
        }
        Reopen(Width, Height);
        // Above the deck's middle and in front of it, looking down at the table.
        Platform::SceneNode& eye = camera->Node();
        // The x is half of the 0.886 screen width the test lays the deck out for.
        eye.SetPosition({0.443f, 0.42f, -0.24f});
        eye.SetRotation(Platform::Quaternion::Euler(58.0f, 0.0f, 0.0f));
        camera->SetVerticalFov(34.0f);
        camera->SetNearPlane(0.02f);
        camera->SetClearColor(Platform::Color(0.23f, 0.18f, 0.14f, 1.0f));
    }

    void TearDown() override
    {
        // The base takes down the scene first, so the deck's nodes are gone before the shared UI
        // materials, atlas and housings are dropped.
        DesktopTest::TearDown();
        ForgetUi();
        Platform::Resources::SetDefaultRoot(Platform::Resources::DefaultRoot());
    }

    // These are shared by the whole process. Dropping them before and after each test keeps one
    // test from drawing with what another one built.
    static void ForgetUi()
    {
        UI::UiMaterials::Reset();
        UI::CameoAtlas::ResetShared();
        UI::DeckHousings::Forget();
    }
};

TEST_F(GlDeckViewTest, TheFullDeckIsDrawnWithItsHousingsPortraitsAndPanels)
{
    const auto layout =
        Interaction::DeckLayout::ForScreenWidth(0.886, Interaction::Handedness::Right, nullptr, 0.0, 0.0);
    ASSERT_TRUE(layout.IsValid());
    DeckView* deck = DeckView::Attach(scene->CreateNode("Table"), {0.0f, 0.0f, 0.0f});
    const Interaction::TableRect d = layout.DeckRect();
    // Slot and housing rectangles are set between BeginLayout and EndLayout, measured from the
    // deck's own corner: with MinU of the deck at 0.1, a key starting at 0.3 is passed as 0.2.
    deck->BeginLayout(static_cast<float>(d.MaxU - d.MinU), static_cast<float>(d.MaxV - d.MinV));
    for (int32_t i = 0; i < layout.Count(); ++i)
    {
        const auto key = layout.GetKey(i);
        const Interaction::TableRect r = layout.Rect(key);
        deck->SetSlotRect(key, static_cast<float>(r.MinU - d.MinU), static_cast<float>(r.MinV - d.MinV),
                          static_cast<float>(r.MaxU - d.MinU), static_cast<float>(r.MaxV - d.MinV), 1);
    }
    // One index is cast to both housing enums, so their values must stay in the same order.
    for (int k = 0; k < UI::DeckHousingKindCount; ++k)
    {
        const Interaction::TableRect r = layout.Housing(static_cast<Interaction::DeckHousingId>(k));
        deck->SetHousingRect(static_cast<UI::DeckHousingKind>(k), static_cast<float>(r.MinU - d.MinU),
                             static_cast<float>(r.MinV - d.MinV), static_cast<float>(r.MaxU - d.MinU),
                             static_cast<float>(r.MaxV - d.MinV));
    }
    deck->EndLayout(layout.Pages());
    const char* ids[8] = {"skimmer", "bulwark",   "lancer", "wright",
                          "foundry", "extractor", "howler", "battery"};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE(deck->SetCameo(i, ids[i], UI::CameoTeam::Teal));
        // The values vary by key to bring several states into one picture: index 6 alone gets
        // false, the numbers run from 100 to 450, and index 0 alone gets 2 and 0.4.
        deck->SetCameoState(i, i != 6, 100 + 50 * i, i == 0 ? 2 : 0, i == 0 ? 0.4f : 0.0f);
    }
    deck->SetEconomy(1250, 15, 7, 20);
    deck->SetStars(2);
    deck->SetSelection(UI::DeckSelectionPanel{});
    deck->SetPowerCooldown(1, 0.6f);
    deck->SetLatched(DeckSlot::ViewScreen, true);
    deck->SetHighlight(DeckSlot::Cameo2);
    // Ten steps of 1/72 s, with the time passed in running from 0 to 9/72 = 0.125 s.
    for (int frame = 0; frame < 10; ++frame)
    {
        deck->Tick(1.0f / 72.0f, frame / 72.0);
    }
    Platform::Graphics::EndFrame();

    std::vector<uint8_t> pixels;
    window->ReadPixels(pixels);
    std::string error;
    const auto path = std::filesystem::temp_directory_path() / "dv-deck-view.png";
    // Written before the colour checks, so the picture is there to look at when they fail.
    ASSERT_TRUE(Platform::WritePng(path.string(), pixels, window->Width(), window->Height(), error)) << error;
    // Ceramic (light, warm) fills much of the picture; the teal of the side bands shows on the keys.
    int ceramic = 0;
    int teal = 0;
    for (std::size_t at = 0; at + 3 < pixels.size(); at += 4)
    {
        const int r = pixels[at];
        const int g = pixels[at + 1];
        const int b = pixels[at + 2];
        // The clear colour is too dark to be counted here, so empty background cannot help the
        // test pass.
        ceramic += r > 170 && g > 160 && b > 130 ? 1 : 0;
        // Compares channels rather than brightness: (40, 130, 110) counts, as 130 > 100 and 110 >
        // 80, while a grey of any brightness does not.
        teal += g > r + 60 && b > r + 40 ? 1 : 0;
    }
    const int total = Width * Height;
    // A tenth of 1024 * 320 = 327680 pixels is 32768.
    EXPECT_GT(ceramic, total / 10);
    EXPECT_GT(teal, 200);
}

} // namespace
} // namespace Duskvane::Tests
