#pragma once
// One key of a rail page as the table UI draws it: its identity, where it stands on the rail,
// its size, its words and its picture.

#include "UI/RailIcon.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Duskvane::UI
{

struct RailButtonSpec
{
    // The game host passes the key's rail button id.
    int32_t Id = 0;
    // Centre in the rail's frame (x along the rail, z away from the player), metres.
    float CenterX = 0.0f;
    float CenterZ = 0.0f;
    float Width = 0.0f;
    float Depth = 0.0f;
    // May be empty.
    std::string Label;
    // A small second line such as a cost; none is distinct from an empty one.
    std::optional<std::string> Sublabel;
    RailIcon Icon = RailIcon::None;
    RailStyle Style = RailStyle::Key;
};

} // namespace Duskvane::UI
