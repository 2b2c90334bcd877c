/*
 * Turns the radar's enum values into names and colours. The lookups hold no state, and their
 * default branches give neutral, informational and unlisted values a colour too, so a caller gets
 * a usable result for any input.
 */
#include "UI/RadarLook.h"

#include "Contracts/EnumNames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace Duskvane::UI
{

std::string ToString(RadarSymbol value)
{
    // The names follow the enum's numbers, 0 to 4; a new symbol needs its name at the matching
    // place.
    static constexpr std::array<std::string_view, 5> Names{"Unit", "Structure", "AlloyField", "Derrick",
                                                           "Uplink"};
    return EnumName(value, Names);
}

std::string ToString(RadarSide value)
{
    static constexpr std::array<std::string_view, 3> Names{"Neutral", "Player", "Opponent"};
    return EnumName(value, Names);
}

std::string ToString(RadarPingTone value)
{
    static constexpr std::array<std::string_view, 3> Names{"Info", "Attack", "Objective"};
    return EnumName(value, Names);
}

Platform::Color32 RadarLook::Fill(RadarSide side) noexcept
{
    switch (side)
    {
    case RadarSide::Player:
        return PlayerFill;
    case RadarSide::Opponent:
        return OpponentFill;
    default:
        return BrassFill;
    }
}

// Neutral marks pair the brass fill with NeutralInk, not with BrassInk.
Platform::Color32 RadarLook::InkOf(RadarSide side) noexcept
{
    switch (side)
    {
    case RadarSide::Player:
        return PlayerInk;
    case RadarSide::Opponent:
        return OpponentInk;
    default:
        return NeutralInk;
    }
}

Platform::Color32 RadarLook::PingColor(RadarPingTone tone) noexcept
{
    switch (tone)
    {
    case RadarPingTone::Attack:
        return PingAttack;
    case RadarPingTone::Objective:
        return PingObjective;
    default:
        return PingInfo;
    }
}

Platform::Color32 RadarLook::Terrain(TerrainKind kind) noexcept
{
    switch (kind)
    {
    case TerrainKind::Water:
        return {111, 168, 166, 255};
    case TerrainKind::Cliff:
        return {140, 107, 71, 255};
    case TerrainKind::Hill:
        return {214, 194, 147, 255};
    case TerrainKind::Shore:
        return {241, 226, 180, 255};
    default:
        return {233, 221, 188, 255};
    }
}

Platform::Color32 RadarLook::WithAlpha(Platform::Color32 color, float alpha01) noexcept
{
    // NaN is caught first because std::clamp would pass it through, and converting it to a byte is
    // undefined. The clamp keeps the product within 0 to 255.
    const float alpha = std::isnan(alpha01) ? 0.0f : std::clamp(alpha01, 0.0f, 1.0f);
    // nearbyint rounds halves to even in the default rounding mode.
    color.a = static_cast<uint8_t>(std::nearbyint(alpha * static_cast<float>(color.a)));
    return color;
}

} // namespace Duskvane::UI
