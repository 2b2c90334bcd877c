// The bridge kit's manifest: its JSON records, the format test and the kit measures it
// overrides. Kept apart from the kit's engine work so that the manifest reader can be exercised
// on its own.

#include "Presentation/Terrain/TerrainBridgeKit.h"

#include "Platform/Services/JsonRecords.h"

#include <exception>

namespace Duskvane::Presentation
{

// Each overload pairs JSON keys with the members of one record. The key strings are the file's
// contract, so a member can be renamed freely but a changed string stops matching existing
// manifests.
template <class Fields>
void JsonFields(Fields& fields, TerrainBridgeKit::DeckRow& r)
{
    fields("walkableHalfWidthM", r.walkableHalfWidthM);
}

template <class Fields>
void JsonFields(Fields& fields, TerrainBridgeKit::PieceRow& r)
{
    fields("name", r.name);
    fields("lengthM", r.lengthM);
    fields("mesh", r.mesh);
    fields("tris", r.tris);
    fields("budget", r.budget);
    fields("lod1Mesh", r.lod1Mesh);
    fields("lod1Tris", r.lod1Tris);
    fields("lod1Budget", r.lod1Budget);
}

template <class Fields>
void JsonFields(Fields& fields, TerrainBridgeKit::AssemblyRow& r)
{
    fields("stretch", r.stretch);
}

template <class Fields>
void JsonFields(Fields& fields, TerrainBridgeKit::BudgetRow& r)
{
    fields("run4mTris", r.run4mTris);
    fields("run6mTris", r.run6mTris);
    fields("run6mLod1Tris", r.run6mLod1Tris);
    fields("harbourDeltaTris", r.harbourDeltaTris);
}

template <class Fields>
void JsonFields(Fields& fields, TerrainBridgeKit::TextureRow& r)
{
    fields("albedo", r.albedo);
    fields("normal", r.normal);
    fields("mask", r.mask);
}

template <class Fields>
void JsonFields(Fields& fields, TerrainBridgeKit::Manifest& r)
{
    fields("format", r.format);
    fields("metresPerLogicalMetre", r.metresPerLogicalMetre);
    fields("deck", r.deck);
    fields("pieces", r.pieces);
    fields("assembly", r.assembly);
    fields("budget", r.budget);
    fields("textures", r.textures);
}

// Any standard exception from the parser becomes an empty result, so a caller sees malformed text
// and a wrong format the same way.
std::optional<TerrainBridgeKit::Manifest> TerrainBridgeKit::ParseManifest(std::string_view text)
{
    try
    {
        Manifest manifest = Platform::JsonRecords::Parse<Manifest>(text);
        // The format must match exactly. An absent pieces list is refused here, while an empty one
        // passes and is turned down later, when TryBuild finds no end or span row.
        if (manifest.format != ManifestFormat || !manifest.pieces.has_value())
            return std::nullopt;
        return manifest;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

// Starts from the defaults of BridgeKitSpec and replaces only what the manifest gives as a
// positive number. A missing key reads as zero, so zero means "keep the default".
BridgeKitSpec TerrainBridgeKit::SpecOf(const Manifest& manifest)
{
    BridgeKitSpec spec;
    if (manifest.metresPerLogicalMetre > 0.0f)
        spec.KitMetresPerLogicalMetre = manifest.metresPerLogicalMetre;
    if (manifest.deck.has_value() && manifest.deck->walkableHalfWidthM > 0.0f)
        spec.WalkableHalfWidthM = manifest.deck->walkableHalfWidthM;
    if (const PieceRow* end = Row(manifest, "end"); end != nullptr && end->lengthM > 0.0f)
        spec.EndLengthM = end->lengthM;
    if (const PieceRow* span = Row(manifest, "span"); span != nullptr && span->lengthM > 0.0f)
        spec.SpanLengthM = span->lengthM;
    if (manifest.assembly.has_value())
    {
        const auto& s = manifest.assembly->stretch;
        // The two limits are taken together or not at all: [0.8, 1.25] replaces both, while [1.25,
        // 0.8], [1, 1] or a single number leaves both defaults.
        if (s.size() == 2 && s[1] > s[0])
        {
            spec.MinStretch = s[0];
            spec.MaxStretch = s[1];
        }
    }
    return spec;
}

// The result points into the manifest's own list, so it is valid only while that manifest lives
// and its pieces stay unchanged. With duplicate names the first row wins.
const TerrainBridgeKit::PieceRow* TerrainBridgeKit::Row(const Manifest& manifest, std::string_view name)
{
    if (!manifest.pieces.has_value())
        return nullptr;
    for (const PieceRow& row : *manifest.pieces)
        if (row.name == name)
            return &row;
    return nullptr;
}

} // namespace Duskvane::Presentation
