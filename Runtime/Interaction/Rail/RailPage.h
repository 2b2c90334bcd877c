#pragma once
// The control rail's pages: the interpreter's menu pages, the modal pages and the page shown
// while the battle is halted.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class RailPage : uint8_t
{
    Main = 0,
    Build = 1,
    Produce = 2,
    Modal = 3,
    Candidates = 4,
    Paused = 5,
};
constexpr int RailPageCount = 6;
constexpr bool IsDefined(RailPage value) noexcept
{
    return static_cast<int>(value) < RailPageCount;
}

// The member's name, or the decimal value for anything else.
std::string ToString(RailPage value);

} // namespace Duskvane::Interaction
