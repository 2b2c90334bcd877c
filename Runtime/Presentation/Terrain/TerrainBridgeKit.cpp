/*
 * Turns the manifest and four piece meshes into one combined mesh per level of detail, plus a
 * shared material. TryBuild drives everything: it finds the runs, checks that the kit can serve
 * them all, loads the pieces and only then creates the object. Combine lays the pieces run by run,
 * working in logical metres until the final scaling, and fills the per-level statistics that the
 * queries read. Those statistics and the run bounds are indexed by the order of the runs, which
 * must therefore not change after construction. A refusal returns null with a reason, and partly
 * built meshes are released.
 */
#include "Presentation/Terrain/TerrainBridgeKit.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/Shader.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Pieces/PieceMeshLoader.h"
#include "Presentation/Pieces/PieceSet.h"
#include "Presentation/PresentationMaterials.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/BridgeKitLayout.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Presentation/Terrain/TerrainPalette.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace Duskvane::Presentation
{

using Platform::Bounds;
using Platform::Vector2;
using Platform::Vector3;

namespace
{

const char* const NoManifest = "no usable Bridge/bridge.json";

std::string NoDeckUnder(const BridgeRun& run)
{
    return "no deck under " + run.ToString();
}

} // namespace

// The bounds get one slot per run at once, because Combine writes them by run index.
TerrainBridgeKit::TerrainBridgeKit(std::vector<BridgeRun> runs) : _runs(std::move(runs))
{
    _runBounds.resize(_runs.size());
}

TerrainBridgeKit::~TerrainBridgeKit()
{
    Destroy();
}

std::optional<TerrainBridgeKit::Manifest> TerrainBridgeKit::LoadManifest()
{
    std::shared_ptr<const Platform::TextResource> text;
    try
    {
        text = Platform::Resources::Default()->LoadText(ManifestName);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
    if (text == nullptr)
        return std::nullopt;
    // The manifest holds its own strings and numbers, so the text can be released as soon as it is
    // parsed.
    std::optional<Manifest> manifest = ParseManifest(text->Text());
    Platform::Resources::Release(text);
    return manifest;
}

// Copies the streams out of a temporary mesh, which is destroyed before returning, so the piece
// does not depend on any engine object.
TerrainBridgeKit::KitPiece TerrainBridgeKit::ReadPiece(std::span<const uint8_t> bytes,
                                                       const std::string& meshName)
{
    std::unique_ptr<Platform::Mesh> mesh = PieceMeshLoader::Load(bytes, meshName);
    KitPiece piece;
    const auto positions = mesh->Vertices();
    piece.Positions.assign(positions.begin(), positions.end());
    const auto normals = mesh->Normals();
    piece.Normals.assign(normals.begin(), normals.end());
    mesh->GetUVs(0, piece.Uvs);
    // Combine reads a normal and a UV for every position by the same index. Resizing both streams
    // to the position count keeps those reads in range when the mesh carries fewer or none.
    piece.Uvs.resize(piece.Positions.size());
    piece.Normals.resize(piece.Positions.size());
    mesh->GetIndices(piece.Indices, 0);
    piece.Bounds = mesh->Bounds();
    RenderSetup::DestroySafe(mesh);
    return piece;
}

std::optional<TerrainBridgeKit::KitPiece> TerrainBridgeKit::LoadPiece(std::string_view path,
                                                                      std::string& reason)
{
    reason.clear();
    const std::string p(path);
    std::shared_ptr<const Platform::TextResource> text;
    // An empty path, as left by a manifest row without that key, skips the loader and is reported
    // as a missing piece.
    if (!p.empty())
        text = Platform::Resources::Default()->LoadText(p);
    if (text == nullptr)
    {
        reason = "missing kit piece " + p;
        return std::nullopt;
    }
    std::optional<KitPiece> piece;
    try
    {
        piece = ReadPiece(text->Bytes(), "Duskvane.BridgeKitPiece." + p);
    }
    catch (const std::exception& e)
    {
        reason = "unreadable kit piece " + p + " (" + e.what() + ")";
    }
    // Reached after a failed read as well, since the handler only records the reason and leaves
    // the piece empty.
    Platform::Resources::Release(text);
    return piece;
}

// Compares squared lengths to avoid a square root. The cross product is twice the triangle's area,
// so the limit falls at an area of 5e-11. Right-angled legs of 1e-6 give 1e-24 against 1e-20 and
// count as folded; legs of 0.001 give 1e-12 and are kept.
bool TerrainBridgeKit::Folded(const BridgeVertex& a, const BridgeVertex& b, const BridgeVertex& c) noexcept
{
    const double ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const double vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    const double cx = uy * vz - uz * vy;
    const double cy = uz * vx - ux * vz;
    const double cz = ux * vy - uy * vx;
    return cx * cx + cy * cy + cz * cz < FoldedAreaL2 * FoldedAreaL2;
}

// The checks that need no geometry come first, and the kit object is created only after all four
// pieces have loaded. Every early return before that point has nothing of the kit to undo.
std::unique_ptr<TerrainBridgeKit> TerrainBridgeKit::TryBuild(const TerrainField* field,
                                                             float metersPerLogicalMeter,
                                                             const Platform::Material* terrainMaterial,
                                                             std::string& reason)
{
    if (field == nullptr)
        throw ArgumentNullError("field");
    reason.clear();
    const std::optional<Manifest> manifest = LoadManifest();
    if (!manifest.has_value())
    {
        reason = NoManifest;
        return nullptr;
    }
    const BridgeKitSpec spec = SpecOf(*manifest);
    // The runs are searched with the manifest's measures, so whether a run fits is decided for
    // this kit and not for the default one.
    std::vector<BridgeRun> runs = BridgeKitLayout::FindRuns(field, &spec);
    if (runs.empty())
    {
        reason = "no bridge cells";
        return nullptr;
    }
    for (const BridgeRun& run : runs)
    {
        if (!run.Fits)
        {
            reason =
                "the kit does not fit " + run.ToString() + (run.Rectangular ? "" : " (not a box of cells)");
            return nullptr;
        }
    }
    // Both rows point into the local manifest, which outlives their last use in this function.
    const PieceRow* endRow = Row(*manifest, "end");
    const PieceRow* spanRow = Row(*manifest, "span");
    if (endRow == nullptr || spanRow == nullptr)
    {
        reason = "the manifest lacks the end or span piece";
        return nullptr;
    }
    std::shared_ptr<const Platform::Shader> shader =
        Platform::ShaderLibrary::Find(RenderSetup::PieceShaderName);
    if (shader == nullptr || !shader->IsSupported())
    {
        reason = "Duskvane/PieceLit unavailable";
        return nullptr;
    }
    // The albedo is the one texture the kit cannot do without; the normal map and mask are loaded
    // later and may be absent.
    Platform::Texture2D* albedo = nullptr;
    if (manifest->textures.has_value() && !manifest->textures->albedo.empty())
        albedo = Platform::RenderResources::LoadTexture(manifest->textures->albedo);
    if (albedo == nullptr)
    {
        reason = "the kit's albedo is missing";
        return nullptr;
    }
    std::array<std::optional<KitPiece>, 4> pieces;
    // The order is end, span, then the same pair for the coarser level. The loop over levels
    // depends on it: level n reads slots 2n and 2n + 1, so level 1 takes slots 2 and 3.
    const std::array<const std::string*, 4> paths{&endRow->mesh, &spanRow->mesh, &endRow->lod1Mesh,
                                                  &spanRow->lod1Mesh};
    for (size_t n = 0; n < pieces.size(); ++n)
    {
        pieces[n] = LoadPiece(*paths[n], reason);
        if (!pieces[n].has_value())
            return nullptr;
    }

    // The constructor is private, which rules out make_unique. The runs are moved in, so
    // everything below must read them from the kit.
    std::unique_ptr<TerrainBridgeKit> kit(new TerrainBridgeKit(std::move(runs)));
    kit->_spec = spec;
    if (manifest->budget.has_value())
    {
        kit->BudgetRun4m = manifest->budget->run4mTris;
        kit->BudgetRun6m = manifest->budget->run6mTris;
        kit->BudgetRun6mLod1 = manifest->budget->run6mLod1Tris;
        kit->BudgetHarbourDelta = manifest->budget->harbourDeltaTris;
    }
    // Sums the budget of every piece laid, not of every distinct piece. One run of two ends at 100
    // and one span at 60 adds 260.
    for (const BridgeRun& run : kit->_runs)
        for (const BridgePiece& piece : run.Pieces)
        {
            const PieceRow& row = piece.Kind == BridgePieceKind::Span ? *spanRow : *endRow;
            kit->_piecesBudget[0] += row.budget;
            kit->_piecesBudget[1] += row.lod1Budget;
        }
    for (int32_t lod = 0; lod < 2; ++lod)
    {
        const KitPiece& end = *pieces[static_cast<size_t>(2 * lod)];
        const KitPiece& span = *pieces[static_cast<size_t>(2 * lod + 1)];
        std::unique_ptr<Platform::Mesh> mesh =
            kit->Combine(*field, spec, end, span, lod, metersPerLogicalMeter, reason);
        // Following the deck can add triangles, so the ceiling is tested on the finished mesh:
        // 20000 passes and 20001 refuses. The null test below relies on DestroySafe having emptied
        // the pointer.
        if (mesh != nullptr && mesh->DrawIndexCount(0) / 3 > MaxConformedTriangles)
        {
            RenderSetup::DestroySafe(mesh);
            reason = "conforming the bridge kit exceeded its " + std::to_string(MaxConformedTriangles) +
                     " triangle ceiling";
        }
        if (mesh == nullptr)
        {
            // A failure at level 1 must also release the mesh already stored for level 0.
            kit->Destroy();
            return nullptr;
        }
        kit->_meshes[static_cast<size_t>(lod)] = std::move(mesh);
    }
    Platform::Texture2D* normal = nullptr;
    Platform::Texture2D* mask = nullptr;
    // The textures record is certain to be present here, because without it no albedo would have
    // been loaded.
    if (!manifest->textures->normal.empty())
        normal = Platform::RenderResources::LoadTexture(manifest->textures->normal);
    if (!manifest->textures->mask.empty())
        mask = Platform::RenderResources::LoadTexture(manifest->textures->mask);
    // Both levels share one material, so the band is taken from the detailed pieces alone.
    const float band = kit->InteriorBand(*pieces[0], *pieces[1], metersPerLogicalMeter);
    kit->_material = CreateMaterial(std::move(shader), albedo, normal, mask, terrainMaterial, band);
    reason.clear();
    return kit;
}

// The first pass only counts, to size the buffers and statistics; the second conforms, places and
// appends each piece. A run without a deck aborts the whole mesh, leaving this level's statistics
// partly filled.
std::unique_ptr<Platform::Mesh> TerrainBridgeKit::Combine(const TerrainField& field,
                                                          const BridgeKitSpec& spec, const KitPiece& end,
                                                          const KitPiece& span, int32_t lod, float k,
                                                          std::string& reason)
{
    reason.clear();
    const size_t l = L(lod);
    LodStats& stats = _stats[l];
    size_t laid = 0;
    size_t totalVertices = 0;
    size_t totalIndices = 0;
    for (const BridgeRun& run : _runs)
        for (const BridgePiece& piece : run.Pieces)
        {
            const KitPiece& kp = piece.Kind == BridgePieceKind::Span ? span : end;
            ++laid;
            totalVertices += kp.Positions.size();
            totalIndices += kp.Indices.size();
        }
    stats.PieceStart.assign(laid, 0);
    stats.Triangles.assign(_runs.size(), 0);
    stats.Folded.assign(_runs.size(), 0);
    stats.Added.assign(_runs.size(), 0);
    stats.FoldedTotal = 0;

    std::vector<Vector3> outPositions, outNormals;
    std::vector<Vector2> outUvs;
    std::vector<int32_t> outIndices;
    outPositions.reserve(totalVertices);
    outNormals.reserve(totalVertices);
    outUvs.reserve(totalVertices);
    outIndices.reserve(totalIndices);

    // Scratch space reused by every piece, with room for vertices added while following the deck.
    // Only the first count entries belong to the current piece; the rest may be left over from an
    // earlier one.
    std::vector<BridgeVertex> placed(2 * std::max(end.Positions.size(), span.Positions.size()));
    std::vector<double> positions, normals, uvs;
    std::vector<int32_t> indices;
    const double toLogical = spec.KitMetresPerLogicalMetre;
    size_t pieceSlot = 0;
    for (size_t r = 0; r < _runs.size(); ++r)
    {
        const BridgeRun& run = _runs[r];
        constexpr float inf = std::numeric_limits<float>::infinity();
        // The box starts inside out, so the first vertex sets both corners.
        Vector3 lo{inf, inf, inf};
        Vector3 hi{-inf, -inf, -inf};
        for (const BridgePiece& piece : run.Pieces)
        {
            const KitPiece& kp = piece.Kind == BridgePieceKind::Span ? span : end;
            // Piece indices start at zero, so they are shifted by the vertices already written. If
            // the first piece leaves 300 vertices, index 5 of the second becomes 305.
            const auto base = static_cast<int32_t>(outPositions.size());
            stats.PieceStart[pieceSlot++] = base;
            positions.clear();
            normals.clear();
            uvs.clear();
            for (size_t v = 0; v < kp.Positions.size(); ++v)
            {
                // Kit metres become logical metres here and k is applied only after placing. With
                // 2 kit metres per logical metre, a coordinate of 6 becomes 3.
                positions.push_back(kp.Positions[v].x / toLogical);
                positions.push_back(kp.Positions[v].y / toLogical);
                positions.push_back(kp.Positions[v].z / toLogical);
                normals.push_back(kp.Normals[v].x);
                normals.push_back(kp.Normals[v].y);
                normals.push_back(kp.Normals[v].z);
                uvs.push_back(kp.Uvs[v].x);
                uvs.push_back(kp.Uvs[v].y);
            }
            indices.assign(kp.Indices.begin(), kp.Indices.end());
            int32_t added = 0;
            // Works on the local copies because the same kit piece is laid many times and must
            // stay as loaded.
            if (!BridgeKitLayout::TryFollowDeck(&field, &run, piece, &positions, normals, uvs, indices,
                                                BridgeKitLayout::DeckToleranceM,
                                                std::numeric_limits<double>::infinity(), added))
            {
                reason = NoDeckUnder(run);
                return nullptr;
            }
            stats.Added[r] += added;
            // Counted again after following the deck, since the arrays may have grown beyond the
            // piece's own vertices.
            const size_t count = positions.size() / 3;
            if (count > placed.size())
                placed.resize(2 * count);
            for (size_t v = 0; v < count; ++v)
            {
                BridgeVertex& pv = placed[v];
                if (!BridgeKitLayout::TryPlace(&field, &run, piece, positions[3 * v], positions[3 * v + 1],
                                               positions[3 * v + 2], normals[3 * v], normals[3 * v + 1],
                                               normals[3 * v + 2], pv))
                {
                    reason = NoDeckUnder(run);
                    return nullptr;
                }
                const Vector3 p{static_cast<float>(pv.X * k), static_cast<float>(pv.Y * k),
                                static_cast<float>(pv.Z * k)};
                outPositions.push_back(p);
                outNormals.push_back(
                    {static_cast<float>(pv.NX), static_cast<float>(pv.NY), static_cast<float>(pv.NZ)});
                outUvs.push_back({static_cast<float>(uvs[2 * v]), static_cast<float>(uvs[2 * v + 1])});
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            for (size_t t = 0; t + 2 < indices.size(); t += 3)
            {
                const auto a = static_cast<size_t>(indices[t]);
                const auto b = static_cast<size_t>(indices[t + 1]);
                const auto c = static_cast<size_t>(indices[t + 2]);
                // The range tests must come before Folded, which reads the placed vertices. A
                // negative index turns into a huge unsigned value and is caught too. Dropped
                // triangles of either kind count as folded, and their vertices stay in the mesh.
                if (a >= count || b >= count || c >= count || Folded(placed[a], placed[b], placed[c]))
                {
                    ++stats.FoldedTotal;
                    ++stats.Folded[r];
                    continue;
                }
                outIndices.push_back(base + indices[t]);
                outIndices.push_back(base + indices[t + 1]);
                outIndices.push_back(base + indices[t + 2]);
                ++stats.Triangles[r];
            }
        }
        // Only the detailed level sets the run bounds, so RunBounds describes level 0 in scaled
        // coordinates whichever level is drawn.
        if (l == 0)
        {
            Bounds box;
            box.SetMinMax(lo, hi);
            _runBounds[r] = box;
        }
    }
    auto mesh = std::make_unique<Platform::Mesh>("Duskvane.BridgeKit.LOD" + std::to_string(l));
    RenderSetup::MarkGenerated(mesh.get());
    // The index width is chosen before the triangles are set, because a 16-bit index cannot name a
    // vertex above 65535.
    if (outPositions.size() >= static_cast<size_t>(PieceMeshLoader::Min32BitVertices))
        mesh->SetIndexFormat(Platform::IndexFormat::Bits32);
    mesh->SetVertices(outPositions);
    mesh->SetNormals(outNormals);
    mesh->SetUVs(0, std::span<const Vector2>(outUvs));
    mesh->SetTriangles(outIndices, 0, true);
    mesh->RecalculateBounds();
    // Tangents are derived from the positions, normals and UVs, so they come after all of these.
    mesh->RecalculateTangents();
    return mesh;
}

// One band has to serve every run, so the joint box of both pieces is enlarged by the greatest
// span and width scales, never below 1. With k = 1, 2 kit metres per logical metre and a span
// scale of 1.2, a half-length of 3 becomes 3 * 0.5 * 1.2 = 1.8. Height takes only the unit
// conversion.
float TerrainBridgeKit::InteriorBand(const KitPiece& end, const KitPiece& span, float k) const noexcept
{
    double s = 1.0;
    double w = 1.0;
    for (const BridgeRun& run : _runs)
    {
        s = std::max(s, run.SpanScale);
        w = std::max(w, run.WidthScale);
    }
    Bounds box = end.Bounds;
    box.Encapsulate(span.Bounds);
    const double t = k / _spec.KitMetresPerLogicalMetre;
    Bounds scaled;
    scaled.center = {static_cast<float>(box.center.x * t), static_cast<float>(box.center.y * t),
                     static_cast<float>(box.center.z * t)};
    scaled.extents = {static_cast<float>(box.extents.x * t * s), static_cast<float>(box.extents.y * t),
                      static_cast<float>(box.extents.z * t * w)};
    return PieceSet::InteriorBand(scaled);
}

std::unique_ptr<Platform::Material>
TerrainBridgeKit::CreateMaterial(std::shared_ptr<const Platform::Shader> shader, Platform::Texture2D* albedo,
                                 Platform::Texture2D* normal, Platform::Texture2D* mask,
                                 const Platform::Material* terrain, float band)
{
    auto m = std::make_unique<Platform::Material>(std::move(shader), "Duskvane.BridgeKit");
    m->SetRenderQueue(RenderSetup::SceneryQueue);
    RenderSetup::MarkGenerated(m.get());
    m->SetTexture(RenderSetup::BaseMapId, albedo);
    if (normal != nullptr)
        m->SetTexture(RenderSetup::NormalMapId, normal);
    if (mask != nullptr)
        m->SetTexture(RenderSetup::MaskMapId, mask);
    static const int32_t AoOnId = Platform::ShaderProperty::ToId("_AoOn");
    static const int32_t TreadStripeId = Platform::ShaderProperty::ToId("_TreadStripe");
    static const int32_t TreadScaleId = Platform::ShaderProperty::ToId("_TreadScale");
    m->SetFloat(PresentationMaterials::ProjectId, 1.0f);
    m->SetFloat(PresentationMaterials::PivotRiseId, 0.0f);
    m->SetFloat(RenderSetup::ReliefScaleId, 1.0f);
    // Occlusion is read from the mask, so it is switched off when there is none.
    m->SetFloat(AoOnId, mask != nullptr ? AoOn : 0.0f);
    m->SetFloat(TreadStripeId, 0.0f);
    m->SetFloat(TreadScaleId, 1.0f);
    // Ambient and key light are copied once from the terrain so that the bridge matches it. A
    // later change to the terrain material does not reach this one.
    if (terrain != nullptr && terrain->HasProperty(RenderSetup::AmbientId))
        m->SetFloat(RenderSetup::AmbientId, terrain->GetFloat(RenderSetup::AmbientId));
    if (terrain != nullptr && terrain->HasProperty(RenderSetup::KeyLightDirId))
        m->SetVector(RenderSetup::KeyLightDirId, terrain->GetVector(RenderSetup::KeyLightDirId));
    PieceSet::SetInterior(m.get(), true, band);
    // The rock is darkened in linear light and then encoded for the colour property. A linear 0.2
    // becomes 0.09, about 0.33 in sRGB; scaling the encoded value instead would give a much darker
    // 0.22.
    const LinearRgb rock = TerrainPalette::RockDark.Linear().Scaled(InteriorShade);
    m->SetColor(PresentationMaterials::InteriorId,
                Platform::Color(static_cast<float>(Srgb::ToSrgb01(rock.R)),
                                static_cast<float>(Srgb::ToSrgb01(rock.G)),
                                static_cast<float>(Srgb::ToSrgb01(rock.B)), 1.0f));
    return m;
}

int32_t TerrainBridgeKit::AddedTriangles(int32_t lod) const noexcept
{
    int32_t n = 0;
    for (const int32_t a : _stats[L(lod)].Added)
        n += a;
    return n;
}

// The starts lie in one flat list across all runs, so the pieces of earlier runs are skipped
// first. With runs of 3 and 4 pieces, piece 2 of run 1 is slot 5.
int32_t TerrainBridgeKit::PieceVertexStart(int32_t lod, int32_t run, int32_t piece) const
{
    size_t slot = 0;
    for (int32_t r = 0; r < run; ++r)
        slot += _runs.at(static_cast<size_t>(r)).Pieces.size();
    // Without this test, piece 3 of a three-piece run would silently return the first piece of the
    // next run. A bad run index is stopped by at().
    if (piece < 0 || static_cast<size_t>(piece) >= _runs.at(static_cast<size_t>(run)).Pieces.size())
        throw ArgumentOutOfRangeError("piece");
    return _stats[L(lod)].PieceStart.at(slot + static_cast<size_t>(piece));
}

// Also run by the destructor, so it must tolerate a second call after a failed build. The runs,
// bounds and statistics stay readable, and the textures are not released here.
void TerrainBridgeKit::Destroy()
{
    for (auto& mesh : _meshes)
        RenderSetup::DestroySafe(mesh);
    RenderSetup::DestroySafe(_material);
}

} // namespace Duskvane::Presentation
