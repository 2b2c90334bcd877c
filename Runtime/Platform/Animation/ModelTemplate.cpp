/*
 * Turns a packed JSON model description into a checked template and builds copies of it in a
 * scene. Parse reads the text into plain records, checks nodes before skins and makes one mesh per
 * skin through BuildMesh; the first failure ends it with null and a reason. Instantiate uses the
 * stored node numbers as indices without checking them, so it relies on the order and ranges Parse
 * enforces. A template made directly through the constructor has to keep the same rules.
 */
#include "Platform/Animation/ModelTemplate.h"

#include "Contracts/Errors.h"
#include "Platform/Animation/AnimationJson.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Render/SkinnedMeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"

#include <utility>

namespace Duskvane::Platform
{

namespace
{

// The arrays are flat: vertex k has its uv pair at 2k and 2k + 1, and positions hold three numbers
// per vertex. Indices are read as 64-bit values so that BuildMesh can check their range before
// narrowing them.
struct MeshRecord
{
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<int64_t> indices;
};

// The strings are the keys of the packed format, so changing one changes which files can be read.
template <class Fields>
void JsonFields(Fields& fields, MeshRecord& record)
{
    fields("positions", record.positions);
    fields("normals", record.normals);
    fields("uvs", record.uvs);
    fields("indices", record.indices);
}

// Position, rotation and scale stay as lists so that Parse can tell an empty one, which takes a
// default, from one of the wrong length.
struct NodeRecord
{
    std::string name;
    int32_t parent = -1;
    std::vector<float> position;
    std::vector<float> rotation;
    std::vector<float> scale;
};

template <class Fields>
void JsonFields(Fields& fields, NodeRecord& record)
{
    fields("name", record.name);
    fields("parent", record.parent);
    fields("position", record.position);
    fields("rotation", record.rotation);
    fields("scale", record.scale);
}

// A rootBone left at -1 means none is named; node and bones have no such value and must be real
// node indices.
struct SkinRecord
{
    int32_t node = 0;
    std::vector<int32_t> bones;
    int32_t rootBone = -1;
    MeshRecord mesh;
};

template <class Fields>
void JsonFields(Fields& fields, SkinRecord& record)
{
    fields("node", record.node);
    fields("bones", record.bones);
    fields("rootBone", record.rootBone);
    fields("mesh", record.mesh);
}

struct ModelRecord
{
    std::string format;
    bool animator = false;
    std::vector<NodeRecord> nodes;
    std::vector<SkinRecord> skins;
};

template <class Fields>
void JsonFields(Fields& fields, ModelRecord& record)
{
    fields("format", record.format);
    fields("animator", record.animator);
    fields("nodes", record.nodes);
    fields("skins", record.skins);
}

// An empty list succeeds with the fallback. Any length other than 0 or 3 fails and leaves out
// untouched.
bool ToVector(const std::vector<float>& values, Vector3 fallback, Vector3& out)
{
    if (values.empty())
    {
        out = fallback;
        return true;
    }
    if (values.size() != 3)
    {
        return false;
    }
    out = AnimationJson::TripleAt(values, 0);
    return true;
}

// Checks every array before creating the Mesh, so a failure answers null with the reason in error
// and no half-filled mesh. Normals and uvs are optional; positions and indices are not.
std::shared_ptr<Mesh> BuildMesh(const MeshRecord& record, const std::string& name, std::string& error)
{
    // The division drops leftovers: 10 numbers give 3 vertices, so the remainder of 1 has to be
    // tested too.
    const std::size_t vertices = record.positions.size() / 3;
    if (vertices == 0 || record.positions.size() % 3 != 0)
    {
        error = "mesh positions must be a non-empty list of x, y, z triples";
        return nullptr;
    }
    if (!record.normals.empty() && record.normals.size() != vertices * 3)
    {
        error = "mesh normals must give one x, y, z triple per vertex";
        return nullptr;
    }
    if (!record.uvs.empty() && record.uvs.size() != vertices * 2)
    {
        error = "mesh uvs must give one u, v pair per vertex";
        return nullptr;
    }
    if (record.indices.empty() || record.indices.size() % 3 != 0)
    {
        error = "mesh indices must be a non-empty list of triangles";
        return nullptr;
    }
    std::vector<int32_t> indices;
    indices.reserve(record.indices.size());
    for (const int64_t index : record.indices)
    {
        // With 4 vertices, indices 0 to 3 pass, while -1 and 4 are refused.
        if (index < 0 || static_cast<uint64_t>(index) >= vertices)
        {
            error = "mesh index " + std::to_string(index) + " is outside the vertices";
            return nullptr;
        }
        indices.push_back(static_cast<int32_t>(index));
    }
    std::vector<Vector3> positions(vertices);
    // An empty vector from here on means the file gave none, and the later steps test for that.
    std::vector<Vector3> normals(record.normals.empty() ? 0 : vertices);
    std::vector<Vector2> uvs(record.uvs.empty() ? 0 : vertices);
    for (std::size_t k = 0; k < vertices; ++k)
    {
        positions[k] = AnimationJson::TripleAt(record.positions, k);
        if (!normals.empty())
        {
            normals[k] = AnimationJson::TripleAt(record.normals, k);
        }
        if (!uvs.empty())
        {
            uvs[k] = {record.uvs[2 * k], record.uvs[2 * k + 1]};
        }
    }
    auto mesh = std::make_shared<Mesh>(name);
    // A mesh with too many vertices for 16-bit indices gets the wide format, which is chosen
    // before SetTriangles passes the indices in.
    if (vertices > Mesh::MaxBits16Index)
    {
        mesh->SetIndexFormat(IndexFormat::Bits32);
    }
    mesh->SetVertices(positions);
    if (!normals.empty())
    {
        mesh->SetNormals(normals);
    }
    if (!uvs.empty())
    {
        mesh->SetUVs(0, std::span<const Vector2>(uvs));
    }
    mesh->SetTriangles(indices, 0);
    // Normals worked out from the geometry need both the vertices and the triangles, so this comes
    // last.
    if (normals.empty())
    {
        mesh->RecalculateNormals();
    }
    return mesh;
}

} // namespace

ModelTemplate::ModelTemplate(std::string name, std::vector<NodeDef> nodes, std::vector<SkinDef> skins,
                             bool hasAnimator)
    : RenderObject(std::move(name)), _nodes(std::move(nodes)), _skins(std::move(skins)), _hasAnimator(hasAnimator)
{
}

// Works in two passes: all nodes are created first, because a skin may name any node as a bone,
// even one later than its own. A template without nodes answers null and adds nothing to the
// scene.
SceneNode* ModelTemplate::Instantiate(SceneNode* parent) const
{
    if (parent == nullptr)
    {
        throw ArgumentNullError("parent");
    }
    if (_nodes.empty())
    {
        return nullptr;
    }
    Scene& scene = parent->GetScene();
    std::vector<SceneNode*> made(_nodes.size(), nullptr);
    for (std::size_t i = 0; i < _nodes.size(); ++i)
    {
        const NodeDef& def = _nodes[i];
        // A parent always has a lower index, so its entry in made is already filled. Parents of
        // -1, 0 and 0 put the first node under the given parent and the next two under made[0].
        SceneNode* under = def.Parent >= 0 ? made[static_cast<std::size_t>(def.Parent)] : parent;
        SceneNode* node = scene.CreateNode(def.Name, under);
        node->SetLocalPose(def.Position, def.Rotation);
        node->SetLocalScale(def.Scale);
        made[i] = node;
    }
    for (const SkinDef& skin : _skins)
    {
        auto* renderer = made[static_cast<std::size_t>(skin.Node)]->AddComponent<SkinnedMeshRenderer>();
        renderer->SetSharedMesh(skin.Mesh.get());
        std::vector<SceneNode*> bones;
        bones.reserve(skin.Bones.size());
        for (const int32_t bone : skin.Bones)
        {
            bones.push_back(made[static_cast<std::size_t>(bone)]);
        }
        renderer->SetBones(bones);
        renderer->SetRootBone(skin.RootBone >= 0 ? made[static_cast<std::size_t>(skin.RootBone)] : nullptr);
    }
    if (_hasAnimator)
    {
        made[0]->AddComponent<Animator>();
    }
    return made[0];
}

std::unique_ptr<ModelTemplate> ModelTemplate::Parse(std::string_view json, std::string name, std::string& error)
{
    ModelRecord record;
    if (!AnimationJson::TryParseTagged(json, Format, record, error))
    {
        return nullptr;
    }
    if (record.nodes.empty())
    {
        error = "a model needs at least its root node";
        return nullptr;
    }
    // Signed like the indices in the file, so negative values can be compared directly.
    const auto count = static_cast<int32_t>(record.nodes.size());
    std::vector<NodeDef> nodes;
    nodes.reserve(record.nodes.size());
    for (int32_t i = 0; i < count; ++i)
    {
        const NodeRecord& node = record.nodes[static_cast<std::size_t>(i)];
        NodeDef def;
        def.Name = node.name;
        // Node 3 may hang from 0, 1 or 2 only. This rules out cycles and lets Instantiate create
        // the nodes in one forward pass.
        def.Parent = node.parent;
        // The root's parent is exactly -1: a consumer may take any other value for an index.
        if (i == 0 ? node.parent != -1 : (node.parent < 0 || node.parent >= i))
        {
            error = "node " + std::to_string(i) + " must hang from an earlier node (only node 0 is the root)";
            return nullptr;
        }
        if (!ToVector(node.position, Vector3::Zero(), def.Position) || !ToVector(node.scale, Vector3::One(), def.Scale))
        {
            error = "node " + std::to_string(i) + " has a position or scale that is not three numbers";
            return nullptr;
        }
        // A left-out rotation keeps the default of NodeDef.
        if (!node.rotation.empty())
        {
            if (node.rotation.size() != 4)
            {
                error = "node " + std::to_string(i) + " has a rotation that is not four numbers";
                return nullptr;
            }
            def.Rotation = AnimationJson::QuaternionOf(node.rotation);
            // The dot product is the squared length, so 1e-12 refuses quaternions shorter than
            // about 1e-6, which give no usable direction.
            if (Quaternion::Dot(def.Rotation, def.Rotation) < 1e-12f)
            {
                error = "node " + std::to_string(i) + " has a zero rotation";
                return nullptr;
            }
        }
        nodes.push_back(std::move(def));
    }
    std::vector<SkinDef> skins;
    for (std::size_t s = 0; s < record.skins.size(); ++s)
    {
        const SkinRecord& skin = record.skins[s];
        const auto inside = [count](int32_t index) { return index >= 0 && index < count; };
        bool bonesInside = true;
        for (const int32_t bone : skin.bones)
        {
            bonesInside = bonesInside && inside(bone);
        }
        // Only rootBone may be -1. With 5 nodes, a bone of 5 or a rootBone of -2 is refused. This
        // has to pass before nodes is indexed by skin.node below.
        if (!inside(skin.node) || !bonesInside || (skin.rootBone != -1 && !inside(skin.rootBone)))
        {
            error = "skin " + std::to_string(s) + " names a node outside the model";
            return nullptr;
        }
        SkinDef def;
        def.Node = skin.node;
        def.Bones = skin.bones;
        def.RootBone = skin.rootBone;
        // A model "Fox" with a skin on node "Body" names the mesh "Fox.Body". Since name is needed
        // for every skin, it is moved away only in the final return.
        def.Mesh = BuildMesh(skin.mesh, name + "." + nodes[static_cast<std::size_t>(skin.node)].Name, error);
        if (def.Mesh == nullptr)
        {
            // The right side is built before the assignment, so BuildMesh's reason is kept behind
            // the skin number.
            error = "skin " + std::to_string(s) + ": " + error;
            return nullptr;
        }
        skins.push_back(std::move(def));
    }
    // Drops any text the caller's string held before, so success leaves it empty.
    error.clear();
    return std::make_unique<ModelTemplate>(std::move(name), std::move(nodes), std::move(skins), record.animator);
}

} // namespace Duskvane::Platform
