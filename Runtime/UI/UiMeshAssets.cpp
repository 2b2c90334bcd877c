/*
 * Turns the authored toggle housing into a mesh of the requested depth, provided the requested
 * radii match it. The parsed piece is loaded once and cached, and each mesh is built from a fresh
 * copy of its positions. A null result covers both a size that does not fit and a piece that could
 * not be loaded.
 */
#include "UI/UiMeshAssets.h"

#include "Platform/Render/Mesh.h"

#include <cmath>
#include <vector>

namespace Duskvane::UI
{

namespace
{

// Above this many vertices the housing's mesh takes 32-bit indices.
constexpr int32_t Max16BitVertices = 65000;

// The limit is inclusive and works both ways: against 0.02, a value of 0.0201 fits and 0.0203 does
// not.
bool Near(float value, float authored) noexcept
{
    // NaN fails the comparison and so never fits.
    return std::fabs(value - authored) <= UiMeshAssets::SizeTolerance;
}

} // namespace

bool UiMeshAssets::HousingFits(float faceRadius, float grooveOuter, float outer) noexcept
{
    return Near(faceRadius, HousingFaceRadius) && Near(grooveOuter, HousingGrooveOuter) && Near(outer, HousingOuter);
}

std::unique_ptr<Platform::Mesh> UiMeshAssets::CreateHousing(float faceRadius, float grooveOuter, float outer,
                                                            float bottom)
{
    if (!HousingFits(faceRadius, grooveOuter, outer))
    {
        return nullptr;
    }
    const DvmsMesh* piece = LoadHousing();
    if (piece == nullptr)
    {
        return nullptr;
    }
    // Copied because the cached piece is shared by later calls, which must stretch from the
    // authored shape again.
    std::vector<Platform::Vector3> positions = piece->Positions;
    DvmsMesh::StretchBase(positions, HousingBandTop, HousingBottom, bottom);
    std::vector<Platform::Color32> colors;
    colors.reserve(piece->Uvs.size());
    for (const Platform::Vector2 uv : piece->Uvs)
    {
        colors.push_back(DvmsMesh::SurfaceOf(uv));
    }
    auto mesh = std::make_unique<Platform::Mesh>("ToggleHousing");
    if (piece->VertexCount() > Max16BitVertices)
    {
        mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(piece->Normals);
    mesh->SetColors(colors);
    mesh->SetTriangles(piece->Indices, 0, false);
    mesh->RecalculateBounds();
    return mesh;
}

const DvmsMesh* UiMeshAssets::LoadHousing()
{
    if (!s_housingTried)
    {
        // Set before loading, so a null result counts as tried too.
        s_housingTried = true;
        s_housing = DvmsMesh::LoadPiece(HousingResource, "using the procedural toggle housing");
    }
    return s_housing.get();
}

void UiMeshAssets::ForgetHousing() noexcept
{
    // Both must be cleared: with the flag left set, LoadHousing would return null from then on.
    s_housing.reset();
    s_housingTried = false;
}

} // namespace Duskvane::UI
