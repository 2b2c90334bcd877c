#pragma once
// One built housing of the command deck: the authored piece deepened to the table's needs, its
// vertex colours carrying the lit UI shader's surface codes, and every accent vertex assigned to
// the well it floors, so that the glow of one well (in the colour's alpha) can change alone.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector3.h"
#include "UI/DeckHousings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Duskvane::Platform
{
class Mesh;
}

namespace Duskvane::UI
{

// The engine-free part: positions, colours and each well's glow.
class DeckHousingGeometry
{
public:
    // The housing's positions, stretched.
    std::vector<Platform::Vector3> Positions;
    // Surface codes; the alpha byte is the glow of the vertex's well.
    std::vector<Platform::Color32> Colors;
    int32_t WellCount = 0;

    DeckHousingGeometry(std::vector<Platform::Vector3> positions, std::vector<Platform::Color32> colors,
                        std::vector<int32_t> wellOf, int32_t wellCount);

    // The vertex's well, or -1 (not an accent vertex, or outside the vertices).
    int32_t WellOf(int32_t vertex) const noexcept;
    // 0 for a well outside the range.
    float WellGlow(int32_t well) const noexcept;
    // Clamped to 0..1 (NaN as 0); false for a well outside the range or an unchanged glow,
    // otherwise writes 255 x glow (ties to even) into that well's vertices' alpha.
    bool SetWellGlow(int32_t well, float glow01);

    static int32_t NearestWell(DeckHousingKind kind, Platform::Vector3 point) noexcept
    {
        return DeckHousings::NearestWell(kind, point);
    }

private:
    std::vector<int32_t> _wellOf;
    std::vector<float> _glow;
};

class DeckHousing
{
public:
    DeckHousing(std::unique_ptr<DeckHousingGeometry> geometry, DeckHousingKind kind,
                std::unique_ptr<Platform::Mesh> mesh);
    ~DeckHousing();
    DeckHousing(const DeckHousing&) = delete;
    DeckHousing& operator=(const DeckHousing&) = delete;

    const DeckHousingKind Kind;

    // Null once destroyed.
    Platform::Mesh* Mesh() const noexcept { return _mesh.get(); }
    const DeckHousingGeometry& Geometry() const noexcept { return *_geometry; }
    int32_t WellCount() const noexcept { return _geometry->WellCount; }

    // Uploads the colours only when the glow changed and the mesh still exists.
    void SetWellGlow(int32_t well, float glow01);
    float WellGlow(int32_t well) const noexcept { return _geometry->WellGlow(well); }

    // Destroys the mesh: at once when the application is not playing, else at the frame's end.
    void Destroy();

private:
    std::unique_ptr<DeckHousingGeometry> _geometry;
    std::unique_ptr<Platform::Mesh> _mesh;
};

} // namespace Duskvane::UI
