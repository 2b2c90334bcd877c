/*
 * Turns a key's name into its words, icon and style. TryGet is the centre: it looks the name up in
 * a fixed table, then tries the numbered queue and candidate forms, and the single-value getters
 * and ApplyDefaults build on it. LabelFor makes a label out of the name itself when TryGet finds
 * nothing. The table is built on first use and only read after that, so its cost texts keep the
 * values of that moment. CompactFor stands apart, as it searches by label and not by name.
 */
#include "UI/RailLabels.h"

#include "Contracts/Balance.h"
#include "Contracts/Catalog.h"
#include "Contracts/Text.h"

#include <algorithm>
#include <vector>

namespace Duskvane::UI
{

namespace
{

// Position ties a name to its entry: Names[12], "Queue0", belongs to the entry "SLOT 1". Add or
// move a name here and in the table together. The compiler refuses too many initialisers but fills
// a shortfall with empty ones, so a forgotten row shifts or blanks entries silently.
constexpr std::array<std::string_view, RailLabels::KnownNameCount> Names = {
    "Clear",          "Group",          "RecallSkimmer",  "RecallBulwark",  "RecallLancer", "BuildMenu",
    "ProduceMenu",    "BuildFoundry",   "BuildExtractor", "ProduceSkimmer", "ProduceBulwark", "ProduceLancer",
    "Queue0",         "Queue1",         "Queue2",         "Confirm",        "Cancel",       "Candidate0",
    "Candidate1",     "Candidate2",     "Candidate3",     "ModeToggle",     "Pause",        "Resume",
    "Restart",        "Quit",           "Recalibrate",    "HeightUp",       "HeightDown",   "Back",
    "ViewScreen",     "ViewHolo",       "ViewDive"};

// Works without a locale. Bytes of multi-byte UTF-8 characters lie outside a to z and pass
// unchanged.
constexpr char FoldAscii(char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Ordinal comparison ignoring the case of the letters A to Z (the names are plain ASCII).
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
        {
            return false;
        }
    }
    return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept
{
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Entries runs parallel to Names, while Compact holds just the few labels with a short form.
struct Tables
{
    std::array<RailLabel, RailLabels::KnownNameCount> Entries;
    // (label, compact form) for every entry that has one.
    std::vector<std::pair<std::string, std::string>> Compact;
};

// The parameters put the icon and style before the sublabel, unlike the initialiser below, so that
// plain keys can leave out the rest.
RailLabel Entry(std::string label, RailIcon icon, RailStyle style = RailStyle::Key,
                std::optional<std::string> sublabel = std::nullopt, std::optional<std::string> compact = std::nullopt)
{
    return RailLabel{std::move(label), std::move(sublabel), icon, style, std::move(compact)};
}

const Tables& Table()
{
    // A function-local static is built once, on the first call, even when threads race for it. It
    // also puts off the cost lookups until a name is first needed.
    static const Tables tables = [] {
        Tables t;
        // The optional returned here holds a value even when the cost text is empty, so such a key
        // has a sublabel, though a blank one.
        const auto cost = [](EntityType type) { return std::optional<std::string>(RailLabels::CostText(type)); };
        t.Entries = {Entry("CLEAR", RailIcon::Clear),
                     Entry("GROUP", RailIcon::Group),
                     Entry("SKIMMER", RailIcon::Skimmer),
                     Entry("BULWARK", RailIcon::Bulwark),
                     Entry("LANCER", RailIcon::Lancer),
                     Entry("BUILD", RailIcon::Build),
                     Entry("PRODUCE", RailIcon::Produce),
                     Entry("FOUNDRY", RailIcon::Foundry, RailStyle::Key, cost(EntityType::Foundry)),
                     Entry("EXTRACTOR", RailIcon::Extractor, RailStyle::Key, cost(EntityType::Extractor), "EXTRACT"),
                     Entry("SKIMMER", RailIcon::Skimmer, RailStyle::Key, cost(EntityType::Skimmer)),
                     Entry("BULWARK", RailIcon::Bulwark, RailStyle::Key, cost(EntityType::Bulwark)),
                     Entry("LANCER", RailIcon::Lancer, RailStyle::Key, cost(EntityType::Lancer)),
                     Entry("SLOT 1", RailIcon::Queue),
                     Entry("SLOT 2", RailIcon::Queue),
                     Entry("SLOT 3", RailIcon::Queue),
                     Entry("CONFIRM", RailIcon::Confirm, RailStyle::Primary),
                     Entry("CANCEL", RailIcon::Cancel, RailStyle::Danger),
                     Entry("PICK 1", RailIcon::Candidate),
                     Entry("PICK 2", RailIcon::Candidate),
                     Entry("PICK 3", RailIcon::Candidate),
                     Entry("PICK 4", RailIcon::Candidate),
                     Entry("RAISE", RailIcon::Raise, RailStyle::ModeToggle),
                     Entry("PAUSE", RailIcon::Pause),
                     Entry("RESUME", RailIcon::Resume, RailStyle::Primary),
                     Entry("RESTART", RailIcon::Restart, RailStyle::Danger),
                     Entry("QUIT", RailIcon::Cancel, RailStyle::Danger),
                     Entry("CALIBRATE", RailIcon::Recalibrate, RailStyle::Key, std::nullopt, "RECAL"),
                     Entry("+1 MM", RailIcon::HeightUp),
                     Entry("-1 MM", RailIcon::HeightDown),
                     Entry("BACK", RailIcon::Back),
                     Entry("SCREEN", RailIcon::ViewScreen),
                     Entry("HOLO", RailIcon::ViewHolo),
                     Entry("DIVE", RailIcon::ViewDive)};
        // Collected from the finished entries so that each short form is written in one place. It
        // yields "EXTRACTOR" with "EXTRACT" and "CALIBRATE" with "RECAL".
        for (const RailLabel& entry : t.Entries)
        {
            if (entry.Compact.has_value() && !entry.Compact->empty())
            {
                t.Compact.emplace_back(entry.Label, *entry.Compact);
            }
        }
        return t;
    }();
    return tables;
}

// A linear search that ignores case. The result points into the static table, so callers copy it
// and must not free it; null means the name is not listed.
const RailLabel* Listed(std::string_view name)
{
    const Tables& t = Table();
    for (std::size_t i = 0; i < Names.size(); ++i)
    {
        if (EqualsIgnoreCase(Names[i], name))
        {
            return &t.Entries[i];
        }
    }
    return nullptr;
}

} // namespace

std::span<const std::string_view> RailLabels::KnownNames() noexcept
{
    return Names;
}

std::string RailLabels::CostText(EntityType type)
{
    // The kind of type decides which balance lookup is asked, so a type that is neither kind
    // reaches neither. Costs are divided by 1000 for display.
    if (Catalog::IsUnit(type))
    {
        return std::to_string(Balance::Unit(type).CostMilli / 1000);
    }
    // A catalogued type that is neither a unit nor a structure (an objective piece) has no cost.
    if (Catalog::IsStructure(type))
    {
        return std::to_string(Balance::Structure(type).CostMilli / 1000);
    }
    return std::string();
}

bool RailLabels::TryIndexed(std::string_view name, std::string_view prefix, int32_t& index) noexcept
{
    // Set before the checks, so each failure leaves -1.
    index = -1;
    // A name equal to the prefix is refused as well, since "Queue" alone carries no number.
    if (name.size() <= prefix.size() || !StartsWithIgnoreCase(name, prefix))
    {
        return false;
    }
    const std::string_view digits = name.substr(prefix.size());
    int32_t value = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        const char c = digits[i];
        // Six digits at the most, however many of them lead with zeros.
        if (c < '0' || c > '9' || value > 99999 || i >= 6)
        {
            return false;
        }
        // With six digits at most the value stops at 999999 and cannot overflow. "Queue12" goes 1,
        // then 12; "Queue000001" gives 1, while a seventh digit is refused.
        value = value * 10 + (c - '0');
    }
    index = value;
    return true;
}

bool RailLabels::TryGet(std::string_view name, RailLabel& entry)
{
    // Clears what an earlier lookup left, so a failed one returns a default entry. This happens
    // before the name is read, so the name must not view text inside the entry.
    entry = RailLabel{};
    if (name.empty())
    {
        return false;
    }
    // Listed names win, so "Queue0" to "Queue2" come from the table and the code below serves
    // higher numbers and other spellings such as "Queue01".
    if (const RailLabel* listed = Listed(name))
    {
        entry = *listed;
        return true;
    }
    int32_t index = -1;
    if (TryIndexed(name, "Queue", index))
    {
        // Names count from 0 and labels from 1: "Queue5" becomes "SLOT 6". DigitOf later reads a
        // label like this one, so the glyph also counts from 1.
        entry.Label = "SLOT " + std::to_string(static_cast<int64_t>(index) + 1);
        entry.Icon = RailIcon::Queue;
        return true;
    }
    if (TryIndexed(name, "Candidate", index))
    {
        entry.Label = "PICK " + std::to_string(static_cast<int64_t>(index) + 1);
        entry.Icon = RailIcon::Candidate;
        return true;
    }
    return false;
}

bool RailLabels::TryGet(std::string_view name, std::string& label, RailIcon& icon)
{
    RailLabel entry;
    // Both outputs are overwritten even when the name is unknown.
    const bool found = TryGet(name, entry);
    label = std::move(entry.Label);
    icon = entry.Icon;
    return found;
}

std::string RailLabels::LabelFor(std::string_view name)
{
    RailLabel entry;
    if (TryGet(name, entry))
    {
        return entry.Label;
    }
    if (name.empty())
    {
        return std::string();
    }
    // Upper-cased and cut to its first characters, counted as the text's UTF-16 units; a cut
    // never splits a surrogate pair.
    std::u16string units;
    // A name that fails to convert is replaced as a whole; no part of it is kept.
    if (!TryUtf8ToUtf16(name, units))
    {
        units = Utf8ToUtf16(std::string_view("\xEF\xBF\xBD"));
    }
    // Only a to z change, one unit for one, so the length stays the same and accented letters keep
    // their case.
    for (char16_t& u : units)
    {
        if (u >= u'a' && u <= u'z')
        {
            u = static_cast<char16_t>(u - u'a' + u'A');
        }
    }
    std::size_t keep = std::min<std::size_t>(units.size(), GeneratedLabelLength);
    // Looks at the last kept unit only when something is cut off. If that unit is the first half
    // of a pair, it goes too, and the label ends one unit short of the limit.
    if (keep < units.size() && keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF)
    {
        --keep;
    }
    return Utf16ToUtf8(std::u16string_view(units).substr(0, keep));
}

RailIcon RailLabels::IconFor(std::string_view name)
{
    RailLabel entry;
    return TryGet(name, entry) ? entry.Icon : RailIcon::None;
}

RailStyle RailLabels::StyleFor(std::string_view name)
{
    RailLabel entry;
    // Key is returned both for an unknown name and for a listed plain key; callers who must tell
    // them apart need TryGet.
    return TryGet(name, entry) ? entry.Style : RailStyle::Key;
}

std::optional<std::string> RailLabels::SublabelFor(std::string_view name)
{
    RailLabel entry;
    // Empty both for an unknown name and for a listed one without a second line.
    return TryGet(name, entry) ? entry.Sublabel : std::nullopt;
}

std::optional<std::string> RailLabels::CompactFor(std::string_view label)
{
    if (label.empty())
    {
        return std::nullopt;
    }
    // Matches labels, not names: "CALIBRATE" finds "RECAL", but the key name "Recalibrate" finds
    // nothing.
    for (const auto& [text, compact] : Table().Compact)
    {
        if (EqualsIgnoreCase(text, label))
        {
            return compact;
        }
    }
    return std::nullopt;
}

RailButtonSpec RailLabels::ApplyDefaults(std::string_view name, RailButtonSpec spec)
{
    RailLabel entry;
    // An unknown name can supply only a label, and only when the caller gave none; the other
    // fields return as they came.
    if (!TryGet(name, entry))
    {
        if (spec.Label.empty())
        {
            spec.Label = LabelFor(name);
        }
        return spec;
    }
    if (spec.Label.empty())
    {
        spec.Label = entry.Label;
    }
    // Tests for absence, not emptiness: a caller can pass an empty sublabel to keep the table's
    // cost off the key.
    if (!spec.Sublabel.has_value())
    {
        spec.Sublabel = entry.Sublabel;
    }
    if (spec.Icon == RailIcon::None)
    {
        spec.Icon = entry.Icon;
    }
    // Key doubles as "not set", so a spec for "Confirm" that asks for Key comes back as Primary.
    // None works the same way for icons.
    if (spec.Style == RailStyle::Key)
    {
        spec.Style = entry.Style;
    }
    return spec;
}

// --- Enumeration names ----------------------------------------------------------------------------------

std::string ToString(RailIcon value)
{
    // Ordered by the enumeration's values, which serve as the index; a new member needs its name
    // at the same position.
    static constexpr std::array<std::string_view, RailIconCount> names = {
        "None",      "Clear",      "Group",      "Skimmer",     "Bulwark",  "Lancer",  "Build",
        "Produce",   "Pause",      "Back",       "Foundry",     "Extractor", "Queue",  "Confirm",
        "Cancel",    "Candidate",  "Resume",     "Restart",     "Recalibrate", "HeightUp", "HeightDown",
        "Raise",     "Flatten",    "ViewScreen", "ViewHolo",    "ViewDive"};
    // The range test keeps the index inside the array; a value past the last member prints as its
    // number, so 200 gives "200".
    return IsDefined(value) ? std::string(names[static_cast<std::size_t>(value)])
                            : std::to_string(static_cast<int>(value));
}

std::string ToString(RailStyle value)
{
    static constexpr std::array<std::string_view, RailStyleCount> names = {"Key", "Primary", "Danger", "ModeToggle"};
    // The same rule as for icons: 4, one past the last style, gives "4".
    return IsDefined(value) ? std::string(names[static_cast<std::size_t>(value)])
                            : std::to_string(static_cast<int>(value));
}

} // namespace Duskvane::UI
