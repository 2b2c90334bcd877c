#pragma once
// Writers of the table UI's changing number texts (counters, costs, clock times, rates,
// fractions, percentages) into character buffers that the views allocate once, so a value
// rewritten every frame costs no allocation. Every writer takes the buffer and a position and
// returns the position after what it wrote; nothing is ever written outside the buffer. A
// clock time, rate, fraction or percentage, a number's digits and a character's UTF-8 bytes
// are written whole or not at all, so a full buffer never shows a cut value ("12:" or "%").

#include <cstdint>
#include <span>
#include <string_view>

namespace Duskvane::UI
{

class CharFormat
{
public:
    CharFormat() = delete;

    // --- Characters and texts ----------------------------------------------------------------
    // Stores c when pos is inside the buffer and answers pos + 1; otherwise answers pos.
    static int32_t Char(std::span<char> buffer, int32_t pos, char c) noexcept;
    // Each character of s in turn, up to the first that does not fit.
    static int32_t Text(std::span<char> buffer, int32_t pos, std::string_view s) noexcept;

    // --- Numbers -------------------------------------------------------------------------------
    // A "-" for a negative value, then the decimal digits when they all fit (the position after
    // the sign when they do not).
    static int32_t Int(std::span<char> buffer, int32_t pos, int32_t value) noexcept;
    // The value clamped to 0..99 as exactly two digits.
    static int32_t Pad2(std::span<char> buffer, int32_t pos, int32_t value) noexcept;
    // The composed values below are written whole or not at all.
    // Minutes, ":" and two-digit seconds ("2:05"); a negative time counts as 0.
    static int32_t Clock(std::span<char> buffer, int32_t pos, int32_t seconds) noexcept;
    // "+" before zero and positive values, the value, "/min".
    static int32_t Rate(std::span<char> buffer, int32_t pos, int32_t perMinute) noexcept;
    // used "/" cap, or used alone when cap is 0 or less.
    static int32_t Fraction(std::span<char> buffer, int32_t pos, int32_t used, int32_t cap) noexcept;
    // The rounded whole percentage of value01 clamped to 0..1 (NaN as 0), then "%".
    static int32_t Percent(std::span<char> buffer, int32_t pos, float value01) noexcept;
};

} // namespace Duskvane::UI
