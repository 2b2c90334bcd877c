#pragma once
// What the two piece manifests ("Pieces/pieces2" and the older "Pieces/pieces") read alike: the
// box record, the measurement keys of an entry, and the look-up of an entry by id. Private to the
// manifest readers (PieceParts.cpp, PieceSet.Manifest.cpp).

#include "Presentation/Pieces/PieceParts.h"

#include <optional>
#include <string_view>
#include <vector>

namespace Duskvane::Presentation
{

template <class Fields>
void JsonFields(Fields& fields, PieceParts::Box& record)
{
    fields("min", record.min);
    fields("max", record.max);
}

// The measurement keys of an entry of either manifest, in the order both list them.
template <class Fields>
void PieceMeasureFields(Fields& fields, PieceParts::Measures& record)
{
    fields("muzzleHeightMm", record.muzzleHeightMm);
    fields("centerHeightMm", record.centerHeightMm);
    fields("sizeMm", record.sizeMm);
    fields("muzzle", record.muzzle);
    fields("footprint", record.footprint);
    fields("bounds", record.bounds);
}

// The first entry with exactly that id, null entries skipped; null when there is none.
template <class Entry>
const Entry* FindPieceEntry(const std::vector<std::optional<Entry>>& entries, std::string_view id) noexcept
{
    for (const auto& entry : entries)
    {
        if (entry.has_value() && entry->id == id)
        {
            return &*entry;
        }
    }
    return nullptr;
}

} // namespace Duskvane::Presentation
