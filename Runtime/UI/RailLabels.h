#pragma once
// The words and pictures of the rail's keys by button name: the default label, the small second
// line (a cost), the icon, the style and a shorter label for tight boxes; numbered queue and
// candidate keys past the listed ones get generated labels. Built once, on first use, on the
// main thread; read-only afterwards.

#include "Contracts/Enums.h"
#include "UI/RailButtonSpec.h"
#include "UI/RailIcon.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane::UI
{

// One entry of the table.
struct RailLabel
{
    std::string Label;
    std::optional<std::string> Sublabel;
    RailIcon Icon = RailIcon::None;
    RailStyle Style = RailStyle::Key;
    std::optional<std::string> Compact;
};

class RailLabels
{
public:
    RailLabels() = delete;

    static constexpr int32_t KnownNameCount = 33;
    // Unlisted names are shown upper-cased and cut to this many characters.
    static constexpr int32_t GeneratedLabelLength = 9;

    // --- The table --------------------------------------------------------------------------------
    // The 33 listed button names, in the table's order.
    static std::span<const std::string_view> KnownNames() noexcept;
    // The cost in whole Alloy as an integer text; empty for a type that is not catalogued (or has
    // no cost record).
    static std::string CostText(EntityType type);

    // --- Lookup (names compare ordinal, ignoring case) ------------------------------------------------
    // Whether the name is listed or numbered ("Queue7", "Candidate12"); false and an empty entry
    // otherwise.
    static bool TryGet(std::string_view name, RailLabel& entry);
    static bool TryGet(std::string_view name, std::string& label, RailIcon& icon);
    // True when the name is the prefix followed only by decimal digits (at most six); index is
    // their value, else -1.
    static bool TryIndexed(std::string_view name, std::string_view prefix, int32_t& index) noexcept;

    // The entry's fields; for an unlisted name the label is the name upper-cased and cut to its
    // first 9 characters ("" for an empty name), no icon, a plain key and no sublabel.
    static std::string LabelFor(std::string_view name);
    static RailIcon IconFor(std::string_view name);
    static RailStyle StyleFor(std::string_view name);
    static std::optional<std::string> SublabelFor(std::string_view name);
    // The shorter form of a label text; none for an empty or unlisted text.
    static std::optional<std::string> CompactFor(std::string_view label);

    // The key with its empty fields filled from the name's entry (label when empty, sublabel
    // when none, icon when None, style when Key); an unlisted name only fills an empty label.
    static RailButtonSpec ApplyDefaults(std::string_view name, RailButtonSpec spec);
};

} // namespace Duskvane::UI
