#pragma once
// The message building that both tiers of the scenario validator share: a problem's text is its
// pieces (literal text, numbers, cells, points and enumeration names) joined with nothing between.
// Internal to ScenarioValidator's source files.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/Text.h"

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::ScenarioValidatorText
{

// One piece of a message: literal text, a number, or a value with its own text form.
inline void AppendPiece(std::string& out, std::string_view piece)
{
    out += piece;
}

inline void AppendPiece(std::string& out, const char* piece)
{
    out += piece;
}

inline void AppendPiece(std::string& out, const std::string& piece)
{
    out += piece;
}

template <std::integral T>
void AppendPiece(std::string& out, T value)
{
    out += IntegerText(value);
}

inline void AppendPiece(std::string& out, GridCell cell)
{
    out += cell.ToString();
}

inline void AppendPiece(std::string& out, LogicalPoint point)
{
    out += point.ToString();
}

inline void AppendPiece(std::string& out, TerrainKind kind)
{
    out += ToString(kind);
}

inline void AppendPiece(std::string& out, EntityType type)
{
    out += ToString(type);
}

inline void AppendPiece(std::string& out, Side side)
{
    out += ToString(side);
}

inline void AppendPiece(std::string& out, ObjectiveKind kind)
{
    out += ToString(kind);
}

// The pieces joined with nothing between them.
template <typename... Pieces>
std::string Compose(const Pieces&... pieces)
{
    std::string out;
    (AppendPiece(out, pieces), ...);
    return out;
}

// Adds the message made of the pieces to the list.
template <typename... Pieces>
void Report(std::vector<std::string>& errors, const Pieces&... pieces)
{
    errors.push_back(Compose(pieces...));
}

} // namespace Duskvane::ScenarioValidatorText
