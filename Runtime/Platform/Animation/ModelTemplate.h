#pragma once
// A rigged model as packed: a small node hierarchy (names, parents, local poses), the skinned
// meshes on some of its nodes with the bones they are weighted to, and whether the model
// carries its own Animator. Instantiating it builds a copy of the hierarchy under a parent
// node, each skinned node with a SkinnedMeshRenderer over the template's shared mesh. The
// template owns its meshes; instances only refer to them.

#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{

class SceneNode;

class ModelTemplate : public RenderObject
{
public:
    // Format tag of a packed model description.
    static constexpr std::string_view Format = "duskvane-model/1";

    struct NodeDef
    {
        std::string Name;
        // Index of an earlier node; -1 only for node 0, the model's root.
        int32_t Parent = -1;
        Vector3 Position;
        Quaternion Rotation;
        Vector3 Scale = Vector3::One();
    };

    struct SkinDef
    {
        int32_t Node = 0;
        std::shared_ptr<Platform::Mesh> Mesh;
        // Node indices, in the mesh's bone order.
        std::vector<int32_t> Bones;
        // The node the renderer's bounds are measured in; -1 for the renderer's own node.
        int32_t RootBone = -1;
    };

    ModelTemplate(std::string name, std::vector<NodeDef> nodes, std::vector<SkinDef> skins, bool hasAnimator);

    const std::vector<NodeDef>& Nodes() const noexcept { return _nodes; }
    const std::vector<SkinDef>& Skins() const noexcept { return _skins; }
    bool HasAnimator() const noexcept { return _hasAnimator; }

    // Builds the hierarchy under parent (local poses as packed) and answers the instance's root
    // node. ArgumentNullError ("parent") for null.
    SceneNode* Instantiate(SceneNode* parent) const;

    // Reads a packed description:
    //   { "format": "duskvane-model/1", "animator": true,
    //     "nodes": [ { "name": "Root", "parent": -1, "position": [x, y, z],
    //                  "rotation": [x, y, z, w], "scale": [x, y, z] }, ... ],
    //     "skins": [ { "node": 1, "bones": [2, 3], "rootBone": 2,
    //                  "mesh": { "positions": [...], "normals": [...], "uvs": [...],
    //                            "indices": [...] } } ] }
    // Null with the reason in `error` for malformed JSON, another format, a hierarchy whose
    // parents do not come first, node or bone indices outside the nodes, or mesh arrays that do
    // not fit together (non-finite numbers, lengths, indices outside the vertices).
    static std::unique_ptr<ModelTemplate> Parse(std::string_view json, std::string name, std::string& error);

private:
    std::vector<NodeDef> _nodes;
    std::vector<SkinDef> _skins;
    bool _hasAnimator;
};

} // namespace Duskvane::Platform
