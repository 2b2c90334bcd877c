/*
 * Names the team-mark colours as compile-time constants of a class that cannot be instantiated.
 * The bytes are gamma-encoded, so any contrast or luminance calculation must first decode them
 * through Srgb.
 */
#pragma once
// The team-mark colours the terrain's contrast data are measured against.

#include "Presentation/Terrain/Srgb.h"

namespace Duskvane::Presentation
{

class TeamMarkColors
{
public:
    TeamMarkColors() = delete;

    // Channels are listed as red, green, blue, each from 0 to 255.
    static constexpr Srgb Ceramic{233, 229, 220};
    static constexpr Srgb CeramicShade{201, 196, 184};
    static constexpr Srgb Teal{46, 196, 182};
    static constexpr Srgb Rust{200, 85, 61};
    static constexpr Srgb MarkerRust{224, 98, 63};
    static constexpr Srgb TealLight{159, 255, 244};
    static constexpr Srgb RustLight{255, 179, 138};
    static constexpr Srgb TealEnamel{31, 111, 116};
    static constexpr Srgb RustEnamel{156, 63, 44};
    static constexpr Srgb Backing{11, 20, 22};
    static constexpr Srgb Selection{244, 255, 253};
};

} // namespace Duskvane::Presentation
