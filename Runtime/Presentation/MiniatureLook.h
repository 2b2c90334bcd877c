#pragma once
// A built look of one entity type and side, as the entity visuals use it: the body mesh
// (procedural or loaded; none for a rigged figure), the materials of the normal look, the hit
// flash and the wreck, the turret rig, the rigged figure, the tread flag and the far mesh. The
// presenter keeps 26 of them, at index type x 2 + (1 for the opponent). Meshes and materials
// are owned by the presenter; the look only names them.

#include "Presentation/PieceRig.h"

#include <memory>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class Mesh;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

struct FigureLook;

struct MiniatureLook
{
    Platform::Mesh* Mesh = nullptr;
    std::vector<Platform::Material*> Normal;
    std::vector<Platform::Material*> Flash;
    std::vector<Platform::Material*> Burnt; // empty: no burnt look
    std::shared_ptr<const PieceRig> Rig;
    std::shared_ptr<FigureLook> Figure;
    bool Tread = false;
    Platform::Mesh* Lod1 = nullptr;

    MiniatureLook() = default;
    MiniatureLook(Platform::Mesh* mesh, std::vector<Platform::Material*> normal, std::vector<Platform::Material*> flash)
        : Mesh(mesh), Normal(std::move(normal)), Flash(std::move(flash))
    {
    }
    MiniatureLook(Platform::Mesh* mesh, std::vector<Platform::Material*> normal, std::vector<Platform::Material*> flash,
                  std::vector<Platform::Material*> burnt, std::shared_ptr<const PieceRig> rig,
                  std::shared_ptr<FigureLook> figure, bool tread, Platform::Mesh* lod1)
        : Mesh(mesh), Normal(std::move(normal)), Flash(std::move(flash)), Burnt(std::move(burnt)), Rig(std::move(rig)),
          Figure(std::move(figure)), Tread(tread), Lod1(lod1)
    {
    }

    bool IsBuilt() const noexcept { return Mesh != nullptr || Figure != nullptr; }
};

} // namespace Duskvane::Presentation
