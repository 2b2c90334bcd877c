// The fingertip contact rings: when a ring may show, which deck keys count, the ring mesh, the
// view's show and hide, and the late frame over a real match.

#include "AppTestSupport.h"

#include "App/TableContactFeedbackView.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using App::TableContactFeedbackView;
using Interaction::ContactState;
using Interaction::DeckKey;

// Each refusing row breaks a single condition while the others hold, so the row name printed on
// failure points at the rule that slipped.
TEST(TableContactFeedback, CanShowOnlyNearTheTableOverAControlWithAFreshTrackedSample)
{
    struct Case
    {
        const char* Name;
        bool Tracked;
        bool Suppressed;
        bool Over;
        double Height;
        double Age;
        bool Shows;
    };
    // A comparison with NaN is false whichever way it is written. A gate that only refused a
    // height above the limit would let NaN through, so the last two rows need the height and the
    // age proven to lie in range.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both height limits belong to the allowed range: 0.1 and -0.015 show, 0.12 and -0.02 do not.
    // An age of 0 is fresh, 0.11 is too old, and a negative age is refused rather than taken as
    // very fresh.
    const Case cases[] = {
        {"hovering 5 cm over a key", true, false, true, 0.05, 0.01, true},
        {"12 cm above", true, false, true, 0.12, 0.01, false},
        {"at the 10 cm limit", true, false, true, 0.1, 0.0, true},
        {"1.5 cm into the table", true, false, true, -0.015, 0.0, true},
        {"deeper", true, false, true, -0.02, 0.0, false},
        {"a stale sample", true, false, true, 0.05, 0.11, false},
        {"from the future", true, false, true, 0.05, -0.01, false},
        {"untracked", false, false, true, 0.05, 0.01, false},
        {"in a system gesture", true, true, true, 0.05, 0.01, false},
        {"not over a control", true, false, false, 0.05, 0.01, false},
        {"height unknown", true, false, true, nan, 0.01, false},
        {"age unknown", true, false, true, 0.05, nan, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.Shows, TableContactFeedbackView::CanShow(c.Tracked, c.Suppressed, c.Over, c.Height, c.Age)) << c.Name;
    }
}

TEST(TableContactFeedback, DeckTargetsAreKeycapsTheRadarAndTheSelectionPanel)
{
    for (const DeckKey key : {DeckKey::Radar, DeckKey::SelectionPanel, DeckKey::Cameo0, DeckKey::Power1, DeckKey::ViewDive,
                              DeckKey::Page})
    {
        EXPECT_TRUE(TableContactFeedbackView::IsDeckTarget(key)) << Interaction::ToString(key);
    }
    // These keys must be refused explicitly: a ring over them would promise a contact that the
    // deck does not count as a target.
    for (const DeckKey key : {DeckKey::None, DeckKey::Economy, DeckKey::StarRank})
    {
        EXPECT_FALSE(TableContactFeedbackView::IsDeckTarget(key)) << Interaction::ToString(key);
    }
    EXPECT_EQ(TableContactFeedbackView::NeedsLiftColor, TableContactFeedbackView::StateColor(ContactState::Unarmed));
    EXPECT_EQ(TableContactFeedbackView::ReadyColor, TableContactFeedbackView::StateColor(ContactState::Armed));
    EXPECT_EQ(TableContactFeedbackView::ContactColor, TableContactFeedbackView::StateColor(ContactState::Contact));
    // The cast makes a value beyond the three states above. It takes the colour of Unarmed, so an
    // unexpected state never looks ready.
    EXPECT_EQ(TableContactFeedbackView::NeedsLiftColor, TableContactFeedbackView::StateColor(static_cast<ContactState>(9)));
}

TEST(TableContactFeedback, TheRingMeshIsFourRingsOf48WithThreeBandsDarkAtBothEdges)
{
    const auto mesh = TableContactFeedbackView::BuildRingMesh();
    EXPECT_EQ("ContactHalo48", mesh->Name());
    // Four rings of 48 vertices make 192. This has to stop the test on failure, because the loop
    // below indexes up to 48 * 3 + 47 = 191.
    ASSERT_EQ(192, mesh->VertexCount());
    const auto positions = mesh->Vertices();
    const auto colours = mesh->Colors();
    for (int32_t r = 0; r < 4; ++r)
    {
        // The first vertex, one a quarter turn on and the last one before the wrap are enough to
        // catch a wrong angle step or a ring that is not round.
        for (int32_t j : {0, 12, 47})
        {
            const Platform::Vector3 p = positions[static_cast<std::size_t>(48 * r + j)];
            EXPECT_NEAR(TableContactFeedbackView::RingRadii[static_cast<std::size_t>(r)], std::hypot(p.x, p.z), 1e-6);
            EXPECT_EQ(0.0f, p.y);
        }
        // The innermost and outermost rings are dark and the two between them are bright, so the
        // ring keeps an outline on both sides.
        EXPECT_EQ(r == 0 || r == 3 ? 20 : 255, colours[static_cast<std::size_t>(48 * r)].r) << "ring " << r;
    }
    std::vector<int32_t> indices;
    mesh->GetIndices(indices, 0);
    // Three bands of 48 quads with six indices each make 864.
    ASSERT_EQ(864u, indices.size());
    // The last quad of the first band wraps to the band's first vertex.
    const std::size_t last = 6 * 47;
    // Quad j joins j and j + 48 to their neighbours. For j = 47 the neighbours are 0 and 48, not
    // 48 and 96, which would pull the quad into the next ring.
    EXPECT_EQ((std::vector<int32_t>{47, 95, 0, 0, 95, 48}),
              std::vector<int32_t>(indices.begin() + static_cast<std::ptrdiff_t>(last),
                                   indices.begin() + static_cast<std::ptrdiff_t>(last + 6)));
}

TEST(TableContactFeedback, ShowPlacesAndColoursARingAndANaNHidesIt)
{
    Platform::Scene scene;
    Platform::SceneNode* parent = scene.CreateNode("Game");
    {
        // The view lives in its own block so that its destructor has run before the parent's
        // children are counted.
        TableContactFeedbackView view(*parent);
        ASSERT_NE(nullptr, view.Root());
        EXPECT_EQ("TableContactFeedback", view.Root()->Name());
        ASSERT_NE(nullptr, view.Ring(0)) << "the overlay shader is packed";
        EXPECT_FALSE(view.Ring(0)->ActiveSelf());
        EXPECT_EQ("RightContact", view.Ring(1)->Name());

        view.Show(1, {0.1f, 0.754f, 0.5f}, Platform::Quaternion::Identity(), ContactState::Armed);
        EXPECT_TRUE(view.Ring(1)->ActiveSelf());
        EXPECT_FALSE(view.Ring(0)->ActiveSelf());
        EXPECT_NEAR(0.754f, view.Ring(1)->Position().y, 1e-6);

        const float nan = std::numeric_limits<float>::quiet_NaN();
        // The ring is still showing from the call above, so this proves that a bad rotation hides
        // it and does not merely leave it as it was.
        view.Show(1, {0.1f, 0.754f, 0.5f}, Platform::Quaternion(nan, 0.0f, 0.0f, 1.0f), ContactState::Contact);
        EXPECT_FALSE(view.Ring(1)->ActiveSelf()) << "a NaN rotation hides instead of drawing";
        view.Show(0, {nan, 0.0f, 0.0f}, Platform::Quaternion::Identity(), ContactState::Contact);
        EXPECT_FALSE(view.Ring(0)->ActiveSelf());
        // Only indices 0 and 1 have a ring. Others must be ignored, and it is enough here that the
        // two calls return.
        view.Show(2, {0.0f, 0.0f, 0.0f}, Platform::Quaternion::Identity(), ContactState::Contact);
        view.Hide(-1);
    }
    EXPECT_EQ(0, parent->ChildCount()) << "disposing destroys the root with both rings";
}

} // namespace
} // namespace Duskvane::Tests
