/*
 * Defines the holder tints, deriving both team tints from the palette so that they follow a change
 * there.
 */
#include "Presentation/Pieces/ObjectivePiece.h"

#include "Presentation/Palette.h"

namespace Duskvane::Presentation
{

namespace
{

constexpr Platform::Color TowardsWhite(Platform::Color team) noexcept
{
    constexpr float share = 0.35f;
    // Teal's red is about 0.18, so its tint gets 1 + (0.18 - 1) x 0.35, about 0.71.
    return {1.0f + (team.r - 1.0f) * share, 1.0f + (team.g - 1.0f) * share, 1.0f + (team.b - 1.0f) * share,
            1.0f + (team.a - 1.0f) * share};
}

} // namespace

// The order must match the indices HolderOf returns.
const std::array<Platform::Color, ObjectivePiece::HolderCount> ObjectivePiece::Tints{
    Platform::Color{0.74f, 0.74f, 0.74f, 1.0f}, TowardsWhite(Palette::Teal), TowardsWhite(Palette::Rust)};

} // namespace Duskvane::Presentation
