/*
 * Moves a deck layout to where the drawn deck lies on the table and writes out its key rectangles
 * as a line of text. TryPlace checks the source and the drawn axes, then either hands back the
 * previous layout or builds a new one with the source's size, hand and tuning. KeysLine reads a
 * placed layout and lists the keys of one page.
 */
#include "Interaction/Geometry/DeckPlacement.h"

#include "Contracts/Text.h"
#include "Interaction/Geometry/DeckPicture.h"

#include <cmath>

namespace Duskvane::Interaction
{

namespace
{

constexpr double SizeTolerance = 1e-9;

} // namespace

bool DeckPlacement::TryPlace(const std::shared_ptr<const DeckLayout>& source, const TablePoint& origin,
                             const TablePoint& xEnd, const TablePoint& zEnd,
                             const std::shared_ptr<const DeckLayout>& previous,
                             std::shared_ptr<const DeckLayout>& placed, double alignCos)
{
    // Cleared first so that each refusal leaves it empty. It must not be the same variable as
    // source or previous, which are read afterwards.
    placed.reset();
    double scaleX = 0.0;
    double scaleZ = 0.0;
    // IsAligned fills in the scales that the last two tests read, so it has to come before them.
    // Sizes are copied unscaled below, hence the demand for a scale close to 1.
    if (!source || !source->IsValid() || !origin.IsFinite() || !xEnd.IsFinite() || !zEnd.IsFinite() ||
        !DeckPicture::IsAligned(origin, xEnd, zEnd, alignCos, scaleX, scaleZ) ||
        std::fabs(scaleX - 1.0) > ScaleTolerance || std::fabs(scaleZ - 1.0) > ScaleTolerance)
    {
        return false;
    }
    // Returning the same object for tiny moves lets a caller compare pointers to see whether the
    // deck moved. The distance is taken from the previous layout's own corner, so slow drift adds
    // up until it reaches the limit if each result is passed back in.
    if (previous && previous->IsValid() && SameShape(*previous, *source) &&
        std::fabs(previous->DeckRect().MinU - origin.U) < MoveEpsilonM &&
        std::fabs(previous->DeckRect().MinV - origin.V) < MoveEpsilonM)
    {
        placed = previous;
        return true;
    }
    const TableRect& screen = source->ScreenRect();
    // The origin marks the deck's corner, not the screen's, so their offset is kept: screen at
    // 0.10, deck at 0.12 and origin at 0.50 give a screen minimum of 0.48.
    const double minU = origin.U + (screen.MinU - source->DeckRect().MinU);
    const double minV = origin.V + (screen.MinV - source->DeckRect().MinV);
    auto layout = std::make_shared<const DeckLayout>(
        TableRect::FromMinSize(minU, minV, screen.SizeU(), screen.SizeV()), source->DominantHand(), source->Tuning());
    if (!layout->IsValid())
    {
        return false;
    }
    placed = std::move(layout);
    return true;
}

bool DeckPlacement::SameShape(const DeckLayout& a, const DeckLayout& b) noexcept
{
    return a.DominantHand() == b.DominantHand() && a.Tuning() == b.Tuning() &&
           std::fabs(a.ScreenRect().SizeU() - b.ScreenRect().SizeU()) <= SizeTolerance &&
           std::fabs(a.ScreenRect().SizeV() - b.ScreenRect().SizeV()) <= SizeTolerance;
}

std::string DeckPlacement::PageName(int32_t page)
{
    return "Deck" + IntegerText(page);
}

std::optional<std::string> DeckPlacement::KeysLine(const DeckLayout* placed, int32_t page, bool powersVisible)
{
    if (placed == nullptr || !placed->IsValid())
    {
        return std::nullopt;
    }
    std::string line = "[Rail] page=" + PageName(page);
    for (int32_t i = 0; i < placed->Count(); ++i)
    {
        const DeckKey key = placed->GetKey(i);
        // Of the keys that are not keycaps, just the selection panel is listed; power keys are
        // left out while hidden.
        if (!(DeckLayout::IsKeycap(key) || key == DeckKey::SelectionPanel) || !placed->IsOnPage(key, page) ||
            (DeckLayout::IsPower(key) && !powersVisible))
        {
            continue;
        }
        const TableRect r = placed->Rect(key);
        line += " " + ToString(key) + "=" + Fixed(r.MinU, 4) + "," + Fixed(r.MinV, 4) + "," + Fixed(r.MaxU, 4) + "," +
                Fixed(r.MaxV, 4);
    }
    return line;
}

} // namespace Duskvane::Interaction
