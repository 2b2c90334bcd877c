#pragma once
// How many live effects show each kind of thing, for the debug readouts and tests.

#include <array>
#include <cstdint>
#include <string_view>

namespace Duskvane::Presentation
{

struct FxCensus
{
    static constexpr int32_t Count = 12;
    static constexpr std::array<std::string_view, Count> Names{"flash", "tracer",   "rocket",    "trail",
                                                               "shell", "fireball", "shockwave", "debris",
                                                               "smoke", "flames",   "wreck",     "scorch"};

    int32_t Flash = 0;
    int32_t Tracer = 0;
    int32_t Rocket = 0;
    int32_t Trail = 0;
    int32_t Shell = 0;
    int32_t Fireball = 0;
    int32_t Shockwave = 0;
    int32_t Debris = 0;
    int32_t Smoke = 0;
    int32_t Flames = 0;
    int32_t Wreck = 0;
    int32_t Scorch = 0;

    // The k-th field in the order of Names; 0 for any other k.
    int32_t CountAt(int32_t k) const noexcept;

    friend bool operator==(const FxCensus&, const FxCensus&) = default;
};

} // namespace Duskvane::Presentation
