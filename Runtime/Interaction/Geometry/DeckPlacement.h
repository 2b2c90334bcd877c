#pragma once
// Re-lays a deck layout so that its keys coincide with the drawn deck, whose place is known by
// three table points (origin, +X end, +Z end). Touches use the drawn rectangles, not the planned
// ones. While the drawn deck does not move, the previous placement is handed back as the same
// object, so a frame's placement allocates nothing and callers compare layouts by identity.

#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Geometry/TablePoint.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Duskvane::Interaction
{

class DeckPlacement
{
public:
    DeckPlacement() = delete;

    static constexpr double ScaleTolerance = 0.01; // the drawn deck has unit scale within 1 %
    static constexpr double MoveEpsilonM = 1e-5;   // a smaller shift keeps the previous placement

    static bool TryPlace(const std::shared_ptr<const DeckLayout>& source, const TablePoint& origin,
                         const TablePoint& xEnd, const TablePoint& zEnd,
                         const std::shared_ptr<const DeckLayout>& previous, std::shared_ptr<const DeckLayout>& placed,
                         double alignCos);
    // Same hand, the same tuning object, and screens of equal size within 1e-9.
    static bool SameShape(const DeckLayout& a, const DeckLayout& b) noexcept;
    static std::string PageName(int32_t page);
    // "[Rail] page=Deck0 TabBase=0.0900,-0.1320,..." listing the page's keycaps and the
    // selection panel (the power keys only when shown); absent for no or an invalid layout.
    static std::optional<std::string> KeysLine(const DeckLayout* placed, int32_t page, bool powersVisible);
};

} // namespace Duskvane::Interaction
