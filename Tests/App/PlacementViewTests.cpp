// The placement card's geometry: where buttons are hit, which rays the card blocks, the outline
// and handles it draws from the corners, and the dwell ring's arc.

#include "App/PlacementView.h"
#include "Contracts/Errors.h"
#include "Platform/Render/LineStrip.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace Duskvane::Tests
{
namespace
{

using Interaction::PlacementAction;
using Interaction::PlacementRay;
using Interaction::Vec3d;

class PlacementViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Time::Reset();
        Platform::Application::Reset();
        scene.MakeActive();
        head = scene.CreateNode("Head");
        head->SetPosition({0.0f, 1.2f, 0.0f});
        view = std::make_unique<App::PlacementView>(scene, head);
        view->Show("Place your play area", "Body", corners, 0, false, "");
    }

    // A ray from the head through a card-local point.
    PlacementRay Through(float x, float y) const
    {
        const Platform::Vector3 target = view->Panel()->TransformPoint({x, y, 0.0f});
        const Platform::Vector3 from = head->Position();
        const Platform::Vector3 d = (target - from).Normalized();
        return {Vec3d(from.x, from.y, from.z), Vec3d(d.x, d.y, d.z)};
    }

    Platform::Scene scene;
    Platform::SceneNode* head = nullptr;
    std::unique_ptr<App::PlacementView> view;
    std::array<Vec3d, 4> corners{Vec3d(-0.5, 0.75, 0.4), Vec3d(0.5, 0.75, 0.4), Vec3d(-0.5, 0.75, 1.0),
                                 Vec3d(0.5, 0.75, 1.0)};
};

TEST_F(PlacementViewTest, ButtonsAreHitFromTheirLeftEdgeUpToTheirRightEdge)
{
    const Platform::Rect manual = view->ButtonBounds(0);
    Vec3d hit;
    bool hasHit = false;
    const float y = manual.y + manual.height / 2.0f;
    EXPECT_EQ(PlacementAction::Manual, view->HitTest(Through(manual.x + 1e-5f, y), hit, hasHit));
    EXPECT_TRUE(hasHit);
    EXPECT_EQ(PlacementAction::None, view->HitTest(Through(manual.x + manual.width + 1e-4f, y), hit, hasHit));
    EXPECT_TRUE(view->BlocksRay(Through(0.0f, 0.0f)));

    // Disabled buttons are not hit: CONFIRM waits for a confirmable outline.
    const Platform::Rect confirm = view->ButtonBounds(4);
    const PlacementRay atConfirm = Through(confirm.x + confirm.width / 2.0f, confirm.y + confirm.height / 2.0f);
    EXPECT_EQ(PlacementAction::None, view->HitTest(atConfirm, hit, hasHit));
    view->SetHoveredAction(PlacementAction::Confirm);
    EXPECT_EQ(App::PlacementView::Muted, view->ButtonColour(4)) << "a disabled button is never hovered";
    view->Show("Adjust your play area", "Body", corners, 4, true, "");
    EXPECT_EQ(PlacementAction::Confirm, view->HitTest(atConfirm, hit, hasHit));

    // Behind the card, parallel to it, or farther than 3 m: nothing.
    const PlacementRay away{Vec3d(0.0, 1.2, 0.0), Vec3d(0.0, 0.0, -1.0)};
    const PlacementRay parallel{Vec3d(0.0, 1.2, 0.0), Vec3d(1.0, 0.0, 0.0)};
    const PlacementRay far{Vec3d(0.0, 1.18, -2.3), Vec3d(0.0, 0.0, 1.0)};
    for (const PlacementRay& ray : {away, parallel, far})
    {
        EXPECT_EQ(PlacementAction::None, view->HitTest(ray, hit, hasHit));
        EXPECT_FALSE(hasHit);
        EXPECT_FALSE(view->BlocksRay(ray));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(view->BlocksRay({Vec3d(nan, 1.2, 0.0), Vec3d(0.0, 0.0, 1.0)}));
    EXPECT_THROW(view->GetActionPosition(PlacementAction::None), ArgumentOutOfRangeError);
}

TEST_F(PlacementViewTest, TheOutlineClosesThroughTheCornersOnlyWhenAllFourAreFinite)
{
    view->Show("t", "b", corners, 3, false, "");
    EXPECT_EQ(0, view->Outline()->PointCount());
    EXPECT_TRUE(view->Handle(2)->ActiveSelf());
    EXPECT_FALSE(view->Handle(3)->ActiveSelf());

    view->Show("t", "b", corners, 4, false, "");
    ASSERT_EQ(4, view->Outline()->PointCount());
    EXPECT_FLOAT_EQ(0.5f, view->Outline()->Point(2).x) << "0, 1, 3, 2 round the rectangle";
    EXPECT_FLOAT_EQ(1.0f, view->Outline()->Point(2).z);
    EXPECT_FLOAT_EQ(0.753f, view->Outline()->Point(0).y);

    corners[1].X = std::nan("");
    view->Show("t", "b", corners, 4, false, "");
    EXPECT_EQ(0, view->Outline()->PointCount());
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(view->Handle(i)->ActiveSelf());
    }
}

TEST_F(PlacementViewTest, ANewTextWaitsWhileAButtonIsHoveredSoTheButtonsHoldStill)
{
    const int32_t layouts = view->LayoutCount();
    const Platform::Rect before = view->ButtonBounds(0);
    view->SetHoveredAction(PlacementAction::Manual);
    view->Show("Place your play area", "A much longer body text that takes\nseveral lines\nof the card", corners, 0,
               false, "Status");
    EXPECT_EQ(layouts, view->LayoutCount());
    EXPECT_EQ(before.y, view->ButtonBounds(0).y);
    view->SetHoveredAction(PlacementAction::None);
    view->Show("Place your play area", "A much longer body text that takes\nseveral lines\nof the card", corners, 0,
               false, "Status");
    EXPECT_EQ(layouts + 1, view->LayoutCount()) << "the layout catches up once the pointer leaves";
    EXPECT_LT(view->ButtonBounds(0).y, before.y);
}

TEST_F(PlacementViewTest, TheDwellRingIsAnArcOfItsProgress)
{
    view->SetDwellProgress(0, Vec3d(0.0, 0.75, 0.5), 0.01f, true);
    EXPECT_EQ(2, view->DwellRing(0)->PointCount());
    view->SetDwellProgress(0, Vec3d(0.0, 0.75, 0.5), 0.5f, true);
    ASSERT_EQ(25, view->DwellRing(0)->PointCount());
    EXPECT_NEAR(0.5 - 0.028, view->DwellRing(0)->Point(24).z, 1e-5) << "half a circle from +Z";
    view->SetDwellProgress(0, Vec3d(std::nan(""), 0.75, 0.5), 0.5f, true);
    EXPECT_FALSE(view->DwellRing(0)->Node().ActiveInHierarchy());
    EXPECT_NO_THROW(view->SetDwellProgress(5, Vec3d(), 0.5f, true));
    view->Destroy();
    EXPECT_NO_THROW(view->Show("t", "b", corners, 4, true, ""));
    EXPECT_FALSE(view->Visible());
}

} // namespace
} // namespace Duskvane::Tests
