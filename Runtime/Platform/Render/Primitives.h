#pragma once
// The plain shapes the program places without modelling them: a unit cube, a sphere of
// diameter 1, a cylinder of diameter 1 and height 2 (both centred on the origin, axis Y), and a
// 1 x 1 quad in the XY plane facing -Z. None has a collider.

#include "Platform/Render/Mesh.h"

#include <cstdint>
#include <string>

namespace Duskvane::Platform
{

class Scene;
class SceneNode;

enum class PrimitiveType : uint8_t
{
    Sphere = 0,
    Cube = 1,
    Cylinder = 2,
    Quad = 3,
};

std::string ToString(PrimitiveType value);

class Primitives
{
public:
    // The shape's mesh, built on first use and shared for the life of the process (never
    // destroyed by its users). An unknown type is an ArgumentOutOfRangeError "type".
    static Mesh& SharedMesh(PrimitiveType type);

    // A new node under parent (a root for null) with a MeshFilter holding the shared mesh and a
    // MeshRenderer without a material: the caller gives it its own.
    static SceneNode* Create(Scene& scene, PrimitiveType type, std::string name, SceneNode* parent = nullptr);
};

} // namespace Duskvane::Platform
