// Feeds arbitrary text to the rigged model reader. It must never throw or crash, must answer
// every input with either a model and no error or an error and no model, and an accepted model
// must hold together: parents before children, skins on existing nodes weighted to existing
// bones, and meshes whose indices stay inside their vertices.

#include "FuzzInvariant.h"
#include "Platform/Animation/ModelTemplate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace Duskvane::Platform;
using Duskvane::Fuzz::Accepted;
using Duskvane::Fuzz::Broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto model = ModelTemplate::Parse(text, "Fuzz", error);
    if (!Accepted(model != nullptr, error))
    {
        return 0;
    }
    const auto& nodes = model->Nodes();
    const auto count = static_cast<int32_t>(nodes.size());
    if (nodes.empty() || nodes[0].Parent != -1)
    {
        Broken("a model without its root");
    }
    for (int32_t i = 1; i < count; ++i)
    {
        if (nodes[static_cast<std::size_t>(i)].Parent < 0 || nodes[static_cast<std::size_t>(i)].Parent >= i)
        {
            Broken("a node hangs from a later node or none");
        }
    }
    std::vector<int32_t> indices;
    for (const ModelTemplate::SkinDef& skin : model->Skins())
    {
        if (skin.Node < 0 || skin.Node >= count || skin.RootBone < -1 || skin.RootBone >= count ||
            skin.Mesh == nullptr)
        {
            Broken("a skin outside the nodes or without a mesh");
        }
        for (const int32_t bone : skin.Bones)
        {
            if (bone < 0 || bone >= count)
            {
                Broken("a bone outside the nodes");
            }
        }
        for (int32_t subMesh = 0; subMesh < skin.Mesh->SubMeshCount(); ++subMesh)
        {
            skin.Mesh->GetIndices(indices, subMesh);
            for (const int32_t index : indices)
            {
                if (index < 0 || index >= skin.Mesh->VertexCount())
                {
                    Broken("a mesh index outside the vertices");
                }
            }
        }
    }
    return 0;
}
