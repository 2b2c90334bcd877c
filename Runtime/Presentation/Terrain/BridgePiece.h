#pragma once
// One laid piece of a bridge run: which kit piece, where its kit origin sits along the run and
// how far kit x is stretched.

#include <cstdint>

namespace Duskvane::Presentation
{

enum class BridgePieceKind : uint8_t
{
    NearEnd = 0,
    Span = 1,
    FarEnd = 2,
};

struct BridgePiece
{
    BridgePieceKind Kind = BridgePieceKind::Span;
    double OriginM = 0.0;
    double ScaleX = 1.0;

    BridgePiece() = default;
    BridgePiece(BridgePieceKind kind, double originM, double scaleX) noexcept : Kind(kind), OriginM(originM), ScaleX(scaleX) {}

    // The far end is the end piece turned by half a turn: kit x runs backwards, kit z reversed.
    bool Turned() const noexcept { return Kind == BridgePieceKind::FarEnd; }
};

} // namespace Duskvane::Presentation
