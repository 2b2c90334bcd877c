/*
 * Holds the colour sets used to compare the team marks with the terrain and derives from the
 * enamel colours a lower luminance limit for terrain. Everything is static or constexpr and the
 * type cannot be instantiated, so there is no state and no order of calls. Each colour array has a
 * name array beside it that is matched purely by index, so the two must be edited together.
 */
#pragma once
// The contrast data that relate the team marks to the terrain colours.

#include "Presentation/Terrain/Srgb.h"
#include "Presentation/Terrain/TeamMarkColors.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Duskvane::Presentation
{

class TerrainContrastGate
{
public:
    TerrainContrastGate() = delete;

    static constexpr double MinContrast = 3.0;
    static constexpr std::array<Srgb, 2> EnamelBodies{TeamMarkColors::TealEnamel, TeamMarkColors::RustEnamel};
    static constexpr std::array<std::string_view, 2> EnamelBodyNames{"TealEnamel", "RustEnamel"};
    static constexpr Srgb RingHalo = TeamMarkColors::Backing;
    static constexpr std::array<Srgb, 5> RingMarks{TeamMarkColors::Teal, TeamMarkColors::Rust, TeamMarkColors::MarkerRust,
                                                   TeamMarkColors::TealLight, TeamMarkColors::RustLight};
    static constexpr std::array<std::string_view, 5> RingMarkNames{"Teal", "Rust", "MarkerRust", "TealLight", "RustLight"};
    // Every combination of the two ceramic trims with the two enamels; a new enamel or trim needs
    // its own rows here and in TrimPairNames.
    static constexpr std::array<std::array<Srgb, 2>, 4> TrimPairs{{{TeamMarkColors::Ceramic, TeamMarkColors::TealEnamel},
                                                                   {TeamMarkColors::Ceramic, TeamMarkColors::RustEnamel},
                                                                   {TeamMarkColors::CeramicShade, TeamMarkColors::TealEnamel},
                                                                   {TeamMarkColors::CeramicShade, TeamMarkColors::RustEnamel}}};
    static constexpr std::array<std::string_view, 4> TrimPairNames{"Ceramic|TealEnamel", "Ceramic|RustEnamel",
                                                                   "CeramicShade|TealEnamel", "CeramicShade|RustEnamel"};
    // The five RingMarks with Ceramic put in front, so the indices of the two lists differ by one.
    static constexpr std::array<Srgb, 6> LiteralMarks{TeamMarkColors::Ceramic,    TeamMarkColors::Teal,
                                                      TeamMarkColors::Rust,       TeamMarkColors::MarkerRust,
                                                      TeamMarkColors::TealLight,  TeamMarkColors::RustLight};
    static constexpr std::array<std::string_view, 6> LiteralMarkNames{"Ceramic",    "Teal",      "Rust",
                                                                      "MarkerRust", "TealLight", "RustLight"};

    // The smallest relative luminance a terrain colour brighter than both enamels must have to
    // keep every enamel body at MinContrast against it; never below 0.
    static double MinTerrainLuminance() noexcept
    {
        double most = 0.0;
        // Solves (L + 0.05) / (body + 0.05) = MinContrast for L. A body luminance of 0.10 gives
        // 0.15 x 3 - 0.05 = 0.40. The brighter enamel demands more, so the maximum satisfies both.
        for (const Srgb& body : EnamelBodies)
            most = std::max(most, (body.Luminance() + 0.05) * MinContrast - 0.05);
        return most;
    }
};

} // namespace Duskvane::Presentation
