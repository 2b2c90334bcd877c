/*
 * Maps the catalogue's JSON onto records and answers questions about them. Each JsonFields
 * overload pairs the keys of one record with its members, and Parse has TryParse fill a whole
 * Catalogue before checking its format tag. The look-ups return pointers into the records instead
 * of copies, so a result is good only while the catalogue lives and its vectors stay unchanged.
 * Null array elements are kept as empty optionals, which the look-ups have to test before reading.
 */
#include "Presentation/Pieces/PieceParts.h"

#include "Platform/Services/JsonRecords.h"
#include "Presentation/Pieces/PieceRecordFields.h"

namespace Duskvane::Presentation
{

template <class Fields>
void JsonFields(Fields& fields, PieceParts::Lod1& record)
{
    fields("enabled", record.enabled);
    fields("mesh", record.mesh);
}

template <class Fields>
void JsonFields(Fields& fields, PieceParts::Maps& record)
{
    fields("ao", record.ao);
}

template <class Fields>
void JsonFields(Fields& fields, PieceParts::Part& record)
{
    fields("name", record.name);
    fields("parent", record.parent);
    fields("mesh", record.mesh);
    fields("pivot", record.pivot);
    fields("faces", record.faces);
    fields("lod1Mesh", record.lod1Mesh);
}

template <class Fields>
void JsonFields(Fields& fields, PieceParts::Anchor& record)
{
    fields("name", record.name);
    fields("part", record.part);
    fields("position", record.position);
    fields("piecePosition", record.piecePosition);
}

template <class Fields>
void JsonFields(Fields& fields, PieceParts::Entry& record)
{
    fields("id", record.id);
    fields("kind", record.kind);
    fields("team", record.team);
    fields("mesh", record.mesh);
    fields("tread", record.tread);
    fields("maps", record.maps);
    fields("ao", record.ao);
    fields("parts", record.parts);
    fields("anchors", record.anchors);
    // The measurements belong to the base record and share their key list with the older manifest,
    // so a key added there is read for both.
    PieceMeasureFields(fields, record);
    fields("lod1", record.lod1);
}

template <class Fields>
void JsonFields(Fields& fields, PieceParts::Catalogue& record)
{
    fields("format", record.format);
    fields("pieces", record.pieces);
}

std::unique_ptr<PieceParts::Catalogue> PieceParts::Parse(std::string_view json)
{
    if (json.empty())
    {
        return nullptr;
    }
    // Filled in place; if parsing fails halfway, the partly filled record is thrown away on
    // return.
    auto catalogue = std::make_unique<Catalogue>();
    std::string error;
    if (!Platform::JsonRecords::TryParse(json, *catalogue, error))
    {
        return nullptr;
    }
    // A missing format key leaves an empty string and is refused like a wrong one. An empty pieces
    // array is accepted, since only its absence counts as a fault.
    if (catalogue->format != Format || !catalogue->pieces.has_value())
    {
        return nullptr;
    }
    return catalogue;
}

const PieceParts::Entry* PieceParts::Find(const Catalogue* catalogue, std::string_view id) noexcept
{
    if (catalogue == nullptr || !catalogue->pieces.has_value())
    {
        return nullptr;
    }
    return FindPieceEntry(*catalogue->pieces, id);
}

const PieceParts::Part* PieceParts::RootPart(const Entry& entry) noexcept
{
    // Only the first element is considered: if it is null there is no root, even when later parts
    // exist.
    if (!IsSplit(entry) || !entry.parts.front().has_value())
    {
        return nullptr;
    }
    return &*entry.parts.front();
}

// Takes the first direct child in the order of the array. An empty parentName matches parts that
// name no parent, because the field defaults to an empty string.
const PieceParts::Part* PieceParts::FirstChild(const Entry& entry, std::string_view parentName) noexcept
{
    for (const auto& part : entry.parts)
    {
        if (part.has_value() && part->parent == parentName)
        {
            return &*part;
        }
    }
    return nullptr;
}

const PieceParts::Part* PieceParts::FindPart(const Entry& entry, std::string_view name) noexcept
{
    for (const auto& part : entry.parts)
    {
        if (part.has_value() && part->name == name)
        {
            return &*part;
        }
    }
    return nullptr;
}

Platform::Vector3 PieceParts::Pivot(const Part* part) noexcept
{
    return part != nullptr ? ToVector(part->pivot) : Platform::Vector3::Zero();
}

Platform::Vector3 PieceParts::ToVector(const std::vector<float>& values) noexcept
{
    if (values.size() < 3)
    {
        return Platform::Vector3::Zero();
    }
    return {values[0], values[1], values[2]};
}

bool PieceParts::TryGetAnchor(const Entry& entry, std::string_view name, const Anchor*& anchor) noexcept
{
    for (const auto& candidate : entry.anchors)
    {
        if (candidate.has_value() && candidate->name == name)
        {
            // Points into the entry, not to a copy.
            anchor = &*candidate;
            return true;
        }
    }
    anchor = nullptr;
    return false;
}

bool PieceParts::HasAo(const Entry* entry) noexcept
{
    // The flag may sit on the entry or inside its maps record; either one is enough.
    return entry != nullptr && (entry->ao || (entry->maps.has_value() && entry->maps->ao));
}

bool PieceParts::HasLod1(const Entry* entry) noexcept
{
    return entry != nullptr && entry->lod1.has_value() && entry->lod1->enabled;
}

// Reduces a path to the name LoadFromResources expects, which puts the folder in front again:
// "Pieces\tank.far.bytes" becomes "Pieces/tank.far.bytes", then "tank.far.bytes", then "tank.far".
std::string PieceParts::Lod1Name(std::string_view path, std::string_view fallback)
{
    if (path.empty())
    {
        return std::string(fallback);
    }
    std::string name(path);
    // Slashes are unified before the prefix test, or a path written with a backslash would keep
    // its folder.
    for (char& c : name)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    constexpr std::string_view folder = "Pieces/";
    constexpr std::string_view extension = ".bytes";
    if (name.starts_with(folder))
    {
        name.erase(0, folder.size());
    }
    if (name.ends_with(extension))
    {
        name.erase(name.size() - extension.size());
    }
    return name;
}

} // namespace Duskvane::Presentation
