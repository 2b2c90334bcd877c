/*
 * Maps an entity type to a fixed height, units through a table indexed by the enum's value and
 * structures through a switch; types without a figure of their own get the default.
 */
#include "Interaction/Targeting/TargetHeights.h"

#include "Interaction/Command/InputTuning.h"

#include <array>

namespace Duskvane::Interaction
{

double TargetHeights::UnitMidHeightL(EntityType type) noexcept
{
    // Entries follow the enum's numeric order, because the value is the index. If EntityTypeCount
    // grows without a new entry here, the missing slot is 0.0, not the default.
    constexpr std::array<double, EntityTypeCount> heights{
        InputTuning::SkimmerMidHeightL, // Skimmer
        InputTuning::BulwarkMidHeightL, // Bulwark
        InputTuning::LancerMidHeightL,  // Lancer
        DefaultUnitMidHeightL,          // Core
        DefaultUnitMidHeightL,          // Foundry
        DefaultUnitMidHeightL,          // Extractor
        InputTuning::WrightMidHeightL,  // Wright
        InputTuning::HowlerMidHeightL,  // Howler
        DefaultUnitMidHeightL,          // Battery
        DefaultUnitMidHeightL,          // Dynamo
        DefaultUnitMidHeightL,          // Muster
        InputTuning::SquadMidHeightL,   // Deckhands
        InputTuning::SquadMidHeightL,   // Harpooners
    };
    const auto i = static_cast<size_t>(type);
    return i < heights.size() ? heights[i] : DefaultUnitMidHeightL;
}

// Gives the full roof height; taking half of it for an anchor is left to the caller.
double TargetHeights::StructureRoofHeightL(EntityType type) noexcept
{
    switch (type)
    {
    case EntityType::Core:
        return InputTuning::CoreRoofHeightL;
    case EntityType::Foundry:
        return InputTuning::FoundryRoofHeightL;
    case EntityType::Extractor:
        return InputTuning::ExtractorRoofHeightL;
    default:
        return DefaultStructureRoofHeightL;
    }
}

} // namespace Duskvane::Interaction
