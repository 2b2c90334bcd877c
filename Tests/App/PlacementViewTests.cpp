// The placement card's geometry: where buttons are hit, which rays the card blocks, the outline
// and handles it draws from the corners, and the dwell ring's arc.

#include "App/PlacementView.h"
#include "Contracts/Errors.h"
#include "Platform/Render/LineStrip.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using Interaction::PlacementAction;
using Interaction::PlacementRay;
using Interaction::Vec3d;

// Gives each test a fresh view with a head at standing-desk height and a card already shown, with
// no corners placed and CONFIRM disabled. Tests change the state through Show and probe it with
// rays built by Through.
class PlacementViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Time and application state are global, so they are reset before anything is built;
        // otherwise one test's playing flag or clock would carry over into the next.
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
        // The card's pose is read on every call, so a ray is right for the moment it is built and
        // is not updated if the card moves later.
        const Platform::Vector3 target = view->Panel()->TransformPoint({x, y, 0.0f});
        const Platform::Vector3 from = head->Position();
        const Platform::Vector3 d = (target - from).Normalized();
        return {Vec3d(from.x, from.y, from.z), Vec3d(d.x, d.y, d.z)};
    }

    // Members are destroyed in reverse order, so the view goes before the scene it was built in.
    // Moving the scene below the view would break that.
    Platform::Scene scene;
    Platform::SceneNode* head = nullptr;
    std::unique_ptr<App::PlacementView> view;
    // Stored as near left, near right, far left, far right. A walk round the rectangle is
    // therefore 0, 1, 3, 2 and not index order.
    std::array<Vec3d, 4> corners{Vec3d(-0.5, 0.75, 0.4), Vec3d(0.5, 0.75, 0.4), Vec3d(-0.5, 0.75, 1.0),
                                 Vec3d(0.5, 0.75, 1.0)};
};

TEST_F(PlacementViewTest, ButtonsAreHitFromTheirLeftEdgeUpToTheirRightEdge)
{
    const Platform::Rect manual = view->ButtonBounds(0);
    Vec3d hit;
    bool hasHit = false;
    const float y = manual.y + manual.height / 2.0f;
    // The ray passes 0.01 mm inside the left edge, halfway up the button, to pin where the hit
    // area begins. The next ray passes 0.1 mm beyond the right edge and must miss.
    EXPECT_EQ(PlacementAction::Manual, view->HitTest(Through(manual.x + 1e-5f, y), hit, hasHit));
    EXPECT_TRUE(hasHit);
    EXPECT_EQ(PlacementAction::None, view->HitTest(Through(manual.x + manual.width + 1e-4f, y), hit, hasHit));
    EXPECT_TRUE(view->BlocksRay(Through(0.0f, 0.0f)));

    // Disabled buttons are not hit: CONFIRM waits for a confirmable outline.
    const Platform::Rect confirm = view->ButtonBounds(4);
    // Built once and used again after CONFIRM is enabled, so the same ray gives None first and
    // Confirm afterwards.
    const PlacementRay atConfirm = Through(confirm.x + confirm.width / 2.0f, confirm.y + confirm.height / 2.0f);
    EXPECT_EQ(PlacementAction::None, view->HitTest(atConfirm, hit, hasHit));
    view->SetHoveredAction(PlacementAction::Confirm);
    EXPECT_EQ(App::PlacementView::Muted, view->ButtonColour(4)) << "a disabled button is never hovered";
    view->Show("Adjust your play area", "Body", corners, 4, true, "");
    EXPECT_EQ(PlacementAction::Confirm, view->HitTest(atConfirm, hit, hasHit));

    // Behind the card, parallel to it, or farther than 3 m: nothing.
    const PlacementRay away{Vec3d(0.0, 1.2, 0.0), Vec3d(0.0, 0.0, -1.0)};
    const PlacementRay parallel{Vec3d(0.0, 1.2, 0.0), Vec3d(1.0, 0.0, 0.0)};
    // Starts 2.3 m behind the head, so a reach of 3 m ends at Z 0.7.
    const PlacementRay far{Vec3d(0.0, 1.18, -2.3), Vec3d(0.0, 0.0, 1.0)};
    for (const PlacementRay& ray : {away, parallel, far})
    {
        EXPECT_EQ(PlacementAction::None, view->HitTest(ray, hit, hasHit));
        // The last HitTest before this loop left the flag true, so this also proves that a miss
        // clears it.
        EXPECT_FALSE(hasHit);
        EXPECT_FALSE(view->BlocksRay(ray));
    }
    // An origin that is not a number must count as a miss, or a lost pose could make the card
    // block the pointer.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(view->BlocksRay({Vec3d(nan, 1.2, 0.0), Vec3d(0.0, 0.0, 1.0)}));
    // No button belongs to None, so asking for its position is an error and not a default point.
    EXPECT_THROW(view->GetActionPosition(PlacementAction::None), ArgumentOutOfRangeError);
}

TEST_F(PlacementViewTest, TheOutlineClosesThroughTheCornersOnlyWhenAllFourAreFinite)
{
    // Three corners get their handles, but the outline waits for the fourth.
    view->Show("t", "b", corners, 3, false, "");
    EXPECT_EQ(0, view->Outline()->PointCount());
    EXPECT_TRUE(view->Handle(2)->ActiveSelf());
    EXPECT_FALSE(view->Handle(3)->ActiveSelf());

    view->Show("t", "b", corners, 4, false, "");
    ASSERT_EQ(4, view->Outline()->PointCount());
    // Point 2 is corner 3 at (0.5, 1.0). Drawn in index order it would be corner 2 at X -0.5, and
    // the outline would cross itself.
    EXPECT_FLOAT_EQ(0.5f, view->Outline()->Point(2).x) << "0, 1, 3, 2 round the rectangle";
    EXPECT_FLOAT_EQ(1.0f, view->Outline()->Point(2).z);
    // The line is drawn 3 mm above the corners, which lie at 0.75.
    EXPECT_FLOAT_EQ(0.753f, view->Outline()->Point(0).y);

    // One bad coordinate hides the outline and all four handles, including those of the three
    // corners that are still valid.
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
    // The longer text has been handed over, but a new layout now would move the button away from
    // under the pointer.
    EXPECT_EQ(layouts, view->LayoutCount());
    EXPECT_EQ(before.y, view->ButtonBounds(0).y);
    view->SetHoveredAction(PlacementAction::None);
    // The same text is shown again after the hover ends, and this call performs the single
    // postponed layout.
    view->Show("Place your play area", "A much longer body text that takes\nseveral lines\nof the card", corners, 0,
               false, "Status");
    EXPECT_EQ(layouts + 1, view->LayoutCount()) << "the layout catches up once the pointer leaves";
    // More lines of text push the buttons down, towards smaller Y.
    EXPECT_LT(view->ButtonBounds(0).y, before.y);
}

TEST_F(PlacementViewTest, TheDwellRingIsAnArcOfItsProgress)
{
    view->SetDwellProgress(0, Vec3d(0.0, 0.75, 0.5), 0.01f, true);
    // Even 1 % of progress gives the two points a line needs to be visible.
    EXPECT_EQ(2, view->DwellRing(0)->PointCount());
    view->SetDwellProgress(0, Vec3d(0.0, 0.75, 0.5), 0.5f, true);
    // Half a circle takes 24 segments and so 25 points; at that spacing a full circle would have
    // 48.
    ASSERT_EQ(25, view->DwellRing(0)->PointCount());
    // The arc starts at +Z, so halfway round its last point lies one radius, 0.028 m, on the near
    // side of the centre.
    EXPECT_NEAR(0.5 - 0.028, view->DwellRing(0)->Point(24).z, 1e-5) << "half a circle from +Z";
    view->SetDwellProgress(0, Vec3d(std::nan(""), 0.75, 0.5), 0.5f, true);
    EXPECT_FALSE(view->DwellRing(0)->Node().ActiveInHierarchy());
    // A hand index out of range is ignored, and after Destroy further calls to Show have no
    // effect.
    EXPECT_NO_THROW(view->SetDwellProgress(5, Vec3d(), 0.5f, true));
    view->Destroy();
    EXPECT_NO_THROW(view->Show("t", "b", corners, 4, true, ""));
    EXPECT_FALSE(view->Visible());
}

// Every triangle's face normal (clockwise seen from its front) must point the way `outward`
// says for its centre; a flipped triangle shows from inside.
template <typename Outward>
void ExpectFacesOutward(const Platform::Mesh& mesh, Outward outward)
{
    std::vector<int32_t> indices;
    mesh.GetIndices(indices, 0);
    const auto v = mesh.Vertices();
    // Steps through whole triangles; one or two indices left over at the end would be skipped.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const Platform::Vector3 a = v[static_cast<std::size_t>(indices[t])];
        const Platform::Vector3 b = v[static_cast<std::size_t>(indices[t + 1])];
        const Platform::Vector3 c = v[static_cast<std::size_t>(indices[t + 2])];
        // For the quad's first triangle 0, 2, 1 the edges are (1, 1, 0) and (1, 0, 0), and their
        // cross product is (0, 0, -1), towards the player. Swapping two indices would flip the
        // sign.
        const Platform::Vector3 face = Platform::Vector3::Cross(b - a, c - a);
        EXPECT_GT(face.Length(), 0.0f) << "triangle " << t / 3 << " has no area";
        // Just the sign matters, so neither the face vector nor the result of outward has to be
        // normalised.
        EXPECT_GT(Platform::Vector3::Dot(face, outward((a + b + c) / 3.0f)), 0.0f) << "triangle " << t / 3;
    }
}

void ExpectBounds(const Platform::Mesh& mesh, Platform::Vector3 min, Platform::Vector3 max)
{
    const Platform::Vector3 lo = mesh.Bounds().Min();
    const Platform::Vector3 hi = mesh.Bounds().Max();
    EXPECT_LT(Platform::Vector3::Distance(min, lo), 1e-6f) << mesh.Name();
    EXPECT_LT(Platform::Vector3::Distance(max, hi), 1e-6f) << mesh.Name();
}

TEST(PlacementViewMeshes, TheQuadIsAUnitSquareFacingThePlayer)
{
    const auto quad = App::PlacementView::BuildQuadMesh();
    EXPECT_EQ("PlacementQuad", quad->Name());
    ASSERT_EQ(4, quad->VertexCount());
    const std::array<Platform::Vector3, 4> expected{Platform::Vector3(-0.5f, -0.5f, 0.0f),
                                                    Platform::Vector3(0.5f, -0.5f, 0.0f),
                                                    Platform::Vector3(0.5f, 0.5f, 0.0f),
                                                    Platform::Vector3(-0.5f, 0.5f, 0.0f)};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i], quad->Vertices()[i]) << "corner " << i;
    }
    std::vector<int32_t> triangles;
    quad->GetIndices(triangles, 0);
    // The exact order is checked because it fixes the winding, and with it the side from which the
    // card can be seen.
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1, 0, 3, 2}), triangles);
    ASSERT_TRUE(quad->HasNormals());
    for (const Platform::Vector3 n : quad->Normals())
    {
        EXPECT_EQ(Platform::Vector3::Back(), n) << "the card's front faces the player";
    }
    ExpectBounds(*quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f});
}

TEST(PlacementViewMeshes, TheHandleIsAClosedCylinderAndTheCursorASphereBothFacingOut)
{
    const auto handle = App::PlacementView::BuildHandleMesh();
    EXPECT_EQ("PlacementHandle", handle->Name());
    // Two vertices for each of the 32 sides, then one centre for each cap: 64 at the bottom and 65
    // at the top.
    ASSERT_EQ(66, handle->VertexCount());
    const auto hv = handle->Vertices();
    for (std::size_t s = 0; s < 32; ++s)
    {
        EXPECT_FLOAT_EQ(-1.0f, hv[2 * s].y) << "side " << s << " starts at the bottom";
        EXPECT_FLOAT_EQ(1.0f, hv[2 * s + 1].y);
        EXPECT_NEAR(0.5f, std::hypot(hv[2 * s].x, hv[2 * s].z), 1e-6f);
    }
    EXPECT_EQ(Platform::Vector3(0.0f, -1.0f, 0.0f), hv[64]);
    EXPECT_EQ(Platform::Vector3(0.0f, 1.0f, 0.0f), hv[65]);
    // Per segment there are two triangles for the side, one for the top cap and one for the
    // bottom: 128 triangles, 384 indices.
    EXPECT_EQ(32 * 4 * 3, handle->IndexCount(0)) << "two triangles per side and one per cap segment";
    ExpectFacesOutward(*handle,
                       [](Platform::Vector3 c)
                       {
                           // Cap triangles have their centre at Y 1 or -1. Side triangles mix two
                           // vertices of one end with one of the other, so their centre lies at a
                           // third, and 0.99 separates the two kinds.
                           return std::fabs(c.y) > 0.99f ? Platform::Vector3(0.0f, c.y, 0.0f)
                                                         : Platform::Vector3(c.x, 0.0f, c.z);
                       });
    EXPECT_GT(handle->Normals()[65].y, 0.99f);
    ExpectBounds(*handle, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f});

    const auto cursor = App::PlacementView::BuildCursorMesh();
    EXPECT_EQ("PlacementCursor", cursor->Name());
    // Nine rings of 17 vertices. The 17th repeats the first, so a ring has 16 segments.
    ASSERT_EQ(9 * 17, cursor->VertexCount());
    const auto cv = cursor->Vertices();
    for (std::size_t r = 0; r < 9; ++r)
    {
        EXPECT_LT(Platform::Vector3::Distance(cv[r * 17], cv[r * 17 + 16]), 1e-6f)
            << "ring " << r << " closes on its first vertex";
    }
    EXPECT_NEAR(0.5f, cv[0].y, 1e-6f) << "rings run from the top pole";
    EXPECT_NEAR(-0.5f, cv[8 * 17].y, 1e-6f);
    for (const Platform::Vector3 p : cv)
    {
        EXPECT_NEAR(0.5f, p.Length(), 1e-6f);
    }
    // The helper also rejects triangles without area, so the bands at the poles must not contain
    // collapsed ones.
    ExpectFacesOutward(*cursor, [](Platform::Vector3 c) { return c; });
    // Skips the first and last ring, the poles, and checks the 7 x 17 normals between them.
    for (const Platform::Vector3 n : cursor->Normals().subspan(17, 7 * 17))
    {
        EXPECT_NEAR(1.0f, n.Length(), 1e-5f);
    }
    ExpectBounds(*cursor, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
}

TEST_F(PlacementViewTest, CardHandlesAndCursorsDrawTheViewsOwnMeshesUntilItIsDestroyed)
{
    const auto meshOf = [](const Platform::SceneNode* node)
    {
        const auto* filter = node->GetComponent<Platform::MeshFilter>();
        return filter == nullptr ? nullptr : filter->SharedMesh();
    };
    // Checked first because a node without a mesh filter also yields null, and two nulls would
    // compare equal below.
    ASSERT_NE(nullptr, view->QuadMesh());
    for (const char* name : {"Border", "Backplate", "Manual", "UseManualArea"})
    {
        const Platform::SceneNode* node = view->Panel()->FindChild(name);
        ASSERT_NE(nullptr, node) << name;
        EXPECT_EQ(view->QuadMesh(), meshOf(node)) << name;
    }
    EXPECT_EQ(view->QuadMesh(), meshOf(view->Root()->FindChild("UiDot1")));
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(view->HandleMesh(), meshOf(view->Handle(i))) << "corner " << i;
    }
    for (int32_t hand = 0; hand < 2; ++hand)
    {
        EXPECT_EQ(view->CursorMesh(), meshOf(view->Cursor(hand))) << "hand " << hand;
    }

    // While the game runs the meshes outlive the frame in which the view is destroyed, so the
    // still-attached renderers never draw a freed mesh; then they are gone.
    Platform::Application::SetPlaying(true);
    // Taken before Destroy, after which the view's accessors return null. These references do not
    // keep the meshes alive; the final loop relies on them reading null once the meshes are gone.
    const std::array<Platform::RenderRef<const Platform::Mesh>, 3> meshes{view->QuadMesh(), view->HandleMesh(),
                                                                         view->CursorMesh()};
    Platform::SceneNode* cursor = view->Cursor(0);
    view->Destroy();
    EXPECT_EQ(nullptr, view->QuadMesh());
    EXPECT_EQ(nullptr, view->CursorMesh());
    EXPECT_EQ(meshes[2].Get(), meshOf(cursor)) << "the cursor still has its sphere until the frame ends";
    // Finishing a frame carries out the postponed destruction.
    scene.RunFrame(0.016f);
    for (const auto& mesh : meshes)
    {
        EXPECT_EQ(nullptr, mesh.Get());
    }
    Platform::Application::SetPlaying(false);
}

TEST_F(PlacementViewTest, APointerHitIsOnTheCardOnlyInsideItsBounds)
{
    Platform::Vector3 hit;
    bool onCard = false;
    const Platform::Rect card = view->PanelBounds();
    // The ray passes 1 cm above the card's lower edge, just inside it.
    EXPECT_TRUE(view->TryGetPointerHit(Through(0.0f, card.y + 0.01f), hit, onCard));
    EXPECT_TRUE(onCard);
    EXPECT_NEAR(0.0f, view->Panel()->InverseTransformPoint(hit).z, 1e-5f) << "the hit lies in the card plane";

    // Beside the card the plane is still hit, so the beam ends there, but the card is not.
    EXPECT_TRUE(view->TryGetPointerHit(Through(card.x + card.width + 0.01f, 0.0f), hit, onCard));
    EXPECT_FALSE(onCard);

    // A missed plane is never on the card, although it leaves the card point at the centre.
    onCard = true;
    // The flag was set to true beforehand, so finding it false proves that a miss writes it and
    // does not leave the caller's value.
    EXPECT_FALSE(view->TryGetPointerHit({Vec3d(0.0, 1.2, 0.0), Vec3d(0.0, 0.0, -1.0)}, hit, onCard));
    EXPECT_FALSE(onCard);
    EXPECT_EQ(Platform::Vector3::Zero(), hit);
    view->Hide();
    // A hidden card gives no hit even for a ray through its centre.
    EXPECT_FALSE(view->TryGetPointerHit(Through(0.0f, 0.0f), hit, onCard));
    EXPECT_FALSE(onCard);
}

} // namespace
} // namespace Duskvane::Tests
