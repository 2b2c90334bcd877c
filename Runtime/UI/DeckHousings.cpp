/*
 * Describes the deck's housings by kind and turns their authored pieces into meshes whose wells
 * can glow separately. Create takes the cached piece from Load, stretches a copy, uses NearestWell
 * to give each accent vertex a well, and hands the resulting geometry and mesh to a DeckHousing.
 * Later glow changes go through DeckHousing::SetWellGlow, which updates the geometry's colours
 * first and then uploads them to the mesh. The pieces are shared by all housings of a kind, while
 * positions, colours and glow belong to each housing.
 */
#include "UI/DeckHousings.h"

#include "Platform/Render/Mesh.h"
#include "UI/DeckHousing.h"
#include "UI/DvmsMesh.h"
#include "UI/UiObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::UI
{

// Both arrays are indexed by the kind's number. A tried entry with a null mesh records a failed
// load.
std::array<std::shared_ptr<const DvmsMesh>, DeckHousingKindCount> DeckHousings::s_meshes;
std::array<bool, DeckHousingKindCount> DeckHousings::s_tried{};

namespace
{

// Above this many vertices the housing's mesh takes 32-bit indices.
constexpr int32_t Max16BitVertices = 65000;
// Accent vertices carry a u above this.
constexpr float AccentU = 1.5f;
// Half of CameoPitchZ, so the two rows lie one pitch apart around the centre; PowerWellX is
// likewise half of PowerPitch. Change each pair together.
constexpr float CameoRowZ = 0.0185f;
constexpr float PowerWellX = 0.025f;

// Folds unknown kind numbers into CameoGrid, so the per-kind switches below can treat their
// default branch as the grid.
DeckHousingKind Normal(DeckHousingKind kind) noexcept
{
    const auto k = static_cast<int32_t>(kind);
    return k >= 0 && k <= 2 ? kind : DeckHousingKind::CameoGrid;
}

// Stricter than Normal, because Load uses the number as an array index and must not give an
// unknown kind the grid's piece.
bool InRange(DeckHousingKind kind) noexcept
{
    const auto k = static_cast<int32_t>(kind);
    return k >= 0 && k < DeckHousingKindCount;
}

} // namespace

std::string ToString(DeckHousingKind value)
{
    switch (value)
    {
    case DeckHousingKind::Radar:
        return "Radar";
    case DeckHousingKind::ViewTray:
        return "ViewTray";
    case DeckHousingKind::Powers:
        return "Powers";
    case DeckHousingKind::CameoGrid:
        return "CameoGrid";
    }
    // Reached only by a value that is no enumerator; the switch has no default, so compilers can
    // warn when a new kind is not handled.
    return std::to_string(static_cast<int32_t>(value));
}

// --- Per kind ---------------------------------------------------------------------------------

std::string_view DeckHousings::ResourceFor(DeckHousingKind kind) noexcept
{
    switch (Normal(kind))
    {
    case DeckHousingKind::Radar:
        return "UiMeshes/deck_radar";
    case DeckHousingKind::ViewTray:
        return "UiMeshes/deck_view_tray";
    case DeckHousingKind::Powers:
        return "UiMeshes/deck_powers";
    default:
        return "UiMeshes/deck_cameo_grid";
    }
}

Platform::Vector2 DeckHousings::Footprint(DeckHousingKind kind) noexcept
{
    switch (Normal(kind))
    {
    case DeckHousingKind::Radar:
        return {0.108f, 0.067f};
    case DeckHousingKind::ViewTray:
        return {0.132f, 0.044f};
    case DeckHousingKind::Powers:
        return {0.108f, 0.058f};
    default:
        return {0.162f, 0.08f};
    }
}

float DeckHousings::TopOf(DeckHousingKind kind) noexcept
{
    const DeckHousingKind k = Normal(kind);
    // The radar and the power pair end in a raised rim; the other two kinds end at the flat plate.
    return k == DeckHousingKind::Radar || k == DeckHousingKind::Powers ? RimTop : PlateTop;
}

float DeckHousings::FloorOf(DeckHousingKind kind) noexcept
{
    switch (Normal(kind))
    {
    case DeckHousingKind::Radar:
        return WindowFloor;
    case DeckHousingKind::Powers:
        return GrooveFloor;
    default:
        return KeyFloor;
    }
}

// These counts must agree with the index ranges in WellCentre, since NearestWell walks them and
// Create sizes the glow storage by them.
int32_t DeckHousings::WellCount(DeckHousingKind kind) noexcept
{
    switch (Normal(kind))
    {
    case DeckHousingKind::Radar:
        return 1;
    case DeckHousingKind::ViewTray:
        return 3;
    case DeckHousingKind::Powers:
        return 2;
    default:
        return 8;
    }
}

Platform::Vector2 DeckHousings::WellCentre(DeckHousingKind kind, int32_t well) noexcept
{
    switch (Normal(kind))
    {
    case DeckHousingKind::Radar:
        return {0.0f, 0.0f};
    case DeckHousingKind::ViewTray:
        // Wells 0, 1 and 2 lie at x = -0.042, 0 and 0.042.
        return {static_cast<float>(std::clamp(well, 0, 2) - 1) * ViewKeyPitch, 0.0f};
    case DeckHousingKind::Powers:
        return {well <= 0 ? -PowerWellX : PowerWellX, 0.0f};
    default:
    {
        const int32_t j = std::clamp(well, 0, 7);
        // Wells 0 to 3 form the row at positive z and 4 to 7 the row at negative z, both from left
        // to right in x. Well 5 is in column 1, so x = (1 - 1.5) * 0.039 = -0.0195 and z =
        // -0.0185.
        return {(static_cast<float>(j % 4) - 1.5f) * CameoPitchX, j < 4 ? CameoRowZ : -CameoRowZ};
    }
    }
}

int32_t DeckHousings::NearestWell(DeckHousingKind kind, Platform::Vector3 point) noexcept
{
    // Each kind has at least one well, so 0 is a valid answer even when a NaN coordinate makes
    // every comparison below fail.
    int32_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    const int32_t count = WellCount(kind);
    for (int32_t well = 0; well < count; ++well)
    {
        const Platform::Vector2 c = WellCentre(kind, well);
        const float dx = point.x - c.x;
        // The centre is a 2D vector whose y holds the housing's z; the point's height plays no
        // part.
        const float dz = point.z - c.y;
        const float distance = dx * dx + dz * dz;
        // Strictly nearer only: a tie keeps the lower well.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = well;
        }
    }
    return best;
}

// --- Pieces ---------------------------------------------------------------------------------------

const DvmsMesh* DeckHousings::Load(DeckHousingKind kind)
{
    if (!InRange(kind))
    {
        return nullptr;
    }
    const auto k = static_cast<std::size_t>(kind);
    if (!s_tried[k])
    {
        // Marked before loading, so a piece that fails is not read again until Forget.
        s_tried[k] = true;
        s_meshes[k] = DvmsMesh::LoadPiece(ResourceFor(kind), "no " + ToString(kind) + " housing");
    }
    return s_meshes[k].get();
}

// Pointers returned by Load earlier must not be used after this, as the cache gives up its share
// of the pieces. Housings already created keep their own vertex data.
void DeckHousings::Forget() noexcept
{
    for (std::size_t k = 0; k < s_meshes.size(); ++k)
    {
        s_meshes[k].reset();
        s_tried[k] = false;
    }
}

std::unique_ptr<DeckHousing> DeckHousings::Create(DeckHousingKind kind, float bottom)
{
    const DvmsMesh* piece = Load(kind);
    if (piece == nullptr)
    {
        return nullptr;
    }
    const std::size_t count = piece->Positions.size();
    // A copy, because the cached piece serves later housings that may ask for another bottom.
    std::vector<Platform::Vector3> positions = piece->Positions;
    DvmsMesh::StretchBase(positions, BandTop, Bottom, bottom);
    std::vector<Platform::Color32> colors(count);
    // Vertices that floor no well keep -1, which SetWellGlow never matches, so their alpha stays
    // 0.
    std::vector<int32_t> wellOf(count, -1);
    for (std::size_t v = 0; v < count; ++v)
    {
        const Platform::Vector2 uv = piece->Uvs[v];
        Platform::Color32 code = DvmsMesh::SurfaceOf(uv);
        // Zero alpha matches the zero glow the geometry starts with. SetWellGlow skips unchanged
        // values, so any other start would leave a well lit when it is first set to 0.
        code.a = 0;
        colors[v] = code;
        if (uv.x > AccentU)
        {
            // The unstretched position: stretching moves only heights, but the rule is stated
            // on the authored piece.
            wellOf[v] = NearestWell(kind, piece->Positions[v]);
        }
    }
    auto geometry = std::make_unique<DeckHousingGeometry>(std::move(positions), std::move(colors),
                                                          std::move(wellOf), WellCount(kind));
    auto mesh = std::make_unique<Platform::Mesh>("Deck" + ToString(kind));
    // The format is chosen before the triangles are set, so that the indices are stored in a width
    // that can hold them.
    if (piece->VertexCount() > Max16BitVertices)
    {
        mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    }
    mesh->SetVertices(geometry->Positions);
    mesh->SetNormals(piece->Normals);
    mesh->SetColors(geometry->Colors);
    mesh->SetTriangles(piece->Indices, 0, true);
    // The geometry is moved only now because the mesh was filled from it above; the housing keeps
    // it as the source for later colour uploads.
    return std::make_unique<DeckHousing>(std::move(geometry), kind, std::move(mesh));
}

// --- DeckHousingGeometry ----------------------------------------------------------------------------

DeckHousingGeometry::DeckHousingGeometry(std::vector<Platform::Vector3> positions,
                                         std::vector<Platform::Color32> colors, std::vector<int32_t> wellOf,
                                         int32_t wellCount)
    : Positions(std::move(positions)), Colors(std::move(colors)), WellCount(std::max(wellCount, 0)),
      _wellOf(std::move(wellOf)), _glow(static_cast<std::size_t>(std::max(wellCount, 0)), 0.0f)
{
}

int32_t DeckHousingGeometry::WellOf(int32_t vertex) const noexcept
{
    if (vertex < 0 || static_cast<std::size_t>(vertex) >= _wellOf.size())
    {
        return -1;
    }
    return _wellOf[static_cast<std::size_t>(vertex)];
}

float DeckHousingGeometry::WellGlow(int32_t well) const noexcept
{
    // The glow storage is sized once in the constructor, so WellCount must not be raised
    // afterwards or this check would admit an index past its end.
    return well >= 0 && well < WellCount ? _glow[static_cast<std::size_t>(well)] : 0.0f;
}

bool DeckHousingGeometry::SetWellGlow(int32_t well, float glow01)
{
    if (well < 0 || well >= WellCount)
    {
        return false;
    }
    // Clamping comes before the comparison, so going from 1 to 1.5 counts as unchanged and causes
    // no upload.
    const float glow = std::isnan(glow01) ? 0.0f : std::clamp(glow01, 0.0f, 1.0f);
    float& stored = _glow[static_cast<std::size_t>(well)];
    if (glow == stored)
    {
        return false;
    }
    stored = glow;
    // nearbyint rounds halves to even in the default rounding mode.
    const auto alpha = static_cast<uint8_t>(std::nearbyint(255.0f * glow));
    // The shorter length bounds the loop, as Colors is public and may differ in size from the well
    // list.
    const std::size_t count = std::min(_wellOf.size(), Colors.size());
    for (std::size_t v = 0; v < count; ++v)
    {
        if (_wellOf[v] == well)
        {
            Colors[v].a = alpha;
        }
    }
    return true;
}

// --- DeckHousing --------------------------------------------------------------------------------------

DeckHousing::DeckHousing(std::unique_ptr<DeckHousingGeometry> geometry, DeckHousingKind kind,
                         std::unique_ptr<Platform::Mesh> mesh)
    : Kind(kind), _geometry(std::move(geometry)), _mesh(std::move(mesh))
{
}

// Defined here, where Mesh is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
DeckHousing::~DeckHousing() = default;

void DeckHousing::SetWellGlow(int32_t well, float glow01)
{
    // The geometry is updated before the mesh is tested, so WellGlow still reports the new value
    // once the mesh is gone.
    if (!_geometry->SetWellGlow(well, glow01) || !_mesh)
    {
        return;
    }
    const auto count = static_cast<int32_t>(_geometry->Colors.size());
    _mesh->SetColors(_geometry->Colors, 0, count);
}

// Only the mesh goes; the geometry stays, so Geometry(), WellCount() and WellGlow() remain usable.
void DeckHousing::Destroy()
{
    UiObjects::DestroySafe(_mesh);
}

} // namespace Duskvane::UI
