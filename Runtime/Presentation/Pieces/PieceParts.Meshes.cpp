/*
 * Loads the catalogue text and the meshes its entries name, and builds a standalone turret rig
 * from a split entry. Near part meshes let reader errors through, while far meshes go through
 * TryLoad, which turns an error into a warning and null. The results are owned by the caller.
 */
#include "Contracts/Errors.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Pieces/PieceMeshLoader.h"
#include "Presentation/Pieces/PieceParts.h"
#include "Presentation/Pieces/TurretRig.h"

namespace Duskvane::Presentation
{

std::unique_ptr<PieceParts::Catalogue> PieceParts::LoadCatalogue()
{
    const std::shared_ptr<const Platform::Resources> resources = Platform::Resources::Default();
    if (resources == nullptr)
    {
        return nullptr;
    }
    std::shared_ptr<const Platform::TextResource> text = resources->LoadText(CataloguePath);
    if (text == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<Catalogue> catalogue = Parse(text->Text());
    // The records hold their own strings and vectors, so the text is no longer needed after
    // parsing.
    Platform::Resources::Release(text);
    return catalogue;
}


std::unique_ptr<Platform::Mesh> PieceParts::LoadPartMesh(std::string_view id, std::string_view part)
{
    std::string name(id);
    name += '.';
    name += part;
    return PieceMeshLoader::LoadFromResources(name);
}

std::unique_ptr<Platform::Mesh> PieceParts::LoadLod1(const Entry* entry)
{
    if (!HasLod1(entry) || entry->id.empty())
    {
        return nullptr;
    }
    // An entry "tank" whose lod1 gives no mesh path falls back to "tank.lod1".
    return TryLoad(Lod1Name(entry->lod1->mesh, entry->id + ".lod1"));
}

std::unique_ptr<Platform::Mesh> PieceParts::LoadPartLod1(const Entry* entry, const Part* part)
{
    // The switch is the entry's lod1 record, even for a part: a part's own lod1Mesh has no effect
    // while that record is absent or disabled.
    if (!HasLod1(entry) || part == nullptr || entry->id.empty())
    {
        return nullptr;
    }
    return TryLoad(Lod1Name(part->lod1Mesh, entry->id + "." + part->name + ".lod1"));
}

std::unique_ptr<Platform::Mesh> PieceParts::TryLoad(std::string_view name)
{
    try
    {
        return PieceMeshLoader::LoadFromResources(name);
    }
    catch (const std::exception& error)
    {
        // A far mesh is optional, so a broken one costs a warning and the caller sees the same
        // null as for a missing one.
        Platform::Log::Warning("[Duskvane.Pieces] " + std::string(name) + ": unreadable LOD1 (" + error.what() +
                               "); keeping LOD0");
        return nullptr;
    }
}

std::unique_ptr<TurretRig> PieceParts::BuildTurretRig(const Entry& entry, Platform::SceneNode* parent,
                                                      std::vector<Platform::Material*> materials, float modelScale,
                                                      std::unique_ptr<Platform::Mesh>& hull,
                                                      std::unique_ptr<Platform::Mesh>& turret)
{
    // Cleared first, so that each early return leaves both outputs empty whatever the caller
    // passed in.
    hull.reset();
    turret.reset();
    const Part* root = RootPart(entry);
    const Part* child = root != nullptr ? FirstChild(entry, root->name) : nullptr;
    if (child == nullptr)
    {
        return nullptr;
    }
    hull = LoadPartMesh(entry.id, root->name);
    if (hull != nullptr)
    {
        turret = LoadPartMesh(entry.id, child->name);
    }
    // Both or neither: a hull that loaded without its turret is dropped again.
    if (hull == nullptr || turret == nullptr)
    {
        hull.reset();
        turret.reset();
        return nullptr;
    }
    // The rig receives bare pointers; ownership of both meshes stays with the caller's hull and
    // turret.
    return TurretRig::Build(parent, hull.get(), turret.get(), ToVector(child->pivot), materials, modelScale,
                            "Duskvane.Piece." + entry.id);
}

} // namespace Duskvane::Presentation
