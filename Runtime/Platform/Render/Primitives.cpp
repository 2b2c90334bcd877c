/*
 * Builds the plain shapes in code and places them in a scene. Each build function fills a Builder
 * with vertices and triangles, which the Builder turns into a Mesh at the end. Corners where
 * normals or texture coordinates differ are stored as separate vertices, so edges stay sharp and
 * textures do not smear across a seam. SharedMesh runs a build function on the first request for a
 * shape and keeps the result; Create hangs that one mesh on a new node, so editing it affects
 * every node that holds it.
 */
#include "Platform/Render/Primitives.h"

#include "Contracts/Errors.h"
#include "Platform/Math/MathFunctions.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

struct Builder
{
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<int32_t> triangles;

    // Appends to all three lists together, so the returned index names the same vertex in each;
    // Triangle needs its corners added first.
    int32_t Add(Vector3 p, Vector3 n, Vector2 uv)
    {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<int32_t>(positions.size()) - 1;
    }
    // A triangle wound so that it faces along `outward` in this left-handed frame.
    void Triangle(int32_t a, int32_t b, int32_t c, Vector3 outward)
    {
        const Vector3 face =
            Vector3::Cross(positions[static_cast<std::size_t>(b)] - positions[static_cast<std::size_t>(a)],
                           positions[static_cast<std::size_t>(c)] - positions[static_cast<std::size_t>(a)]);
        // The quad's corners 0, 1, 2 give a face of (0, 0, 1); against an outward of (0, 0, -1)
        // the dot product is -1, so they are stored as 0, 2, 1.
        if (Vector3::Dot(face, outward) < 0.0f)
        {
            std::swap(b, c);
        }
        triangles.insert(triangles.end(), {a, b, c});
    }
    std::unique_ptr<Mesh> Build(std::string name)
    {
        auto mesh = std::make_unique<Mesh>(std::move(name));
        // Positions go first because they set the vertex count the other channels must match;
        // tangents go last because they need the normals and texture channel 0.
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetUVs(0, std::span<const Vector2>(uvs));
        mesh->SetTriangles(triangles, 0);
        mesh->RecalculateTangents();
        return mesh;
    }
};

std::unique_ptr<Mesh> BuildCube()
{
    Builder b;
    const std::array<Vector3, 6> axes{Vector3::Right(), Vector3::Left(),    Vector3::Up(),
                                      Vector3::Down(),  Vector3::Forward(), Vector3::Back()};
    for (const Vector3 n : axes)
    {
        // For the top and bottom faces the cross product with Up would be zero, so Right stands in
        // as the first edge direction.
        const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::Right() : Vector3::Cross(Vector3::Up(), n);
        const Vector3 v = Vector3::Cross(n, u);
        const Vector3 c = n * 0.5f;
        const int32_t i0 = b.Add(c - u * 0.5f - v * 0.5f, n, {0, 0});
        const int32_t i1 = b.Add(c + u * 0.5f - v * 0.5f, n, {1, 0});
        const int32_t i2 = b.Add(c + u * 0.5f + v * 0.5f, n, {1, 1});
        const int32_t i3 = b.Add(c - u * 0.5f + v * 0.5f, n, {0, 1});
        b.Triangle(i0, i1, i2, n);
        b.Triangle(i0, i2, i3, n);
    }
    return b.Build("Cube");
}

std::unique_ptr<Mesh> BuildSphere()
{
    constexpr int Rings = 16;
    constexpr int Segments = 24;
    Builder b;
    for (int r = 0; r <= Rings; ++r)
    {
        const float theta = Pi * static_cast<float>(r) / Rings;
        // The last column repeats the first one's position with u = 1 instead of 0, so the final
        // strip does not run the texture backwards.
        for (int s = 0; s <= Segments; ++s)
        {
            const float phi = 2.0f * Pi * static_cast<float>(s) / Segments;
            const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                            std::sin(theta) * std::sin(phi));
            b.Add(n * 0.5f, n, {static_cast<float>(s) / Segments, 1.0f - static_cast<float>(r) / Rings});
        }
    }
    for (int r = 0; r < Rings; ++r)
    {
        for (int s = 0; s < Segments; ++s)
        {
            // Corner c is one ring below a: with 25 vertices per ring, r = 1 and s = 2 give a = 27
            // and c = 52.
            const int32_t a = r * (Segments + 1) + s;
            const int32_t c = a + Segments + 1;
            const Vector3 out =
                (b.positions[static_cast<std::size_t>(a)] + b.positions[static_cast<std::size_t>(c + 1)]);
            // In the top ring a and a + 1 both sit at the pole, so this triangle would have no
            // area.
            if (r != 0)
            {
                b.Triangle(a, a + 1, c + 1, out);
            }
            // Likewise c and c + 1 meet at the bottom pole in the last ring.
            if (r != Rings - 1)
            {
                b.Triangle(a, c + 1, c, out);
            }
        }
    }
    return b.Build("Sphere");
}

std::unique_ptr<Mesh> BuildCylinder()
{
    constexpr int Sides = 24;
    Builder b;
    for (int s = 0; s <= Sides; ++s)
    {
        const float phi = 2.0f * Pi * static_cast<float>(s) / Sides;
        const Vector3 n(std::cos(phi), 0.0f, std::sin(phi));
        const float u = static_cast<float>(s) / Sides;
        b.Add(n * 0.5f + Vector3(0, -1, 0), n, {u, 0});
        b.Add(n * 0.5f + Vector3(0, 1, 0), n, {u, 1});
    }
    for (int s = 0; s < Sides; ++s)
    {
        // Side vertices come in bottom and top pairs, so i and i + 1 are one edge of the strip, i
        // + 2 and i + 3 the next.
        const int32_t i = 2 * s;
        const Vector3 out =
            b.normals[static_cast<std::size_t>(i)] + b.normals[static_cast<std::size_t>(i + 2)];
        b.Triangle(i, i + 1, i + 3, out);
        b.Triangle(i, i + 3, i + 2, out);
    }
    // The caps get their own vertices, since their normals point along Y while the side's point
    // outwards.
    for (const float y : {-1.0f, 1.0f})
    {
        const Vector3 n(0, y, 0);
        const int32_t centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
        const int32_t first = static_cast<int32_t>(b.positions.size());
        for (int s = 0; s < Sides; ++s)
        {
            const float phi = 2.0f * Pi * static_cast<float>(s) / Sides;
            b.Add({0.5f * std::cos(phi), y, 0.5f * std::sin(phi)}, n,
                  {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
        }
        for (int s = 0; s < Sides; ++s)
        {
            // The cap's rim has no repeated vertex, so the modulo closes the fan: s = 23 joins
            // first + 23 to first + 0.
            b.Triangle(centre, first + s, first + (s + 1) % Sides, n);
        }
    }
    return b.Build("Cylinder");
}

std::unique_ptr<Mesh> BuildQuad()
{
    Builder b;
    const Vector3 n = Vector3::Back();
    const int32_t i0 = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
    const int32_t i1 = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
    const int32_t i2 = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
    const int32_t i3 = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
    b.Triangle(i0, i1, i2, n);
    b.Triangle(i0, i2, i3, n);
    return b.Build("Quad");
}

} // namespace

std::string ToString(PrimitiveType value)
{
    switch (value)
    {
    case PrimitiveType::Sphere:
        return "Sphere";
    case PrimitiveType::Cube:
        return "Cube";
    case PrimitiveType::Cylinder:
        return "Cylinder";
    case PrimitiveType::Quad:
        return "Quad";
    }
    return std::to_string(static_cast<int>(value));
}

Mesh& Primitives::SharedMesh(PrimitiveType type)
{
    // Built once and never freed: renderers anywhere may hold them until the process ends.
    static std::array<Mesh*, 4> meshes{};
    const auto slot = static_cast<std::size_t>(type);
    // The array size has to grow with the enum, or a new shape is rejected here before it reaches
    // the switch.
    if (slot >= meshes.size())
    {
        throw ArgumentOutOfRangeError("type", "unknown primitive");
    }
    if (meshes[slot] == nullptr)
    {
        std::unique_ptr<Mesh> built;
        switch (type)
        {
        case PrimitiveType::Sphere:
            built = BuildSphere();
            break;
        case PrimitiveType::Cube:
            built = BuildCube();
            break;
        case PrimitiveType::Cylinder:
            built = BuildCylinder();
            break;
        case PrimitiveType::Quad:
            built = BuildQuad();
            break;
        }
        // The slot is filled only after a build succeeds, so one that throws is tried again on the
        // next call.
        meshes[slot] = built.release();
    }
    return *meshes[slot];
}

SceneNode* Primitives::Create(Scene& scene, PrimitiveType type, std::string name, SceneNode* parent)
{
    // Fetched before the node is created, so an unknown type throws without leaving an empty node
    // in the scene.
    Mesh& mesh = SharedMesh(type);
    SceneNode* node = scene.CreateNode(std::move(name), parent);
    node->AddComponent<MeshFilter>(&mesh);
    node->AddComponent<MeshRenderer>();
    return node;
}

} // namespace Duskvane::Platform
