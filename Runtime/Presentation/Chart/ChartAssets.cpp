/*
 * Supplies the texture, relief mesh and sea mesh of a scenario's chart, taken from baked resources
 * when they are present and current, and otherwise built at runtime from the scenario's height
 * field. LoadOrGenerate runs that choice: it builds the field, tries TryLoad, asks StaleReason
 * whether the bake still matches, and falls back to Generate. Baked meshes sit in one process-wide
 * map behind a mutex and are handed out as raw pointers, while generated assets are owned by the
 * ChartSet that receives them. UnloadBakedMeshes empties that map, so pointers to baked meshes
 * must be dropped before it runs.
 */
#include "Presentation/Chart/ChartAssets.h"

#include "Contracts/Errors.h"
#include "Contracts/ScenarioDef.h"
#include "Contracts/Text.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/Texture2D.h"
#include "Platform/Services/JsonRecords.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Chart/ChartReliefBuilder.h"
#include "Presentation/Chart/ChartTextureBuilder.h"
#include "Presentation/Chart/Pure/ChartMeshData.h"
#include "Presentation/PresentationMath.h"

#include <cmath>
#include <map>
#include <mutex>

namespace Duskvane::Presentation
{

// StaleReason compares the version, the hash, the scale and the two heights; the id, the texture
// size and the relief counts are read but take no part in that check.
template <class Fields>
void JsonFields(Fields& fields, ChartAssets::BakeInfo& record)
{
    fields("scenario_id", record.ScenarioId);
    fields("scenario_sha256", record.ScenarioSha256);
    fields("chart_version", record.ChartVersion);
    fields("texture_width", record.TextureWidth);
    fields("texture_height", record.TextureHeight);
    fields("relief_vertices", record.ReliefVertices);
    fields("relief_triangles", record.ReliefTriangles);
    fields("meters_per_logical_meter", record.MetersPerLogicalMeter);
    fields("sea_level_m", record.SeaLevelM);
    fields("max_terrain_height_m", record.MaxTerrainHeightM);
}

namespace
{

// A baked mesh: the engine-free arrays as a JSON record.
struct BakedMesh
{
    // Three floats per vertex; LoadBakedMesh rejects a length that is not a multiple of three, so
    // 10 floats fail because 10 % 3 is 1.
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<uint8_t> colors;
    // Three entries per triangle, each a vertex number that must lie from 0 to the vertex count
    // minus one.
    std::vector<int32_t> indices;
};

template <class Fields>
void JsonFields(Fields& fields, BakedMesh& record)
{
    fields("positions", record.positions);
    fields("normals", record.normals);
    fields("uvs", record.uvs);
    fields("colors", record.colors);
    fields("indices", record.indices);
}

// Baked meshes stay loaded for the life of the process, like every packed resource.
std::mutex& BakedMutex()
{
    // A function-local static is constructed on first use, and thread-safely, so a call made
    // during static initialisation still finds a live mutex.
    static std::mutex m;
    return m;
}

// Owns the baked meshes, keyed by resource path. Touch it only while holding BakedMutex, because
// the map does no locking of its own.
std::map<std::string, std::unique_ptr<Platform::Mesh>, std::less<>>& BakedMeshes()
{
    static std::map<std::string, std::unique_ptr<Platform::Mesh>, std::less<>> meshes;
    return meshes;
}

// Returns the cached mesh for the path, or reads, checks and converts the JSON record and caches
// the result. The map keeps ownership, so the caller must not delete the pointer. Failures are not
// cached, so a later call tries the resource again.
Platform::Mesh* LoadBakedMesh(const std::string& path)
{
    // Held through the load as well as the lookup, so two threads asking for the same path cannot
    // both build the mesh.
    std::lock_guard lock(BakedMutex());
    auto& meshes = BakedMeshes();
    const auto found = meshes.find(path);
    if (found != meshes.end())
        return found->second.get();
    std::shared_ptr<const Platform::TextResource> text = Platform::Resources::Default()->LoadText(path);
    if (text == nullptr)
        return nullptr;
    BakedMesh record;
    std::string error;
    // The sizes are tested only after a successful parse, since the short-circuit stops at a
    // failed one.
    if (!Platform::JsonRecords::TryParse(text->Text(), record, error) || record.positions.size() % 3 != 0 ||
        record.indices.size() % 3 != 0)
    {
        Platform::Log::Warning("[Duskvane.Chart] Baked mesh '" + path + "' is unreadable: " + error);
        return nullptr;
    }
    ChartMeshData data;
    data.Positions = std::move(record.positions);
    data.Normals = std::move(record.normals);
    data.Uvs = std::move(record.uvs);
    data.Colors = std::move(record.colors);
    data.Indices = std::move(record.indices);
    const int32_t n = data.VertexCount();
    // Checks every index before the mesh is built, so none can point past the vertex data. With 4
    // vertices, 0 to 3 pass while -1 and 4 reject the whole mesh.
    for (const int32_t index : data.Indices)
    {
        if (index < 0 || index >= n)
        {
            Platform::Log::Warning("[Duskvane.Chart] Baked mesh '" + path + "' indexes a missing vertex");
            return nullptr;
        }
    }
    std::unique_ptr<Platform::Mesh> mesh =
        ChartReliefBuilder::ToMesh(&data, std::string(Platform::Resources::LastSegment(path)));
    // Taken before the move, which leaves the unique_ptr empty; the mesh itself stays at the same
    // address under the map's ownership.
    Platform::Mesh* loaded = mesh.get();
    meshes.emplace(path, std::move(mesh));
    return loaded;
}

// Folds only the ASCII letters A to Z and ignores the locale, which is enough for hash text:
// "AB12" equals "ab12".
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string PathOf(std::string_view id, std::string_view suffix)
{
    std::string path(ChartAssets::ResourcesFolder);
    path += '/';
    path += id;
    path += suffix;
    return path;
}

} // namespace

// Derived from the presenter's water constants, so a change to either one moves the sea level of
// new fields and also makes StaleReason reject older bakes.
double ChartAssets::DefaultBoardSeaLevelM() noexcept
{
    return static_cast<double>(PresentationMath::WaterRaisedHeight + PresentationMath::WaterSurfaceOffset);
}

const ChartFieldSettings& ChartAssets::FieldSettings() noexcept
{
    static const ChartFieldSettings settings = []
    {
        ChartFieldSettings s;
        // The field wants sea level as a fraction of the top terrain height, not in metres: a sea
        // at 0.5 m under a 2 m top would give 0.25.
        s.SeaLevel01 = DefaultBoardSeaLevelM() / ChartMetrics::DefaultMaxTerrainHeightM;
        return s;
    }();
    return settings;
}

std::string ChartAssets::TexturePath(std::string_view scenarioId)
{
    return PathOf(scenarioId, TextureSuffix);
}

std::string ChartAssets::ReliefPath(std::string_view scenarioId)
{
    return PathOf(scenarioId, ReliefSuffix);
}

std::string ChartAssets::SeaPath(std::string_view scenarioId)
{
    return PathOf(scenarioId, SeaSuffix);
}

std::string ChartAssets::InfoPath(std::string_view scenarioId)
{
    return PathOf(scenarioId, InfoSuffix);
}

// All or nothing: the three outputs are set together on success and are all null on failure, so a
// caller never sees a partial set.
bool ChartAssets::TryLoad(std::string_view scenarioId, Platform::Texture2D*& texture, Platform::Mesh*& relief,
                          Platform::Mesh*& sea)
{
    texture = nullptr;
    relief = nullptr;
    sea = nullptr;
    if (scenarioId.empty())
        return false;
    // Clamping keeps filtering at the chart's border from blending in texels of the opposite edge.
    Platform::TextureImport import;
    import.Wrap = Platform::TextureWrap::Clamp;
    import.Filter = Platform::TextureFilter::Trilinear;
    import.Anisotropy = 4;
    Platform::Texture2D* t = Platform::RenderResources::LoadTexture(TexturePath(scenarioId), import);
    // Each load runs only if the one before it succeeded, so a non-null sea mesh proves that the
    // texture and relief are there too.
    Platform::Mesh* r = t != nullptr ? LoadBakedMesh(ReliefPath(scenarioId)) : nullptr;
    Platform::Mesh* s = r != nullptr ? LoadBakedMesh(SeaPath(scenarioId)) : nullptr;
    if (s == nullptr)
        return false;
    texture = t;
    relief = r;
    sea = s;
    return true;
}

bool ChartAssets::TryLoadInfo(std::string_view scenarioId, BakeInfo& info)
{
    info = {};
    if (scenarioId.empty())
        return false;
    std::shared_ptr<const Platform::TextResource> text =
        Platform::Resources::Default()->LoadText(InfoPath(scenarioId));
    if (text == nullptr)
        return false;
    // A record that does not read counts as no record.
    std::string error;
    if (!Platform::JsonRecords::TryParse(text->Text(), info, error))
    {
        // A failed parse may have filled some members already, so the record is reset rather than
        // passed on half read.
        info = {};
        return false;
    }
    return true;
}

ChartHeightField ChartAssets::BuildField(const ScenarioDef& scenario)
{
    return ChartHeightField::Build(&scenario, &FieldSettings());
}

ChartMetrics ChartAssets::MetricsFor(const ChartHeightField* field, double metersPerLogicalMeter)
{
    return ChartMetrics::For(field, metersPerLogicalMeter);
}

// An empty result means no mismatch was found, which includes the case where no readable info
// record exists. LoadOrGenerate therefore uses a baked set that has no record.
std::optional<std::string> ChartAssets::StaleReason(const ScenarioDef* scenario)
{
    if (scenario == nullptr)
        return std::string("no scenario");
    BakeInfo info;
    if (!TryLoadInfo(scenario->Id, info))
        return std::nullopt;
    return StaleReason(scenario, &info);
}

// Reports the first mismatch only, as text that goes into the log warning.
std::optional<std::string> ChartAssets::StaleReason(const ScenarioDef* scenario, const BakeInfo* record)
{
    if (scenario == nullptr)
        return std::string("no scenario");
    if (record == nullptr)
        return std::nullopt;
    // Any difference counts, so a bake from a higher version is stale as well.
    if (record->ChartVersion != ChartVersion)
        return "generator version " + IntegerText(record->ChartVersion) + " != " + IntegerText(ChartVersion);
    // A scenario that carries no hash cannot be compared, so this test is skipped for it.
    if (!scenario->Sha256.empty() && !EqualsIgnoreCase(scenario->Sha256, record->ScenarioSha256))
        return std::string("scenario bytes changed since the bake");
    // LoadOrGenerate describes baked meshes with metrics at the default scale, so a bake made at
    // another scale would not fit them.
    if (std::abs(record->MetersPerLogicalMeter - ChartMetrics::DefaultMetersPerLogicalMeter) >
        HeightTolerance)
        return "baked at " + General(record->MetersPerLogicalMeter) +
               " board m per logical m, not the default " +
               General(ChartMetrics::DefaultMetersPerLogicalMeter);
    if (!SameHeight(record->SeaLevelM, DefaultBoardSeaLevelM()))
        return "sea level baked at " + General(record->SeaLevelM) +
               " m, the presenter's water surface is now " + General(DefaultBoardSeaLevelM()) + " m";
    if (!SameHeight(record->MaxTerrainHeightM, ChartMetrics::DefaultMaxTerrainHeightM))
        return "top terrace baked at " + General(record->MaxTerrainHeightM) + " m, now " +
               General(ChartMetrics::DefaultMaxTerrainHeightM) + " m";
    return std::nullopt;
}

std::unique_ptr<ChartSet> ChartAssets::LoadOrGenerate(const ScenarioDef* scenario,
                                                      double metersPerLogicalMeter)
{
    if (scenario == nullptr)
        throw ArgumentNullError("scenario");
    // The negated comparison also catches NaN, for which every ordering test is false; infinity
    // needs the separate check.
    if (!(metersPerLogicalMeter > 0.0) || !std::isfinite(metersPerLogicalMeter))
        throw ArgumentOutOfRangeError("metersPerLogicalMeter", "must be a positive finite scale");
    auto field = std::make_shared<const ChartHeightField>(BuildField(*scenario));
    const ChartMetrics metrics = ChartMetrics::For(field.get(), metersPerLogicalMeter);
    Platform::Texture2D* texture = nullptr;
    Platform::Mesh* relief = nullptr;
    Platform::Mesh* sea = nullptr;
    const bool found = TryLoad(scenario->Id, texture, relief, sea);
    if (found)
    {
        const std::optional<std::string> reason = StaleReason(scenario);
        if (!reason.has_value())
        {
            // The baked meshes have the default scale whatever the caller asked for, so the set
            // gets both the requested metrics and the metrics the meshes were made with.
            const ChartMetrics meshMetrics =
                ChartMetrics::For(field.get(), ChartMetrics::DefaultMetersPerLogicalMeter);
            return std::make_unique<ChartSet>(scenario->Id, std::move(field), metrics, meshMetrics, texture,
                                              relief, sea);
        }
        Platform::Log::Warning("[Duskvane.Chart] Baked chart for '" + scenario->Id + "' is stale (" +
                               *reason + "); generating at runtime. Re-run Duskvane/Art/Bake Charts.");
    }
    else
    {
        Platform::Log::Warning("[Duskvane.Chart] No baked chart for '" + scenario->Id +
                               "' in Resources/Charts; generating at runtime. Run Duskvane/Art/Bake Charts.");
    }
    return Generate(scenario->Id, std::move(field), metrics, GeneratedTextureWidth, 0);
}

// Fits the chart to a board by width. The depth only serves to check the aspect, and a depth of
// zero or less skips that check.
std::unique_ptr<ChartSet> ChartAssets::Generate(const ScenarioDef* scenario, double boardWidthM,
                                                double boardDepthM, int32_t textureWidth,
                                                int32_t textureHeight)
{
    if (scenario == nullptr)
        throw ArgumentNullError("scenario");
    if (!(boardWidthM > 0.0) || std::isinf(boardWidthM))
        throw ArgumentOutOfRangeError("boardWidthM", "board width must be positive");
    auto field = std::make_shared<const ChartHeightField>(BuildField(*scenario));
    // Allows 2% of the given depth. For a 200 x 100 m field on a 4 m wide board the expected depth
    // is 2 m: 2.03 passes, as 0.03 is below 0.0406, while 2.1 warns, as 0.1 exceeds 0.042.
    if (boardDepthM > 0.0 &&
        std::abs(boardDepthM - boardWidthM / field->WidthM() * field->DepthM()) > 0.02 * boardDepthM)
    {
        Platform::Log::Warning("[Duskvane.Chart] Board " + General(boardWidthM) + " x " +
                               General(boardDepthM) + " m does not match the map aspect; scaling by width.");
    }
    // Board metres per field metre: 4 m over 200 m gives 0.02. Must be computed before the field
    // is moved away below.
    const ChartMetrics metrics = ChartMetrics::For(field.get(), boardWidthM / field->WidthM());
    return Generate(scenario->Id, std::move(field), metrics, textureWidth, textureHeight);
}

// Shared last step of both runtime paths. The metrics must come from the same field, since the
// meshes are built from the two together.
std::unique_ptr<ChartSet> ChartAssets::Generate(std::string scenarioId,
                                                std::shared_ptr<const ChartHeightField> field,
                                                const ChartMetrics& metrics, int32_t textureWidth,
                                                int32_t textureHeight)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    std::unique_ptr<Platform::Texture2D> texture =
        ChartTextureBuilder::Build(field.get(), textureWidth, textureHeight, false);
    std::unique_ptr<Platform::Mesh> relief = ChartReliefBuilder::BuildRelief(field.get(), &metrics);
    std::unique_ptr<Platform::Mesh> sea = ChartReliefBuilder::BuildSea(field.get(), &metrics);
    // The metrics are passed twice because these meshes are built at the requested scale, so no
    // separate mesh scale exists. The field is moved only here, after the builders have finished
    // with its raw pointer.
    return std::make_unique<ChartSet>(std::move(scenarioId), std::move(field), metrics, metrics,
                                      std::move(texture), std::move(relief), std::move(sea));
}

// Destroys the cached meshes, which leaves raw pointers from TryLoad, including those held by a
// ChartSet, dangling. The next request reads the resource again. Textures are not held in this map
// and are not touched.
void ChartAssets::UnloadBakedMeshes()
{
    std::lock_guard lock(BakedMutex());
    BakedMeshes().clear();
}

} // namespace Duskvane::Presentation
