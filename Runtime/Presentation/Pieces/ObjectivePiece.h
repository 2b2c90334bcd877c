#pragma once
// The loaded piece of an objective structure (the derrick) that changes colour with its holder:
// its composed mesh and far mesh, one material per holder, the half side of its ground
// rectangle, its top and its catalogue entry. Meshes and materials are owned elsewhere (the
// presenter's generated meshes, the material cache); the record only names them.

#include "Contracts/Enums.h"
#include "Platform/Math/Color.h"
#include "Presentation/Pieces/PieceParts.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Duskvane::Presentation
{

struct ObjectivePiece
{
    static constexpr int32_t HolderCount = 3;
    static constexpr int32_t Neutral = 0;
    static constexpr int32_t PlayerHolder = 1;
    static constexpr int32_t OpponentHolder = 2;
    static constexpr std::array<std::string_view, HolderCount> HolderNames{"neutral", "player", "opponent"};
    // Neutral grey; the player's and opponent's tints are white moved 35 % of the way to the
    // team colour.
    static const std::array<Platform::Color, HolderCount> Tints;

    Platform::Mesh* Mesh = nullptr;
    Platform::Mesh* Lod1 = nullptr;
    std::array<Platform::Material*, HolderCount> Materials{};
    // Board metres.
    float FootprintHalf = 0.0f;
    // Unscaled model millimetres.
    float TopMm = 0.0f;
    const PieceParts::Entry* Row = nullptr;
    float ModelScale = 1.0f;

    static int32_t HolderOf(bool owned, Side owner) noexcept
    {
        if (!owned)
        {
            return Neutral;
        }
        return owner == Side::Player ? PlayerHolder : OpponentHolder;
    }
};

} // namespace Duskvane::Presentation
