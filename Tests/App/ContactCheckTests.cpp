// The tutorial beacon and the debug tap check built on it: the ring and pillar as drawn, the
// breathing pulse, and the check's acceptance rules, log lines and summary statistics.

#include "App/ContactCheck.h"
#include "App/TutorialBeacon.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/RenderTestSupport.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Services/Log.h"
#include "UI/UiPalette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using App::ContactCheck;
using App::TutorialBeacon;
using Interaction::ContactClassification;
using Interaction::ContactEvent;
using Interaction::ContactEventType;
using Interaction::TablePoint;
using Platform::Log;
using Platform::LogLevel;

class BeaconTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        _scene.MakeActive();
        board = _scene.CreateNode("Board");
    }

    Platform::Scene _scene;
    Platform::SceneNode* board = nullptr;
};

TEST_F(BeaconTest, ARingAndPillarDrawnThroughTheTerrainBreatheWhereTheyAreShown)
{
    TutorialBeacon beacon(*board, true, "TutorialBeacon");
    ASSERT_NE(nullptr, beacon.Root());
    EXPECT_EQ(board, beacon.Root()->Parent());
    EXPECT_FALSE(beacon.Visible()) << "made hidden";
    const Platform::Mesh* ring = beacon.Ring()->GetComponent<Platform::MeshFilter>()->SharedMesh();
    EXPECT_EQ("BeaconRing", ring->Name());
    EXPECT_EQ(80, ring->VertexCount());
    EXPECT_EQ(240u, ring->DrawIndices().size());
    const Platform::Mesh* pillar = beacon.Pillar()->GetComponent<Platform::MeshFilter>()->SharedMesh();
    EXPECT_EQ(8, pillar->VertexCount());
    EXPECT_EQ(12u, pillar->DrawIndices().size());
    ASSERT_NE(nullptr, beacon.SharedMaterial());
    EXPECT_EQ(TutorialBeacon::RenderQueue, beacon.SharedMaterial()->RenderQueue());

    beacon.Show({0.2f, 0.5f, 0.1f});
    EXPECT_TRUE(beacon.Visible());
    EXPECT_EQ(Platform::Vector3(0.2f, 0.0f, 0.1f), beacon.Root()->LocalPosition()) << "the height is ignored";
    const Platform::Vector3 scale = beacon.Ring()->LocalScale();
    EXPECT_EQ(scale.x, scale.z);
    EXPECT_EQ(1.0f, scale.y);
    EXPECT_FLOAT_EQ(1.0f, TutorialBeacon::PulseAt(0.0));
    EXPECT_FLOAT_EQ(1.18f, TutorialBeacon::PulseAt(1.0 / (4.0 * TutorialBeacon::PulseHz)));
    beacon.Hide();
    EXPECT_FALSE(beacon.Visible());

    beacon.Destroy();
    EXPECT_EQ(nullptr, beacon.Root());
    beacon.Destroy();
    beacon.Show({0, 0, 0}); // nothing left to show

    const TutorialBeacon ringOnly(*board, false, "CheckTarget0");
    EXPECT_EQ(nullptr, ringOnly.Pillar());
    EXPECT_EQ(nullptr, ringOnly.Root()->FindChild("Pillar"));
}

class ContactCheckTest : public BeaconTest
{
protected:
    // A 0.6 m x 0.4 m board from (0.1, 0.2) on the table.
    const Interaction::BoardLayout layout{0.1, 0.2, 0.6, 0.4};

    static ContactEvent Tap(double u, double v, ContactClassification kind = ContactClassification::Tap,
                            ContactEventType type = ContactEventType::Up)
    {
        ContactEvent e;
        e.Type = type;
        e.Classification = kind;
        e.Position = {u, v};
        return e;
    }
};

TEST_F(ContactCheckTest, TapsCountForTheNearestRingWithinItsRadiusAndThreeTimesAtMost)
{
    ContactCheck check(layout, *board);
    ASSERT_EQ(9u, check.Targets().size());
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_NE(nullptr, board->FindChild("CheckTarget" + std::to_string(i))) << i;
        EXPECT_FALSE(check.Ring(i).Visible());
    }
    const TablePoint first = check.Targets()[0];

    // Hidden, it takes nothing.
    const std::vector<ContactEvent> early{Tap(first.U, first.V)};
    check.Consume(early);
    EXPECT_EQ(0, check.TapCount());

    check.SetVisible(true);
    EXPECT_TRUE(check.Ring(0).Visible());
    EXPECT_EQ(Platform::Vector3(static_cast<float>(first.U - 0.1), 0.0f, static_cast<float>(first.V - 0.2)),
              check.Ring(0).Root()->LocalPosition());

    Log::Capture log;
    const std::vector<ContactEvent> events{
        Tap(first.U + 0.003, first.V - 0.004),                                     // 5 mm off: accepted
        Tap(first.U, first.V, ContactClassification::Hold),                        // not a tap
        Tap(first.U, first.V, ContactClassification::Tap, ContactEventType::Down), // not an Up
        Tap(first.U + 0.031, first.V),                                             // beyond 30 mm: a miss
        Tap(first.U, first.V),
        Tap(first.U, first.V),
        Tap(first.U, first.V), // a fourth on a finished ring: a miss though it is on it
        Tap(0.05, 0.3),        // off the board: ignored
    };
    check.Consume(events);
    EXPECT_EQ(3, check.TapCount());
    EXPECT_EQ(2, check.Missed());
    EXPECT_FALSE(check.Ring(0).Visible()) << "a ring with its three taps goes";
    EXPECT_TRUE(check.Ring(1).Visible());
    const std::vector<std::string> lines = log.Texts(LogLevel::Info);
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("[Check] target=0 tap=1 err_mm=5.0 du_mm=3.0 dv_mm=-4.0", lines[0]);
    EXPECT_EQ("[Check] miss nearest=0 err_mm=31.0", lines[1]);
    EXPECT_EQ("[Check] miss nearest=0 err_mm=0.0", lines[4]);
    EXPECT_FALSE(check.Complete);
}

TEST_F(ContactCheckTest, TwentySevenTapsCompleteItWithTheMedianAndNinetyFifthPercentile)
{
    ContactCheck check(layout, *board);
    check.SetVisible(true);
    // Errors of 1 to 27 mm along u, three per ring, with the board's far edge tapped exactly.
    std::vector<ContactEvent> taps;
    int32_t mm = 1;
    for (int32_t ring = 0; ring < 9; ++ring)
    {
        for (int32_t k = 0; k < 3; ++k, ++mm)
        {
            const TablePoint t = check.Targets()[static_cast<size_t>(ring)];
            const double du = (ring % 3 == 2 ? -1.0 : 1.0) * 0.001 * mm;
            taps.push_back(Tap(t.U + du, t.V));
        }
    }
    Log::Capture log;
    check.Consume(std::span<const ContactEvent>(taps).first(26));
    EXPECT_FALSE(check.Complete);
    check.Consume(std::span<const ContactEvent>(taps).last(1));
    EXPECT_TRUE(check.Complete);
    EXPECT_EQ(27, check.TapCount());
    const std::vector<std::string> lines = log.Texts(LogLevel::Info);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("[CheckSummary] taps=27 missed=0 median_mm=14.0 p95_mm=26.0 max_mm=27.0 method=overlay",
              lines.back());
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_FALSE(check.Ring(i).Visible());
    }
    // Once complete it stays hidden and takes nothing.
    check.SetVisible(true);
    EXPECT_FALSE(check.Ring(0).Visible());
    check.Consume(taps);
    EXPECT_EQ(27, check.TapCount());

    // A tap exactly on the board's edge is examined (here a miss, 60 mm from its ring); one just
    // outside is not.
    ContactCheck edge(layout, *board);
    edge.SetVisible(true);
    const TablePoint corner = edge.Targets()[0];
    const std::vector<ContactEvent> onEdge{Tap(0.1, corner.V), Tap(0.0999, corner.V)};
    edge.Consume(onEdge);
    EXPECT_EQ(1, edge.Missed());

    // With no tap at all the summary has no numbers.
    ContactCheck empty(layout, *board);
    Log::Capture quiet;
    empty.Finish();
    EXPECT_EQ("[CheckSummary] taps=0 missed=0 median_mm=NaN p95_mm=NaN max_mm=NaN method=overlay",
              quiet.Texts(LogLevel::Info).back());
    empty.SetVisible(true);
    EXPECT_FALSE(empty.Ring(0).Visible()) << "a finished check shows no ring, tapped or not";
}

} // namespace
} // namespace Duskvane::Tests
