// The presenter's side of the view frame: the heights a frame needs, the setters of the view
// update (finger, eye, dive fog, curtain), the terrain's per-frame view state and the chart's
// sea grid of the flattened view.

#include "Presentation/BoardPresenter.h"

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainCurtain.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainView.h"
#include "View/ScreenFlatten.h"
#include "View/ViewFog.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Duskvane::Presentation
{

namespace
{

bool Finite(Platform::Vector3 v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// The ids are compared exactly, so any other ruleset, as well as a null scenario, counts as not
// v3.
bool BoardPresenter::UsesV3Terrain(const ScenarioDef* scenario) noexcept
{
    return scenario != nullptr && (scenario->RulesetId == "v3" || scenario->RulesetId == "v3-lite");
}

// Gives the caller a share in the field, or null while there is no ground.
std::shared_ptr<const TerrainField> BoardPresenter::GroundField() const noexcept
{
    return _ground.has_value() ? _ground->Field() : nullptr;
}

// --- Heights of the view frame -------------------------------------------------------------------

bool BoardPresenter::TryGetViewHeights(double& plainL, double& minL, double& maxL,
                                       double& tallestModelM) const noexcept
{
    // The outputs are cleared first, so a failed call leaves zeros. minL also keeps its 0 on
    // success.
    plainL = 0.0;
    minL = 0.0;
    maxL = 0.0;
    tallestModelM = 0.0;
    const double m = _metersPerLogicalMeter;
    // The scale is a divisor below; the negated test turns away zero, negative and NaN values.
    if (!_initialized || _geo == nullptr || !_ground.has_value() || !(m > 0.0))
    {
        return false;
    }
    double ceiling = _ground->WalkableCeiling();
    // A chart is not the layered terrain, so its highest point comes from the chart rather than
    // from the walkable ground.
    if (!_layeredTerrain && _chartSet != nullptr)
    {
        ceiling = ChartMaxTerrainHeight();
    }
    // Heights are measured in board metres including the relief's lift, then divided by m to give
    // logical metres.
    plainL = (_reliefLift + _ground->FadeFloor()) / m;
    maxL = (ceiling + _reliefLift) / m;
    // The search for the tallest piece starts at 50 mm or the relay dish, whichever is higher, so
    // the result has a floor even if the tops in the table are small.
    float tallestMm = std::max(_dims.RelayDishMm, 50.0f);
    for (int32_t type = 0; type < 13; ++type)
    {
        tallestMm = std::max(tallestMm, _dims.Top(static_cast<EntityType>(type)));
    }
    // Model millimetres times the model scale times 0.001 give board metres, unlike the three
    // heights above, which are logical.
    tallestModelM = static_cast<double>(tallestMm) * _geo->ModelScale() * 0.001;
    return true;
}

// Fills the window and the height range of a frame in board metres. Logical heights are multiplied
// back by m, and the tallest model is added on top of the highest ground, so that a piece on a
// summit still fits the range. On failure the frame is left untouched.
bool BoardPresenter::FillViewFrame(View::ViewFrame& frame) const noexcept
{
    double plainL = 0.0;
    double minL = 0.0;
    double maxL = 0.0;
    double tallestModelM = 0.0;
    if (!TryGetViewHeights(plainL, minL, maxL, tallestModelM))
    {
        return false;
    }
    const double m = _metersPerLogicalMeter;
    frame.WindowMinX = 0.0;
    frame.WindowMinZ = 0.0;
    frame.WindowMaxX = _geo->WidthMeters();
    frame.WindowMaxZ = _geo->DepthMeters();
    frame.Y0 = plainL * m;
    frame.YMin = minL * m;
    frame.YMax = maxL * m + tallestModelM;
    return true;
}

// The frame and its matrix are stored together, since GroundImageBoard uses both in one
// projection. The flag is set last and tells the other methods that the pair is there.
void BoardPresenter::OnViewFrame(const View::ViewFrame& frame)
{
    _viewFrame = frame;
    _viewFlatten = View::ScreenFlatten::ToMatrix(frame);
    _hasViewFrame = true;
}

// --- Setters of the view update ------------------------------------------------------------------

void BoardPresenter::SetFingerCursorBoard(bool hasPoint, Platform::Vector3 boardPoint) noexcept
{
    // Height is not checked, because EmitTableTop takes only x and z from this point and supplies
    // its own cursor height. A refused point leaves the old one stored, but the cleared flag keeps
    // it from being used.
    _fingerBoardSet = hasPoint && std::isfinite(boardPoint.x) && std::isfinite(boardPoint.z);
    if (_fingerBoardSet)
    {
        _fingerBoard = boardPoint;
    }
}

// Keeps the eye only if every component is finite; otherwise ViewEyeOrViewer falls back to the
// viewer's place on the board.
void BoardPresenter::SetViewEye(bool has, Platform::Vector3 worldPoint) noexcept
{
    _viewEyeSet = has && Finite(worldPoint);
    if (_viewEyeSet)
    {
        _viewEyeWorld = worldPoint;
    }
}

void BoardPresenter::SetDiveFogDensity(float peakPerMetre) noexcept
{
    // Zero, negative, NaN and infinite densities all become 0.
    _diveFogPeakDensity = peakPerMetre > 0.0f && std::isfinite(peakPerMetre) ? peakPerMetre : 0.0f;
}

void BoardPresenter::SetCurtainWindow(double minXL, double minZL, double maxXL, double maxZL, double zeta,
                                      const Platform::SceneNode* board)
{
    // The window is accepted only in the flattened view and once AttachCurtain has run.
    if (_curtain == nullptr || !_flattenView)
    {
        return;
    }
    _curtain->SetWindow(minXL, minZL, maxXL, maxZL, zeta, board);
    _hasCurtainWindow = true;
}

// Limits the rise to 0 to 1 and forces 0 outside the flattened view, whatever the caller passes.
void BoardPresenter::SetCurtainRise(double rise)
{
    if (_curtain == nullptr)
    {
        return;
    }
    // A NaN rise fails the comparison and gives 0.
    _curtain->SetRise(_flattenView && rise > 0.0 ? std::min(rise, 1.0) : 0.0);
}

// --- The terrain's view state --------------------------------------------------------------------

double BoardPresenter::ViewDive() const noexcept
{
    // Without the flattened view or a stored frame the dive is 0, so a frame left from before
    // cannot switch on dive behaviour. Values above 1 are cut to 1.
    return _flattenView && _hasViewFrame && _viewFrame.Dive > 0.0 ? std::min(_viewFrame.Dive, 1.0) : 0.0;
}

// Needs a terrain view with a field, since the curtain is initialised from it. The component
// belongs to the terrain node; _curtain merely points at it and has to be reset when the terrain
// goes.
void BoardPresenter::AttachCurtain(Platform::SceneNode* terrain)
{
    if (terrain == nullptr || _terrainView == nullptr || _terrainView->Field() == nullptr)
    {
        return;
    }
    _curtain = terrain->AddComponent<TerrainCurtain>();
    _curtain->Init(_terrainView);
}

Platform::Vector3 BoardPresenter::ViewEyeOrViewer() const noexcept
{
    return _viewEyeSet ? _viewEyeWorld : Node().TransformPoint(ViewerLocal());
}

// Pushes the per-frame state into the terrain view: light, fog culling, dive, border and, inside
// the dive, the levels of detail.
void BoardPresenter::UpdateTerrainView()
{
    if (_terrainView == nullptr)
    {
        return;
    }
    // The light is fixed relative to the board, so it is turned by the node's transform each time.
    // Terrain and curtain get the same vector and stay lit alike when the board is rotated.
    const Platform::Vector3 keyLight = Node().TransformDirection(KeyLightBoard);
    _terrainView->SetKeyLight(keyLight);
    if (_curtain != nullptr)
    {
        _curtain->SetKeyLight(keyLight);
    }
    const double dive = ViewDive();
    // The cull distance follows from the fog density at the present dive, so it has to be worked
    // out again as the dive changes.
    _terrainView->BorderCullDistanceWorldM =
        View::ViewFog::CullDistanceWorldM(View::ViewFog::DensityAt(_diveFogPeakDensity, dive));
    _terrainView->SetDive(static_cast<float>(dive));
    // The screen border stands only in SCREEN and HOLO.
    SyncScreenBorder(_flattenView && _hasViewFrame && !(dive > 0.0));
    // Levels of detail are chosen from the eye only during the dive; outside it this method leaves
    // them as they are.
    if (dive > 0.0)
    {
        _terrainView->UpdateLods(ViewEyeOrViewer());
    }
}

// --- The chart's sea grid ------------------------------------------------------------------------

std::unique_ptr<Platform::Mesh> BoardPresenter::BuildSeaGrid(const Platform::Bounds& bounds, int32_t rows)
{
    // The sums run in double and are narrowed to float per vertex. Bounds with a non-finite value
    // give null, and SyncChartSea then keeps the chart's own mesh.
    const double cx = bounds.center.x;
    const double cy = bounds.center.y;
    const double cz = bounds.center.z;
    const double ex = bounds.extents.x;
    const double ez = bounds.extents.z;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(cz) || !std::isfinite(ex) ||
        !std::isfinite(ez))
    {
        return nullptr;
    }
    // Fewer than two rows become one, and the upper limit keeps the vertex count bounded.
    rows = rows < 2 ? 1 : std::min(rows, 4096);
    // Width over depth makes the cells roughly square; a sea with almost no depth falls back to 1
    // instead of dividing by nearly zero.
    double ratio = 2.0 * ez > 1e-6 ? (2.0 * ex) / (2.0 * ez) : 1.0;
    if (!std::isfinite(ratio))
    {
        ratio = 1.0;
    }
    // Ten rows on a sea 3 wide and 2 deep give 15 columns, hence 11 * 16 = 176 vertices. The limit
    // of four columns per row stops a long, thin sea from blowing up the mesh.
    const double wanted = std::clamp(std::ceil(rows * ratio), 1.0, 4.0 * rows);
    const auto columns = static_cast<int32_t>(wanted);
    const int32_t across = columns + 1;
    const auto count = static_cast<size_t>(rows + 1) * static_cast<size_t>(across);
    std::vector<Platform::Vector3> positions(count);
    std::vector<Platform::Vector3> normals(count, Platform::Vector3(0.0f, 1.0f, 0.0f));
    std::vector<Platform::Vector2> uvs(count);
    std::vector<Platform::Color32> colours(count, Platform::Color32(0, 255, 255, 255));
    for (int32_t i = 0; i <= rows; ++i)
    {
        for (int32_t j = 0; j <= columns; ++j)
        {
            const size_t v = static_cast<size_t>(i) * static_cast<size_t>(across) + static_cast<size_t>(j);
            // Index 0 lies on centre minus extent and the last index on centre plus extent, so the
            // grid covers exactly the old outline. Every vertex lies at the centre's height.
            positions[v] = {static_cast<float>(cx - ex + 2.0 * ex * j / columns), static_cast<float>(cy),
                            static_cast<float>(cz - ez + 2.0 * ez * i / rows)};
            uvs[v] = {static_cast<float>(static_cast<double>(j) / columns),
                      static_cast<float>(static_cast<double>(i) / rows)};
        }
    }
    std::vector<int32_t> triangles;
    triangles.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns) * 6u);
    for (int32_t i = 0; i < rows; ++i)
    {
        for (int32_t j = 0; j < columns; ++j)
        {
            const int32_t a = i * across + j;
            const int32_t below = (i + 1) * across + j;
            // Both triangles of a cell share the diagonal from a to below + 1 and wind the same
            // way. With 15 columns the first cell is 0, 16, 17 and 0, 17, 1.
            triangles.insert(triangles.end(), {a, below, below + 1, a, below + 1, a + 1});
        }
    }
    auto mesh = std::make_unique<Platform::Mesh>(std::string(SeaGridName));
    // Beyond the 16-bit limit the indices need the wider format, which is set before the triangles
    // are handed over.
    if (count > Platform::Mesh::MaxBits16Index)
    {
        mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(0, std::span<const Platform::Vector2>(uvs));
    mesh->SetColors(colours);
    mesh->SetTriangles(triangles, 0, true);
    return mesh;
}

void BoardPresenter::SyncChartSea(bool on)
{
    // Only the chart has a separate sea to swap; the layered terrain is left alone.
    if (_layeredTerrain || _relief == nullptr)
    {
        return;
    }
    Platform::SceneNode* sea = _relief->FindChild(ChartSeaName);
    Platform::MeshFilter* filter = sea != nullptr ? sea->GetComponent<Platform::MeshFilter>() : nullptr;
    if (filter == nullptr)
    {
        return;
    }
    if (!on)
    {
        // Puts the chart's mesh back. The grid is kept, so the next switch to the flattened view
        // reuses it.
        if (_chartSeaOwn != nullptr)
        {
            filter->SetSharedMesh(_chartSeaOwn);
        }
        return;
    }
    Platform::Mesh* current = filter->SharedMesh();
    // The mesh now on the filter is remembered unless it is the grid itself. Without that test a
    // second call with the view on would record the grid as the chart's own sea, and switching off
    // could not restore it.
    if (current != nullptr && current != _seaGrid)
    {
        _chartSeaOwn = current;
    }
    if (_seaGrid == nullptr && _chartSeaOwn != nullptr)
    {
        std::unique_ptr<Platform::Mesh> grid = BuildSeaGrid(_chartSeaOwn->Bounds(), SeaGridRows);
        if (grid != nullptr)
        {
            RenderSetup::MarkGenerated(grid.get());
            // The plain pointer is taken before the move; _ownedMeshes then keeps the mesh alive
            // for as long as the filter may use it.
            _seaGrid = grid.get();
            _ownedMeshes.push_back(std::move(grid));
        }
    }
    // The chart's own sea stays when no grid could be built.
    filter->SetSharedMesh(_seaGrid != nullptr ? _seaGrid : _chartSeaOwn);
}

} // namespace Duskvane::Presentation
