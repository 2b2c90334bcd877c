/*
 * Checks that scene nodes turn local poses into world poses through their parent, and back again.
 * Each test starts from the same two-node chain, built in the fixture's constructor with a
 * rotated, scaled and moved parent, so a step left out or applied in the wrong order changes the
 * numbers. The tests then write world poses, move nodes between parents, query the tree and pass
 * arguments that must be refused. Results are compared with small tolerances because the poses are
 * floating-point products.
 */
#include "Contracts/Errors.h"
#include "Platform/Scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

// The tolerance is absolute and applies to each component on its own, which suits the single-digit
// coordinates used here.
void ExpectNear(Vector3 expected, Vector3 actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// q and -q describe the same rotation, so the sign of the dot product is dropped. The dot product
// is the cosine of half the angle between the two, so 1e-5 lets through a difference of about half
// a degree.
void ExpectSameRotation(Quaternion expected, Quaternion actual)
{
    EXPECT_NEAR(1.0f, std::fabs(Quaternion::Dot(expected, actual)), 1e-5f);
}

// A parent turned a quarter yaw, doubled in size and moved, with a child offset along +Z.
class SceneNodeTest : public ::testing::Test
{
protected:
    // The child's world position follows as (1, 2, 3) + 2 * (1, 0, 0) = (3, 2, 3), because the
    // quarter yaw turns its local +Z offset into +X. Changing any of these numbers changes the
    // literals the tests expect.
    SceneNodeTest()
    {
        parent = scene.CreateNode("Parent");
        parent->SetLocalPosition({1, 2, 3});
        parent->SetLocalRotation(Quaternion::AngleAxis(90, Vector3::Up()));
        parent->SetLocalScale({2, 2, 2});
        child = scene.CreateNode("Child", parent);
        child->SetLocalPosition({0, 0, 1});
    }

    Scene scene;
    // The nodes are created through the scene, and the tests never delete them.
    SceneNode* parent = nullptr;
    SceneNode* child = nullptr;
};

TEST_F(SceneNodeTest, WorldPoseComposesTheChain)
{
    // +Z of the yawed parent is world +X; scaled by 2.
    ExpectNear({3, 2, 3}, child->Position());
    ExpectNear(Vector3::Right(), child->Forward());
    // The same yaw that takes +Z to +X takes +X to -Z, so the child's right is world back.
    ExpectNear(Vector3::Back(), child->Right());
    ExpectNear(Vector3::Up(), child->Up());
    ExpectNear({2, 2, 2}, child->LossyScale());
    ExpectNear({3, 2, 3}, child->LocalToWorldMatrix().Translation());
    // Points take the scale, directions do not, vectors do.
    ExpectNear({5, 2, 3}, child->TransformPoint({0, 0, 1}));
    ExpectNear(Vector3::Right(), child->TransformDirection(Vector3::Forward()));
    ExpectNear({2, 0, 0}, child->TransformVector(Vector3::Forward()));
}

TEST_F(SceneNodeTest, InverseTransformsRoundTrip)
{
    child->SetLocalRotation(Quaternion::Euler(10, 20, 30));
    // The uneven scale comes on top of a rotation, so an inverse that undoes the two in the wrong
    // order does not return v.
    child->SetLocalScale({0.5f, 1, 3});
    const Vector3 v{0.3f, -1.5f, 4};
    ExpectNear(v, child->InverseTransformPoint(child->TransformPoint(v)));
    ExpectNear(v, child->InverseTransformDirection(child->TransformDirection(v)));
    ExpectNear(v, child->InverseTransformVector(child->TransformVector(v)));
    ExpectNear(v, child->WorldToLocalMatrix().TransformPoint(child->LocalToWorldMatrix().TransformPoint(v)));
}

TEST_F(SceneNodeTest, SettingWorldPoseWritesLocalPose)
{
    const Quaternion wanted = Quaternion::Euler(0, 45, 0);
    child->SetPose({7, 8, 9}, wanted);
    ExpectNear({7, 8, 9}, child->Position());
    ExpectSameRotation(wanted, child->Rotation());
    // The parent already yaws by 90 degrees, so a world yaw of 45 needs a local yaw of 45 - 90 =
    // -45.
    ExpectSameRotation(Quaternion::AngleAxis(-45, Vector3::Up()), child->LocalRotation());
    // By hand: (7, 8, 9) - (1, 2, 3) = (6, 6, 6), turned back by the yaw to (-6, 6, 6) and halved
    // to (-3, 3, 3).
    ExpectNear(parent->InverseTransformPoint({7, 8, 9}), child->LocalPosition());
}

TEST_F(SceneNodeTest, ReparentKeepingWorldOrLocalPose)
{
    SceneNode* other = scene.CreateNode("Other");
    other->SetLocalPosition({-4, 0, 0});
    other->SetLocalRotation(Quaternion::AngleAxis(-30, Vector3::Right()));
    other->SetLocalScale({0.5f, 0.5f, 0.5f});
    const Vector3 worldPosition = child->Position();
    const Quaternion worldRotation = child->Rotation();

    // With true the world pose stays and the local pose is recomputed; with false, further down,
    // the local numbers stay and the world pose follows the new parent.
    child->SetParent(other, true);
    EXPECT_EQ(other, child->Parent());
    EXPECT_EQ(0, parent->ChildCount());
    ExpectNear(worldPosition, child->Position());
    ExpectSameRotation(worldRotation, child->Rotation());
    // World scale is kept as well: under a parent of scale 0.5 the local scale has to become 4,
    // since 0.5 * 4 = 2.
    ExpectNear({2, 2, 2}, child->LossyScale());

    const Vector3 local = child->LocalPosition();
    child->SetParent(parent, false);
    ExpectNear(local, child->LocalPosition());
    EXPECT_EQ(child, parent->GetChild(0));
    child->SetParent(nullptr, true);
    EXPECT_EQ(nullptr, child->Parent());
    ExpectNear(parent->TransformPoint(local), child->Position());
    // The roots are now Parent, Other and the detached Child.
    EXPECT_EQ(3, scene.RootCount());
}

TEST_F(SceneNodeTest, HierarchyQueriesAndErrors)
{
    SceneNode* grandchild = scene.CreateNode("Grandchild", child);
    EXPECT_EQ(child, parent->FindChild("Child"));
    // The search covers direct children only, so a grandchild is not found.
    EXPECT_EQ(nullptr, parent->FindChild("Grandchild"));
    EXPECT_TRUE(grandchild->IsChildOf(*parent));
    // A node counts as a child of itself.
    EXPECT_TRUE(parent->IsChildOf(*parent));
    EXPECT_FALSE(parent->IsChildOf(*child));
    // Either call would close a loop in the tree, whichever pose is to be kept.
    EXPECT_THROW(parent->SetParent(grandchild, true), ArgumentError);
    EXPECT_THROW(parent->SetParent(parent, false), ArgumentError);
    // The parent has one child, so 0 is the only valid index.
    EXPECT_THROW(parent->GetChild(1), ArgumentOutOfRangeError);
    EXPECT_THROW(scene.GetRoot(-1), ArgumentOutOfRangeError);
    // 31 is the highest layer accepted.
    EXPECT_THROW(child->SetLayer(32), ArgumentOutOfRangeError);
    child->SetLayer(31);
    EXPECT_EQ(31, child->Layer());
    Scene other;
    // A parent and its child must belong to the same scene, both on creation and on reparenting.
    EXPECT_THROW(other.CreateNode("Stray", parent), ArgumentError);
    EXPECT_THROW(child->SetParent(other.CreateNode("Foreign"), true), ArgumentError);

    std::vector<std::string> names;
    parent->VisitSubtree([&names](const SceneNode& n) { names.push_back(n.Name()); });
    // A parent is visited before its children.
    EXPECT_EQ((std::vector<std::string>{"Parent", "Child", "Grandchild"}), names);
    EXPECT_FALSE(child->Generated());
    child->SetGenerated(true);
    EXPECT_TRUE(child->Generated());
}

TEST_F(SceneNodeTest, ZeroScaleParentDoesNotPoisonPoses)
{
    parent->SetLocalScale({0, 1, 1});
    const Vector3 p = child->Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // Going back to local space would divide by the zero x scale: (1, 1, 1) is (2, -1, 0) in the
    // parent's unscaled axes, and 2 / 0 is infinite. The test asks only for finite numbers, not
    // for a particular position.
    child->SetPosition({1, 1, 1});
    const Vector3 local = child->LocalPosition();
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
}

} // namespace
} // namespace Duskvane::Platform
