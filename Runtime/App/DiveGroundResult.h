#pragma once
// The ground under the DIVE vantage, as measured: the height the vantage stands on, the lowest
// terrain under the post, where the measure came from and where its highest sample lay.

#include <string_view>

namespace Duskvane::App
{

struct DiveGroundResult
{
    double GroundL = 0.0;          // ground the vantage stands on, logical metres
    double LowL = 0.0;             // lowest terrain under the post's footprint
    std::string_view Source;       // "field", "plain" or "relief-origin"
    std::string_view HighestAt;    // "footprint", "sight", "centre", or "-" without a field

    // How far the ground lies above the lowest point under the post; 0 unless positive.
    double DropL() const noexcept { return GroundL - LowL > 0.0 ? GroundL - LowL : 0.0; }
};

} // namespace Duskvane::App
