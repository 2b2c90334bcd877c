/*
 * Turns piece measurements, from the older manifest or from a catalogue row, into the per-type
 * table. FindEntry reads the manifest through a cache keyed by resource root, and the ApplyDims
 * overloads all end in the one taking an Entry pointer, which falls back to the body mesh's bounds
 * for what the entry lacks. Manifest bounds, footprints, muzzles and anchors are scaled by 1000
 * into millimetres, whereas fields ending in Mm are used as they are. The lift is added to heights
 * alone.
 */
#include "Contracts/Balance.h"
#include "Contracts/Catalog.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Services/JsonRecords.h"
#include "Platform/Services/Resources.h"
#include "Presentation/Pieces/PieceDims.h"
#include "Presentation/Pieces/PieceRecordFields.h"
#include "Presentation/Pieces/PieceSet.h"

#include <algorithm>
#include <map>

namespace Duskvane::Presentation
{

template <class Fields>
void JsonFields(Fields& fields, PieceSet::Entry& record)
{
    fields("id", record.id);
    PieceMeasureFields(fields, record);
}

template <class Fields>
void JsonFields(Fields& fields, PieceSet::PieceCatalog& record)
{
    fields("pieces", record.pieces);
}

namespace
{

// The older manifest, read once per resource root: the text is released after mapping, and
// later look-ups scan the kept records instead of loading and mapping the text again.
std::map<std::string, std::optional<PieceSet::PieceCatalog>>& ManifestCache()
{
    // Map nodes do not move when other roots are added, so entry pointers handed out by FindEntry
    // stay valid until the cache is cleared.
    static std::map<std::string, std::optional<PieceSet::PieceCatalog>> cache;
    return cache;
}

std::optional<PieceSet::PieceCatalog> ReadManifest(const Platform::Resources& resources)
{
    std::shared_ptr<const Platform::TextResource> text = resources.LoadText(PieceSet::ManifestPath);
    if (text == nullptr)
    {
        return std::nullopt;
    }
    PieceSet::PieceCatalog catalog;
    std::string error;
    const bool read = Platform::JsonRecords::TryParse(text->Text(), catalog, error);
    // Released before the result is examined, so a failed parse lets go of the text as well.
    Platform::Resources::Release(text);
    // A catalogue without a pieces list counts as unreadable, which lets FindEntry dereference
    // pieces unchecked.
    if (!read || !catalog.pieces.has_value())
    {
        return std::nullopt;
    }
    return catalog;
}

// Copies the Measures part both entry types share, then the id; anything else in the row is not
// carried over.
PieceSet::Entry FromRow(const PieceParts::Entry& row)
{
    PieceSet::Entry entry;
    static_cast<PieceParts::Measures&>(entry) = row;
    entry.id = row.id;
    return entry;
}

} // namespace

std::optional<std::string_view> PieceSet::RegistryId(EntityType type)
{
    // Built on the first call and kept for the life of the program, so the returned views do not
    // dangle. Only A to Z are lowered, independent of the locale.
    static const std::array<std::string, TypeCount> s_registryIds = [] {
        std::array<std::string, TypeCount> ids;
        for (int32_t t = 0; t < TypeCount; ++t)
        {
            std::string id(Catalog::DisplayName(static_cast<EntityType>(t)));
            std::transform(id.begin(), id.end(), id.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
            ids[static_cast<std::size_t>(t)] = std::move(id);
        }
        return ids;
    }();
    const auto index = static_cast<int32_t>(type);
    if (index >= TypeCount)
    {
        return std::nullopt;
    }
    return std::string_view(s_registryIds[static_cast<std::size_t>(index)]);
}

const PieceSet::Entry* PieceSet::FindEntry(std::string_view id)
{
    const std::shared_ptr<const Platform::Resources> resources = Platform::Resources::Default();
    if (resources == nullptr)
    {
        return nullptr;
    }
    auto& cache = ManifestCache();
    const std::string key = resources->Root().string();
    auto found = cache.find(key);
    if (found == cache.end())
    {
        // A failed read is stored too, as an empty optional, so a missing manifest is not looked
        // for again until ForgetManifest.
        found = cache.emplace(key, ReadManifest(*resources)).first;
    }
    if (!found->second.has_value())
    {
        return nullptr;
    }
    return FindPieceEntry(*found->second->pieces, id);
}

// Pointers obtained earlier from FindEntry dangle after this call.
void PieceSet::ForgetManifest()
{
    ManifestCache().clear();
}

void PieceSet::ApplyDims(const Entry* entry, EntityType type, float liftMm, const Platform::Mesh& body, PieceDims& dims)
{
    const auto index = static_cast<int32_t>(type);
    if (index >= TypeCount)
    {
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    const Platform::Vector3 c = body.Bounds().center;
    const Platform::Vector3 e = body.Bounds().extents;

    const bool hasTop = entry != nullptr && entry->bounds.has_value() && entry->bounds->max.size() >= 2;
    // The second value of max is the top height in metres. A top of 0.028 with a lift of 3 gives
    // 31 mm.
    const float topM = hasTop ? entry->bounds->max[1] : c.y + e.y;
    dims.TopMm[i] = topM * 1000.0f + liftMm;

    // Zero means not given. With a centre of 12, no muzzle height and a lift of 3, both heights
    // become 15.
    if (entry != nullptr && entry->centerHeightMm > 0.0f)
    {
        dims.CenterMm[i] = entry->centerHeightMm + liftMm;
        dims.MuzzleMm[i] = (entry->muzzleHeightMm > 0.0f ? entry->muzzleHeightMm : entry->centerHeightMm) + liftMm;
    }
    else
    {
        const bool unit = Balance::IsUnit(type);
        // The muzzle is a share of the top before lifting: a unit other than Skimmer with a 0.03 m
        // top and a lift of 3 gets 30 * 0.68 + 3 = 23.4 mm.
        const float k = type == EntityType::Skimmer ? 0.45f : unit ? 0.68f : 0.85f;
        dims.CenterMm[i] = c.y * 1000.0f + liftMm;
        dims.MuzzleMm[i] = topM * 1000.0f * k + liftMm;
    }
    // Other types keep whatever half length, half width and reach the table already holds.
    if (!Balance::IsUnit(type))
    {
        return;
    }
    // Extents are half sizes, hence the doubling; x runs along the length and z across the width.
    float sizeX = 2.0f * e.x * 1000.0f;
    float sizeZ = 2.0f * e.z * 1000.0f;
    if (entry != nullptr && entry->sizeMm.size() >= 3)
    {
        sizeX = entry->sizeMm[0];
        sizeZ = entry->sizeMm[2];
    }
    const bool hasFoot = entry != nullptr && entry->footprint.has_value() && !entry->footprint->max.empty();
    const float footX = hasFoot ? entry->footprint->max[0] * 1000.0f : sizeX * 0.4f;
    // Without a footprint the second term is half of sizeX, so the first wins: 40 gives 18. A 12
    // mm footprint value caps it at 15.
    dims.HalfLengthMm[i] = std::min(sizeX * 0.45f, footX * 1.25f);
    dims.HalfWidthMm[i] = sizeZ * 0.425f;
    const float reach = entry != nullptr && !entry->muzzle.empty() ? entry->muzzle[0] * 1000.0f : sizeX * 0.5f;
    // The reach stays at least 1.5 mm past the half length. A sizeX of 20 with neither muzzle nor
    // footprint gives max(10, 9 + 1.5) = 10.5.
    dims.ReachMm[i] = std::max(reach, dims.HalfLengthMm[i] + 1.5f);
}

void PieceSet::ApplyDims(std::string_view id, EntityType type, float liftMm, const Platform::Mesh& body, PieceDims& dims)
{
    ApplyDims(FindEntry(id), type, liftMm, body, dims);
}

void PieceSet::ApplyDims(const PieceParts::Entry* row, EntityType type, float liftMm, const Platform::Mesh& body,
                         PieceDims& dims)
{
    if (row == nullptr)
    {
        // The cast picks the Entry overload; a bare nullptr would fit both pointer overloads
        // equally.
        ApplyDims(static_cast<const Entry*>(nullptr), type, liftMm, body, dims);
        return;
    }
    // A local copy is enough, since ApplyDims writes plain numbers into dims and keeps no pointer
    // to the entry.
    const Entry entry = FromRow(*row);
    ApplyDims(&entry, type, liftMm, body, dims);
}

void PieceSet::ApplyRelayDims(PieceDims& dims)
{
    const Entry* relay = FindEntry("relay");
    if (relay != nullptr && relay->bounds.has_value() && relay->bounds->max.size() >= 2)
    {
        // A relay top of 0.05 m gives 40 mm; no lift is added. Without a usable entry the old
        // value stays.
        dims.RelayDishMm = relay->bounds->max[1] * 0.8f * 1000.0f;
    }
}

void PieceSet::AddAnchors(const PieceParts::Entry* row, EntityType type, float liftMm,
                          std::optional<std::string_view> movingPart, PieceDims& dims)
{
    if (row == nullptr)
    {
        return;
    }
    for (const auto& anchor : row->anchors)
    {
        if (!anchor.has_value())
        {
            continue;
        }
        const Platform::Vector3 p = PieceParts::ToVector(anchor->piecePosition);
        // With no moving part named, every anchor counts as fixed.
        const bool onTurret = movingPart.has_value() && anchor->part == *movingPart;
        dims.AddAnchor(type, anchor->name, {p.x * 1000.0f, p.y * 1000.0f + liftMm, p.z * 1000.0f}, onTurret);
    }
}

} // namespace Duskvane::Presentation
