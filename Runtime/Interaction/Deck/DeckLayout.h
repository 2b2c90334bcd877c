#pragma once
// Where every key, panel and raised housing of the command deck lies on the table. A layout is
// computed once from the screen picture's rectangle, the dominant hand and a tuning, and is
// read-only after that: the table UI builds the deck from it, touches are hit-tested against
// it, and a moved deck is a new layout. One that cannot fit is invalid and says why.
//
// The full deck is a strip in front of the screen: radar, tabs and the cameo grid on the left;
// the panels, powers and star chip over a near row of cluster keys, view keys and pause on the
// right, on one page or two (the cluster then split behind a page key). The compact deck is a
// shallower strip showing one group at a time on seven pages.

#include "Interaction/Deck/DeckKey.h"
#include "Interaction/Deck/DeckTuning.h"
#include "Interaction/Geometry/Handedness.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/TableRect.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Duskvane::Interaction
{

class DeckLayout
{
public:
    static constexpr int KeyKinds = 25;
    static constexpr int MaxPages = 8;
    static constexpr int CompactPages = 7;
    static constexpr double Epsilon = 1e-9;
    static constexpr uint8_t AllPages = 3; // pages 0 and 1
    static constexpr std::array<DeckKey, 4> ClusterOrder{DeckKey::Alert, DeckKey::All, DeckKey::ZoomOut,
                                                         DeckKey::ZoomIn};

    // An absent tuning means a new default one. Never throws: a deck that cannot be laid out is
    // invalid, with no keys and no pages.
    DeckLayout(const TableRect& screenRect, Handedness dominantHand,
               std::shared_ptr<const DeckTuning> tuning = nullptr);

    // The layout under a 16:9 screen of that width whose near-left corner is (nearLeftU, nearV).
    static DeckLayout ForScreenWidth(double widthM, Handedness dominantHand,
                                     std::shared_ptr<const DeckTuning> tuning, double nearLeftU, double nearV);
    static TableRect ScreenRectForWidth(double widthM, double nearLeftU, double nearV) noexcept;
    // The width of a 16:9 screen of that diagonal.
    static double ScreenWidthForInches(double inches) noexcept;

    const TableRect& ScreenRect() const noexcept { return _screenRect; }
    Handedness DominantHand() const noexcept { return _dominantHand; }
    const std::shared_ptr<const DeckTuning>& Tuning() const noexcept { return _tuning; }
    bool IsValid() const noexcept { return !_error.has_value(); }
    const std::optional<std::string>& Error() const noexcept { return _error; }
    const TableRect& DeckRect() const noexcept { return _deckRect; }
    const TableRect& ContentRect() const noexcept { return _contentRect; }
    int32_t Pages() const noexcept { return _pages; }
    double ViewKeyOffsetM() const noexcept { return _viewKeyOffsetM; }
    bool IsCompact() const noexcept { return _tuning->Compact; }
    int32_t Count() const noexcept { return _count; }

    // The index-th laid-out key (ascending key order); None outside 0 .. Count - 1.
    DeckKey GetKey(int32_t index) const noexcept;
    bool Has(DeckKey key) const noexcept;
    static int Index(DeckKey key) noexcept;
    // The key's table rectangle when laid out, else all zero.
    TableRect Rect(DeckKey key) const noexcept;
    bool TryGetRect(DeckKey key, TableRect& rect) const noexcept;
    bool IsOnPage(DeckKey key, int32_t page) const noexcept;
    bool IsOnEveryPage(DeckKey key) const noexcept;
    // All zero for an unknown id and for every housing of the compact deck.
    TableRect Housing(DeckHousingId id) const noexcept;

    // The first laid-out key on that page whose rectangle holds the point, edges included.
    DeckKey HitTest(const TablePoint& p, int32_t page) const noexcept;
    DeckKey HitTest(double u, double v, int32_t page) const noexcept;

    static bool IsKeycap(DeckKey key) noexcept;
    static bool IsViewKey(DeckKey key) noexcept;
    static bool IsCameo(DeckKey key) noexcept;
    static bool IsPower(DeckKey key) noexcept;
    static bool IsIsolated(DeckKey key) noexcept;
    static int CameoIndex(DeckKey key) noexcept;
    static DeckKey Cameo(int slot) noexcept;

    // The near row's width with `slots` cluster slots.
    double NearRowWidth(int slots) const noexcept;

    static bool Finite(double v) noexcept;
    // "261 mm", "331.5 mm": one decimal, halves to even.
    static std::string Mm(double metres);

    std::string ToString() const;

private:
    std::optional<std::string> Compute();
    std::optional<std::string> ComputeCompact();
    void Clear() noexcept;
    TableRect ToTable(const TableRect& local) const noexcept;
    void Put(DeckKey key, const TableRect& local, uint8_t mask) noexcept;
    void SetHousing(DeckHousingId id, const TableRect& local) noexcept;
    static TableRect Centred(double x, double z, double w, double d) noexcept;
    void Finish(bool housingsInBounds) noexcept;

    TableRect _screenRect;
    Handedness _dominantHand;
    std::shared_ptr<const DeckTuning> _tuning;
    std::optional<std::string> _error;
    TableRect _deckRect;
    TableRect _contentRect;
    int32_t _pages = 1;
    double _viewKeyOffsetM = 0.0;

    std::array<TableRect, DeckKeyCount> _rects{};
    std::array<uint8_t, DeckKeyCount> _pageMask{};
    std::array<DeckKey, KeyKinds> _laidOut{};
    std::array<TableRect, DeckHousingIdCount> _housings{};
    int32_t _count = 0;
};

} // namespace Duskvane::Interaction
