/*
 * Checks the built-in shapes against a table of expected sizes, then checks the scene node made
 * from one of them. Both tests rely on a shape's mesh being one shared object, so they compare
 * addresses rather than contents. Facing is tested by comparing each triangle's winding with its
 * vertices' normals, with the quad's direction pinned separately.
 */
#include "Platform/Render/Primitives.h"

#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace Duskvane::Tests
{
namespace
{

using namespace Platform;

TEST(Primitives, ShapesHaveTheirSizesAndFaceOutward)
{
    struct Case
    {
        PrimitiveType type;
        Vector3 size;
    };
    // Full extents, not half sizes: the cylinder is 2 high, and the quad is flat, so its z size
    // must be 0.
    const Case cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}},
        {PrimitiveType::Sphere, {1, 1, 1}},
        {PrimitiveType::Cylinder, {1, 2, 1}},
        {PrimitiveType::Quad, {1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        const Mesh& mesh = Primitives::SharedMesh(c.type);
        const std::string name = ToString(c.type);
        EXPECT_EQ(&mesh, &Primitives::SharedMesh(c.type)) << name;
        EXPECT_EQ(mesh.Bounds().center, Vector3::Zero()) << name;
        EXPECT_NEAR(mesh.Bounds().Size().x, c.size.x, 1e-5f) << name;
        EXPECT_NEAR(mesh.Bounds().Size().y, c.size.y, 1e-5f) << name;
        EXPECT_NEAR(mesh.Bounds().Size().z, c.size.z, 1e-5f) << name;
        // Every triangle's winding agrees with its vertices' normals.
        std::vector<int32_t> tris;
        mesh.GetIndices(tris, 0);
        ASSERT_FALSE(tris.empty()) << name;
        const auto p = mesh.Vertices();
        const auto n = mesh.Normals();
        for (std::size_t t = 0; t < tris.size(); t += 3)
        {
            const auto a = static_cast<std::size_t>(tris[t]);
            const auto b = static_cast<std::size_t>(tris[t + 1]);
            const auto c2 = static_cast<std::size_t>(tris[t + 2]);
            // The cross product points to the side the winding faces. Its dot product with the
            // summed normals is positive only when both point to the same side, and a triangle
            // with no area gives 0 and fails too.
            const Vector3 face = Vector3::Cross(p[b] - p[a], p[c2] - p[a]);
            EXPECT_GT(Vector3::Dot(face, n[a] + n[b] + n[c2]), 0.0f) << name << " triangle " << t / 3;
        }
    }
    // The loop would still pass if winding and normals were both reversed, so this fixes the
    // quad's actual direction.
    EXPECT_EQ(Primitives::SharedMesh(PrimitiveType::Quad).Normals()[0], Vector3::Back());
}

TEST(Primitives, CreateGivesANodeWithFilterAndRenderer)
{
    Scene scene;
    SceneNode* parent = scene.CreateNode("Root");
    SceneNode* sphere = Primitives::Create(scene, PrimitiveType::Sphere, "CalibrationPoint", parent);
    EXPECT_EQ(sphere->Name(), "CalibrationPoint");
    EXPECT_EQ(sphere->Parent(), parent);
    ASSERT_NE(sphere->GetComponent<MeshFilter>(), nullptr);
    EXPECT_EQ(sphere->GetComponent<MeshFilter>()->SharedMesh(),
              &Primitives::SharedMesh(PrimitiveType::Sphere));
    ASSERT_NE(sphere->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(sphere->GetComponent<MeshRenderer>()->SharedMaterial(), nullptr);
}

} // namespace
} // namespace Duskvane::Tests
