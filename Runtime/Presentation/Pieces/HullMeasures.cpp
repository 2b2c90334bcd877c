/*
 * Answers size questions about procedural miniatures from fixed numbers per type. Half length,
 * half width and reach come from one shared record, while heights have their own switch that
 * passes unlisted types on to MiniatureFactory. The edge distance works only on the half sizes it
 * is given, so PieceDims can pass in its stored ones.
 */
#include "Presentation/Pieces/HullMeasures.h"

#include "Contracts/Balance.h"
#include "Presentation/MiniatureFactory.h"

#include <cmath>
#include <limits>

namespace Duskvane::Presentation
{

namespace
{

struct Hull
{
    float halfLength, halfWidth, reach;
};

Hull HullOf(EntityType type) noexcept
{
    switch (type)
    {
    case EntityType::Skimmer: return {12.0f, 5.0f, 13.5f};
    case EntityType::Bulwark: return {13.0f, 8.5f, 13.5f};
    case EntityType::Lancer: return {9.5f, 7.5f, 24.5f};
    default: break;
    }
    // Both tests must hold: a token type that is not a unit gets the square below, with zero
    // reach.
    if (MiniatureFactory::UsesToken(type) && Balance::IsUnit(type))
    {
        return {13.0f, 6.0f, 14.5f};
    }
    return {8.0f, 8.0f, 0.0f};
}

} // namespace

float HullMeasures::HullHalfLengthMm(EntityType type) noexcept
{
    return HullOf(type).halfLength;
}

float HullMeasures::HullHalfWidthMm(EntityType type) noexcept
{
    return HullOf(type).halfWidth;
}

float HullMeasures::MuzzleReachMm(EntityType type) noexcept
{
    return HullOf(type).reach;
}

float HullMeasures::TopMm(EntityType type) noexcept
{
    switch (type)
    {
    case EntityType::Skimmer: return 12.2f;
    case EntityType::Bulwark: return 14.1f;
    case EntityType::Lancer: return 13.0f;
    case EntityType::Core: return 25.0f;
    case EntityType::Foundry: return 18.5f;
    case EntityType::Extractor: return 32.0f;
    default: return MiniatureFactory::TokenTopMm(type);
    }
}

float HullMeasures::HullDistanceMm(float halfLengthMm, float halfWidthMm, float relative) noexcept
{
    const float cs = std::cos(relative);
    const float sn = std::sin(relative);
    const float largest = std::numeric_limits<float>::max();
    // The ray leaves through whichever pair of edges it meets first, hence the smaller distance. A
    // ray nearly parallel to a pair gets the largest float instead of a division by almost zero,
    // and so loses the comparison. With half sizes 12 and 5 at 90 degrees, dl is the largest float
    // and the result is 5.
    const float dl = std::fabs(cs) > 0.001f ? halfLengthMm / std::fabs(cs) : largest;
    const float dw = std::fabs(sn) > 0.001f ? halfWidthMm / std::fabs(sn) : largest;
    return dl < dw ? dl : dw;
}

} // namespace Duskvane::Presentation
