/*
 * Computes the deck's rectangles once, in the constructor, and answers lookups and hit tests from
 * the stored arrays. Compute checks the tuning and the screen, then either lays out the full strip
 * or hands over to ComputeCompact. Both place keys with Put in deck-local metres, measured from
 * the near-left corner of a right-handed deck. Finish then converts these to table coordinates,
 * mirrors them for a left hand and lists the keys in use, so it must run after the last Put. A
 * key's page mask holds one bit per page, and a zero mask means the key is not laid out.
 */
#include "Interaction/Deck/DeckLayout.h"

#include "Contracts/Text.h"
#include "Interaction/Geometry/MillimetreText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Duskvane::Interaction
{

namespace
{

constexpr double NearRowDepthM = DeckTuning::ViewTrayDepthM;
// The cameo grid housing's margin around its keys: (0.162 - (3 x 0.039 + 0.034)) / 2.
constexpr double CameoGridMarginM = 0.0055;
// Two pitches run from the first key's centre to the third's; the one added width covers the two
// outer halves.
constexpr double ThreeViewKeysM = DeckTuning::ViewKeyWidthM + 2.0 * DeckTuning::ViewKeyPitchM;

} // namespace

DeckLayout::DeckLayout(const TableRect& screenRect, Handedness dominantHand,
                       std::shared_ptr<const DeckTuning> tuning)
    : _screenRect(screenRect), _dominantHand(dominantHand),
      _tuning(tuning ? std::move(tuning) : std::make_shared<const DeckTuning>())
{
    // A failure leaves its message in _error, and Clear then drops keys, pages and housings so
    // that lookups find nothing.
    _error = Compute();
    if (_error)
    {
        Clear();
    }
}

DeckLayout DeckLayout::ForScreenWidth(double widthM, Handedness dominantHand,
                                      std::shared_ptr<const DeckTuning> tuning, double nearLeftU, double nearV)
{
    return DeckLayout(ScreenRectForWidth(widthM, nearLeftU, nearV), dominantHand, std::move(tuning));
}

TableRect DeckLayout::ScreenRectForWidth(double widthM, double nearLeftU, double nearV) noexcept
{
    return TableRect::FromMinSize(nearLeftU, nearV, widthM, widthM * 9.0 / 16.0);
}

double DeckLayout::ScreenWidthForInches(double inches) noexcept
{
    // A 16:9 screen has a diagonal of sqrt(16² + 9²) = sqrt(337) units, and an inch is 0.0254 m.
    // For 27 inches: 27 x 0.0254 x 16 / 18.358 gives about 0.598 m.
    return inches * 0.0254 * 16.0 / std::sqrt(337.0);
}

void DeckLayout::Clear() noexcept
{
    _count = 0;
    _pages = 0;
    _rects.fill(TableRect{});
    _pageMask.fill(0);
    _laidOut.fill(DeckKey::None);
    _housings.fill(TableRect{});
    _contentRect = TableRect{};
    _viewKeyOffsetM = 0.0;
}

DeckKey DeckLayout::GetKey(int32_t index) const noexcept
{
    return index >= 0 && index < _count ? _laidOut[static_cast<size_t>(index)] : DeckKey::None;
}

bool DeckLayout::Has(DeckKey key) const noexcept
{
    const int i = static_cast<int>(key);
    // The range is tested before the mask is read, so None and undefined values are refused
    // without indexing past the array.
    return i >= 1 && i <= KeyKinds && _pageMask[static_cast<size_t>(i)] != 0;
}

int DeckLayout::Index(DeckKey key) noexcept
{
    const int i = static_cast<int>(key);
    // Undefined values share slot 0 with None, which keeps the result usable as an index into a
    // table of DeckKeyCount entries.
    return i < DeckKeyCount ? i : 0;
}

TableRect DeckLayout::Rect(DeckKey key) const noexcept
{
    return Has(key) ? _rects[static_cast<size_t>(key)] : TableRect{};
}

bool DeckLayout::TryGetRect(DeckKey key, TableRect& rect) const noexcept
{
    rect = Rect(key);
    return Has(key);
}

bool DeckLayout::IsOnPage(DeckKey key, int32_t page) const noexcept
{
    const int i = static_cast<int>(key);
    if (page < 0 || page >= _pages || i < 1 || i > KeyKinds)
    {
        return false;
    }
    return (_pageMask[static_cast<size_t>(i)] >> page & 1) != 0;
}

bool DeckLayout::IsOnEveryPage(DeckKey key) const noexcept
{
    // Needed for an empty layout: with no pages the wanted mask is 0, and every key would
    // otherwise match it.
    if (!Has(key))
    {
        return false;
    }
    // One bit for each page in use: 1 page gives 1, 2 pages give 3, 7 pages give 127. Masking with
    // it lets a key stored with AllPages (3) pass on a one-page deck too.
    const unsigned every = (1u << _pages) - 1u;
    return (_pageMask[static_cast<size_t>(key)] & every) == every;
}

TableRect DeckLayout::Housing(DeckHousingId id) const noexcept
{
    const auto i = static_cast<size_t>(id);
    return i < _housings.size() ? _housings[i] : TableRect{};
}

DeckKey DeckLayout::HitTest(const TablePoint& p, int32_t page) const noexcept
{
    if (page < 0 || page >= _pages || !p.IsFinite())
    {
        return DeckKey::None;
    }
    // Keys are tried in ascending order, so a point on an edge shared by two keys goes to the one
    // with the lower value. Keys of other pages may lie at the same spot, hence the page bit is
    // tested along with the rectangle.
    for (int32_t i = 0; i < _count; ++i)
    {
        const DeckKey key = _laidOut[static_cast<size_t>(i)];
        if ((_pageMask[static_cast<size_t>(key)] >> page & 1) != 0 && _rects[static_cast<size_t>(key)].Contains(p))
        {
            return key;
        }
    }
    return DeckKey::None;
}

DeckKey DeckLayout::HitTest(double u, double v, int32_t page) const noexcept
{
    return HitTest(TablePoint(u, v), page);
}

bool DeckLayout::IsKeycap(DeckKey key) noexcept
{
    const int i = static_cast<int>(key);
    // Radar, selection panel, economy and star rank have rectangles and can be hit, but they are
    // not pressed as keys; DeckController answers them with nothing.
    return i >= 1 && i <= KeyKinds && key != DeckKey::Radar && key != DeckKey::SelectionPanel &&
           key != DeckKey::Economy && key != DeckKey::StarRank;
}

bool DeckLayout::IsViewKey(DeckKey key) noexcept
{
    return key >= DeckKey::ViewScreen && key <= DeckKey::ViewDive;
}

bool DeckLayout::IsCameo(DeckKey key) noexcept
{
    return key >= DeckKey::Cameo0 && key <= DeckKey::Cameo7;
}

bool DeckLayout::IsPower(DeckKey key) noexcept
{
    return key == DeckKey::Power0 || key == DeckKey::Power1;
}

bool DeckLayout::IsIsolated(DeckKey key) noexcept
{
    // Relies on the three view keys and Pause having consecutive values, 21 to 24. A key inserted
    // between them would count as isolated as well.
    return key >= DeckKey::ViewScreen && key <= DeckKey::Pause;
}

int DeckLayout::CameoIndex(DeckKey key) noexcept
{
    return IsCameo(key) ? static_cast<int>(key) - static_cast<int>(DeckKey::Cameo0) : -1;
}

DeckKey DeckLayout::Cameo(int slot) noexcept
{
    return slot >= 0 && slot < 8 ? static_cast<DeckKey>(static_cast<int>(DeckKey::Cameo0) + slot) : DeckKey::None;
}

double DeckLayout::NearRowWidth(int slots) const noexcept
{
    const DeckTuning& t = *_tuning;
    // From right to left: pause, an isolation gap, the three view keys, another isolation gap,
    // then the cluster with one spacing fewer than it has slots.
    return t.KeyWidthM + t.IsolationM + ThreeViewKeysM + t.IsolationM + slots * t.KeyWidthM +
           (slots - 1) * t.KeySpacingM;
}

bool DeckLayout::Finite(double v) noexcept
{
    return std::isfinite(v);
}

std::string DeckLayout::Mm(double metres)
{
    return MillimetreText(metres);
}

std::string DeckLayout::ToString() const
{
    if (!IsValid())
    {
        return "DeckLayout invalid: " + *_error;
    }
    return "DeckLayout " + Mm(_screenRect.SizeU()) + " " + Interaction::ToString(_dominantHand) +
           " pages=" + IntegerText(_pages) + " deck=" + _deckRect.ToString() + " viewKeyOffset=" +
           Mm(_viewKeyOffsetM);
}

TableRect DeckLayout::ToTable(const TableRect& local) const noexcept
{
    const double minV = _deckRect.MinV + local.MinV;
    const double maxV = _deckRect.MinV + local.MaxV;
    // A left-handed deck is measured back from its far U edge, and the two U edges swap so that
    // the minimum stays the smaller. On a deck from 0 to 1, local 0.1 to 0.2 becomes 0.8 to 0.9. V
    // is not mirrored.
    if (_dominantHand == Handedness::Left)
    {
        return {_deckRect.MaxU - local.MaxU, minV, _deckRect.MaxU - local.MinU, maxV};
    }
    return {_deckRect.MinU + local.MinU, minV, _deckRect.MinU + local.MaxU, maxV};
}

void DeckLayout::Put(DeckKey key, const TableRect& local, uint8_t mask) noexcept
{
    // The rectangle stays deck-local until Finish converts it. A second Put for the same key
    // replaces both its place and its pages, so a key has one rectangle whatever page it is on.
    _rects[static_cast<size_t>(key)] = local;
    _pageMask[static_cast<size_t>(key)] = mask;
}

void DeckLayout::SetHousing(DeckHousingId id, const TableRect& local) noexcept
{
    _housings[static_cast<size_t>(id)] = local;
}

TableRect DeckLayout::Centred(double x, double z, double w, double d) noexcept
{
    return {x - w / 2.0, z - d / 2.0, x + w / 2.0, z + d / 2.0};
}

void DeckLayout::Finish(bool housingsInBounds) noexcept
{
    _count = 0;
    bool any = false;
    TableRect bounds;
    const auto grow = [&](const TableRect& r) {
        // The first rectangle replaces the bounds instead of joining them; a union with the zero
        // rectangle would stretch them to the table's origin.
        bounds = any ? TableRect::Union(bounds, r) : r;
        any = true;
    };
    for (int i = 1; i <= KeyKinds; ++i)
    {
        if (_pageMask[static_cast<size_t>(i)] == 0)
        {
            continue;
        }
        TableRect& rect = _rects[static_cast<size_t>(i)];
        // Converted in place, so running Finish twice on the same layout would shift the keys
        // twice.
        rect = ToTable(rect);
        _laidOut[static_cast<size_t>(_count++)] = static_cast<DeckKey>(i);
        grow(rect);
    }
    // The compact deck sets no housings. Converting its zero rectangles would turn them into
    // points at a deck corner and add those to the bounds.
    if (housingsInBounds)
    {
        for (TableRect& housing : _housings)
        {
            housing = ToTable(housing);
            grow(housing);
        }
    }
    _contentRect = bounds;
}

std::optional<std::string> DeckLayout::Compute()
{
    const DeckTuning& t = *_tuning;
    // Zero is allowed and means the screen's own width. Tested before the compact branch because
    // both layouts use it.
    if (!Finite(t.WidthM) || t.WidthM < 0.0)
    {
        return "invalid deck width";
    }
    if (t.Compact)
    {
        return ComputeCompact();
    }

    const double dp = t.DepthM;
    const double e = t.EdgeInsetM;
    const double g = t.GroupGapM;
    const double ks = t.KeySpacingM;
    const double iso = t.IsolationM;
    const double kw = t.KeyWidthM;
    const double kd = t.KeyDepthM;
    const double fields[] = {dp,
                             t.ScreenGapM,
                             e,
                             g,
                             ks,
                             iso,
                             kw,
                             kd,
                             t.MaxViewKeyOffsetM,
                             t.SelectionMinWidthM,
                             t.SelectionMaxWidthM,
                             t.EconomyMinWidthM,
                             t.EconomyMaxWidthM,
                             t.StarChipWidthM,
                             t.StarChipDepthM};
    // Finiteness is tested first because comparisons with NaN are false, so a NaN would slip
    // through the range tests after it.
    if (!std::all_of(std::begin(fields), std::end(fields), Finite) || dp <= 0.0 || t.ScreenGapM < 0.0 ||
        e < 0.0 || g < 0.0 || ks < 0.0 || iso < ks || kw < DeckTuning::MinKeySizeM - Epsilon ||
        kd < DeckTuning::MinKeySizeM - Epsilon || t.MaxViewKeyOffsetM <= 0.0 || t.SelectionMinWidthM <= 0.0 ||
        t.SelectionMaxWidthM < t.SelectionMinWidthM || t.EconomyMinWidthM <= 0.0 ||
        t.EconomyMaxWidthM < t.EconomyMinWidthM || t.StarChipWidthM <= 0.0 || t.StarChipDepthM <= 0.0)
    {
        return "invalid deck tuning";
    }

    const TablePoint centre = _screenRect.Center();
    // Written as !(size > 0) so that a NaN size is refused along with zero and negative ones.
    if (!centre.IsFinite() || !Finite(_screenRect.MinU) || !Finite(_screenRect.MinV) ||
        !Finite(_screenRect.MaxU) || !Finite(_screenRect.MaxV) || !(_screenRect.SizeU() > 0.0) ||
        !(_screenRect.SizeV() > 0.0))
    {
        return "screen rectangle must be finite and non-empty";
    }

    const double w = t.WidthM > 0.0 ? t.WidthM : _screenRect.SizeU();
    // The size test above lets an infinite width through, so the chosen width is tested again.
    if (!Finite(w))
    {
        return "invalid deck width";
    }
    // The deck is centred on the screen in U and lies before its near edge, with the screen gap
    // between them.
    _deckRect = TableRect::FromMinSize(centre.U - w / 2.0, _screenRect.MinV - t.ScreenGapM - dp, w, dp);

    // Depth bands: the near row from the near edge, the upper band above it.
    const double far = dp - e;
    const double zN = e + NearRowDepthM / 2.0;
    const double top = e + NearRowDepthM + g;
    const double zU = (top + far) / 2.0;
    const double r = std::max(DeckTuning::ViewKeyDepthM, kd);
    // Three depths must fit: the powers housing in the upper band, and the cameo grid and the
    // rimmed radar between the two edge insets. Epsilon lets an exact fit pass despite rounding.
    if (far - top < DeckTuning::PowersDepthM - Epsilon || dp - 2.0 * e + Epsilon < DeckTuning::CameoGridDepthM ||
        dp - 2.0 * e + Epsilon < DeckTuning::RadarWindowDepthM + 2.0 * DeckTuning::RadarRimM)
    {
        return "deck too shallow: " + Mm(dp) + " deep";
    }
    // Measures from the near edge of the power faces to the far edge of the deepest near-row key,
    // so that reaching for one does not press the other.
    if ((zU - DeckTuning::PowerFaceRadiusM) - (zN + r / 2.0) < iso - Epsilon)
    {
        return "deck too shallow to isolate the power keys from the near row: " + Mm(dp) + " deep";
    }

    // Widths.
    const double radarHousingW = DeckTuning::RadarWindowWidthM + 2.0 * DeckTuning::RadarRimM;
    const double left = radarHousingW + g + kw + g + DeckTuning::CameoGridWidthM;
    // The group gap and the grid's margin already separate the cameo keys from the near row; this
    // is what is still missing to full isolation. With isolation 0.020 and gap 0.008 it is 0.020 -
    // 0.008 - 0.0055 = 0.0065.
    const double extra = std::max(0.0, iso - g - CameoGridMarginM);
    const double panels = 3.0 * g + DeckTuning::PowersWidthM + t.StarChipWidthM;
    // The preferred width of the right-hand block: enough for both panels at their widest and for
    // a near row with all four cluster keys on one page.
    double block = std::max(panels + t.SelectionMaxWidthM + t.EconomyMaxWidthM, extra + NearRowWidth(4));
    // The second limit is the block's end when the ViewDive centre sits exactly MaxViewKeyOffsetM
    // right of the middle. On a wide deck it wins over the edge inset and keeps the view keys near
    // the screen's centre.
    const double rightEnd =
        std::min(w - e, w / 2.0 + t.MaxViewKeyOffsetM + kw + iso + DeckTuning::ViewKeyWidthM / 2.0);
    double s = 0.0;
    double a = 0.0;
    // With room to spare, the block keeps its preferred width, ends at rightEnd, and the left
    // group sits right beside it. Otherwise the left group is pinned to the edge inset and the
    // block shrinks to what remains, to be checked below.
    if (rightEnd - (block + left + g) >= e - Epsilon)
    {
        s = rightEnd - block;
        a = s - g - left;
    }
    else
    {
        a = e;
        s = e + left + g;
        block = rightEnd - s;
    }

    // Pages: as many cluster slots as fit beside the cameo grid.
    int slots = 0;
    for (int n = 4; n >= 2; --n)
    {
        if (extra + NearRowWidth(n) <= block + Epsilon)
        {
            slots = n;
            break;
        }
    }
    if (slots == 0)
    {
        return "deck too narrow: " + Mm(w) + " cannot hold the near row (needs " + Mm(extra + NearRowWidth(3)) +
               " beside the cameo grid)";
    }
    // With fewer than four slots, one is given up to the page key. Four slots hold all four keys
    // on 1 page; three leave 2 per page, so 2 pages; two leave 1 per page, which makes 4 pages and
    // is refused below. That is why the width message above quotes three slots.
    const int perPage = slots == 4 ? 4 : slots - 1;
    const int pages = (4 + perPage - 1) / perPage;
    // AllPages covers pages 0 and 1 only, so a third page would lack the keys that are meant to
    // stay put.
    if (pages >= 3)
    {
        return "deck too narrow: " + Mm(w) + " would need " + IntegerText(pages) + " pages";
    }
    const double panelsMin = panels + t.SelectionMinWidthM + t.EconomyMinWidthM;
    // Matters when the block was shrunk: the near row may fit while the panels, even at their
    // narrowest, do not.
    if (block < panelsMin - Epsilon)
    {
        return "deck too narrow: " + Mm(w) + " cannot hold the panels and powers (needs " + Mm(panelsMin) +
               " beside the cameo grid)";
    }

    // Placing, in deck-local coordinates.
    _pages = pages;
    const double c = dp / 2.0;
    const double cameoRow = DeckTuning::CameoPitchZM / 2.0;
    Put(DeckKey::Radar, Centred(a + radarHousingW / 2.0, c, DeckTuning::RadarWindowWidthM, DeckTuning::RadarWindowDepthM),
        AllPages);
    SetHousing(DeckHousingId::Radar,
               Centred(a + radarHousingW / 2.0, c, radarHousingW,
                       DeckTuning::RadarWindowDepthM + 2.0 * DeckTuning::RadarRimM));

    const double grid = a + radarHousingW + g + kw + g;
    const double gridMid = grid + DeckTuning::CameoGridWidthM / 2.0;
    SetHousing(DeckHousingId::CameoGrid, Centred(gridMid, c, DeckTuning::CameoGridWidthM, DeckTuning::CameoGridDepthM));
    for (int i = 0; i < 4; ++i)
    {
        // The four columns sit -1.5, -0.5, 0.5 and 1.5 pitches from the grid's middle. Cameos 0 to
        // 3 form the far row and 4 to 7 the near one, and the two tabs line up with these rows.
        const double x = gridMid + (i - 1.5) * DeckTuning::CameoPitchXM;
        Put(Cameo(i), Centred(x, c + cameoRow, DeckTuning::CameoKeyWidthM, DeckTuning::CameoKeyDepthM), AllPages);
        Put(Cameo(i + 4), Centred(x, c - cameoRow, DeckTuning::CameoKeyWidthM, DeckTuning::CameoKeyDepthM), AllPages);
    }
    const double tabX = grid - g - kw / 2.0;
    Put(DeckKey::TabBase, Centred(tabX, c + cameoRow, kw, kd), AllPages);
    Put(DeckKey::TabArmy, Centred(tabX, c - cameoRow, kw, kd), AllPages);

    const double spread = (t.SelectionMaxWidthM - t.SelectionMinWidthM) + (t.EconomyMaxWidthM - t.EconomyMinWidthM);
    // Both panels grow by the same fraction of their own range. If they can grow by 0.10 and 0.04
    // and 0.07 is spare, f is 0.07 / 0.14 = 0.5, adding 0.05 and 0.02. A zero range would divide
    // by zero, so it gives 0.
    const double f = spread > 0.0 ? std::min(1.0, std::max(0.0, block - panelsMin) / spread) : 0.0;
    const double s1 = s + t.SelectionMinWidthM + (t.SelectionMaxWidthM - t.SelectionMinWidthM) * f;
    Put(DeckKey::SelectionPanel, {s, top, s1, far}, AllPages);
    Put(DeckKey::Economy,
        {s1 + g, top, s1 + g + t.EconomyMinWidthM + (t.EconomyMaxWidthM - t.EconomyMinWidthM) * f, far}, AllPages);

    // The upper band's star chip and powers are placed from this end leftwards, as is the near
    // row, so both finish flush on the right.
    const double end = s + block;
    Put(DeckKey::StarRank, Centred(end - t.StarChipWidthM / 2.0, zU, t.StarChipWidthM, t.StarChipDepthM), AllPages);
    const double xP = end - t.StarChipWidthM - g - DeckTuning::PowersWidthM / 2.0;
    SetHousing(DeckHousingId::Powers, Centred(xP, zU, DeckTuning::PowersWidthM, DeckTuning::PowersDepthM));
    const double powerKey = 2.0 * DeckTuning::PowerFaceRadiusM;
    Put(DeckKey::Power0, Centred(xP - DeckTuning::PowerPitchM / 2.0, zU, powerKey, powerKey), AllPages);
    Put(DeckKey::Power1, Centred(xP + DeckTuning::PowerPitchM / 2.0, zU, powerKey, powerKey), AllPages);

    Put(DeckKey::Pause, {end - kw, zN - kd / 2.0, end, zN + kd / 2.0}, AllPages);
    const double xD = end - kw - iso - DeckTuning::ViewKeyWidthM / 2.0;
    Put(DeckKey::ViewDive, Centred(xD, zN, DeckTuning::ViewKeyWidthM, DeckTuning::ViewKeyDepthM), AllPages);
    Put(DeckKey::ViewHolo, Centred(xD - DeckTuning::ViewKeyPitchM, zN, DeckTuning::ViewKeyWidthM, DeckTuning::ViewKeyDepthM),
        AllPages);
    Put(DeckKey::ViewScreen,
        Centred(xD - 2.0 * DeckTuning::ViewKeyPitchM, zN, DeckTuning::ViewKeyWidthM, DeckTuning::ViewKeyDepthM), AllPages);
    SetHousing(DeckHousingId::ViewTray,
               Centred(xD - DeckTuning::ViewKeyPitchM, zN, DeckTuning::ViewTrayWidthM, DeckTuning::ViewTrayDepthM));
    // Taken in local coordinates, before mirroring, so the value is the same for either hand.
    _viewKeyOffsetM = xD - w / 2.0;

    // Works out to end minus NearRowWidth(slots). The slot search made sure this is at least extra
    // past the block's start, which keeps the cluster isolated from the cameos.
    const double x0 = (xD - 2.0 * DeckTuning::ViewKeyPitchM - DeckTuning::ViewKeyWidthM / 2.0) - iso -
                      (slots * kw + (slots - 1) * ks);
    for (int j = 0; j < static_cast<int>(ClusterOrder.size()); ++j)
    {
        // With 2 keys per page, Alert and All take page 0, while ZoomOut and ZoomIn take the same
        // two places on page 1.
        const int page = j / perPage;
        const int slot = j % perPage;
        const double kx = x0 + (kw + ks) * slot;
        Put(ClusterOrder[static_cast<size_t>(j)], {kx, zN - kd / 2.0, kx + kw, zN + kd / 2.0},
            static_cast<uint8_t>(1u << page));
    }
    if (pages == 2)
    {
        // The page key takes the slot after the cluster keys and is on both pages, so repeated
        // taps flip back and forth without moving the finger.
        const double kx = x0 + (kw + ks) * perPage;
        Put(DeckKey::Page, {kx, zN - kd / 2.0, kx + kw, zN + kd / 2.0}, AllPages);
    }
    Finish(true);
    return std::nullopt;
}

std::optional<std::string> DeckLayout::ComputeCompact()
{
    // Besides the Compact flag, only the width and the screen gap are read from the tuning; the
    // other sizes are fixed, so the full deck's tuning checks are not needed.
    const DeckTuning& t = *_tuning;
    const TablePoint centre = _screenRect.Center();
    const double sw = _screenRect.SizeU();
    const double sd = _screenRect.SizeV();
    const double w = t.WidthM > 0.0 ? t.WidthM : sw;
    if (!centre.IsFinite() || !(sw > 0.0) || !Finite(sw) || !(sd > 0.0) || !Finite(sd) || !Finite(w) ||
        w < DeckTuning::CompactMinWidthM - Epsilon || !Finite(t.ScreenGapM) || t.ScreenGapM < 0.0)
    {
        return "compact controls need a finite screen and at least " + Mm(DeckTuning::CompactMinWidthM) +
               " deck width";
    }
    _deckRect = TableRect::FromMinSize(centre.U - w / 2.0, _screenRect.MinV - t.ScreenGapM - DeckTuning::CompactDepthM,
                                       w, DeckTuning::CompactDepthM);
    _pages = CompactPages;

    // The view keys span 0.12 from x, and the ViewDive centre stays within 0.3 of the middle.
    const double x = std::min(w - DeckTuning::DefaultEdgeInsetM - ThreeViewKeysM,
                              w / 2.0 + DeckTuning::DefaultMaxViewKeyOffsetM - (ThreeViewKeysM - DeckTuning::ViewKeyWidthM / 2.0));
    // Bits 0 to 6, one for each of the seven pages; AllPages would reach just the first two.
    constexpr uint8_t every = 127;
    const auto page = [](int p) { return static_cast<uint8_t>(1u << p); };
    const auto cell = [](int column, bool farRow) {
        // Columns are 0.040 apart and keys 0.034 wide, leaving 0.006 between them. Column 2 spans
        // 0.084 to 0.118; the near row spans 0.003 to 0.033 in depth and the far row 0.039 to
        // 0.069.
        return TableRect::FromMinSize(0.004 + 0.04 * column, farRow ? 0.039 : 0.003, 0.034, 0.03);
    };
    for (int i = 0; i < 3; ++i)
    {
        // Stepping by i relies on ViewScreen, ViewHolo and ViewDive having consecutive values.
        Put(static_cast<DeckKey>(static_cast<int>(DeckKey::ViewScreen) + i),
            TableRect::FromMinSize(x + DeckTuning::ViewKeyPitchM * i, 0.001, DeckTuning::ViewKeyWidthM,
                                   DeckTuning::ViewKeyDepthM),
            every);
    }
    Put(DeckKey::Page, TableRect::FromMinSize(x, 0.039, 0.034, 0.03), every);
    // Page starts level with the first view key, and Pause ends at 0.086 + 0.034 = 0.12, level
    // with the last.
    Put(DeckKey::Pause, TableRect::FromMinSize(x + 0.086, 0.039, 0.034, 0.03), every);
    Put(DeckKey::TabBase, cell(0, true), page(0) | page(1));
    Put(DeckKey::TabArmy, cell(1, true), page(0) | page(1));
    // Pages 0 and 1 have the same shape: two tabs and one cameo in the far row, three cameos in
    // the near row. Cameos 0 to 3 are on the first page and 4 to 7 on the second.
    Put(DeckKey::Cameo0, cell(2, true), page(0));
    Put(DeckKey::Cameo4, cell(2, true), page(1));
    for (int i = 0; i < 3; ++i)
    {
        Put(Cameo(1 + i), cell(i, false), page(0));
        Put(Cameo(5 + i), cell(i, false), page(1));
    }
    // The later groups reuse the same area to the left of the view keys, which works because
    // HitTest looks at one page at a time.
    Put(DeckKey::Radar,
        TableRect::FromMinSize(0.01, 0.0075, DeckTuning::RadarWindowWidthM, DeckTuning::RadarWindowDepthM), page(2));
    Put(DeckKey::All, cell(0, true), page(3));
    Put(DeckKey::Alert, cell(1, true), page(3));
    Put(DeckKey::ZoomOut, cell(0, false), page(3));
    Put(DeckKey::ZoomIn, cell(1, false), page(3));
    Put(DeckKey::SelectionPanel, TableRect::FromMinSize(0.004, 0.004, 0.09, 0.062), page(4));
    Put(DeckKey::StarRank, TableRect::FromMinSize(0.004, 0.042, 0.032, 0.024), page(5));
    Put(DeckKey::Power0, TableRect::FromMinSize(0.004, 0.003, 0.032, 0.032), page(5));
    Put(DeckKey::Power1, TableRect::FromMinSize(0.054, 0.003, 0.032, 0.032), page(5));
    Put(DeckKey::Economy, TableRect::FromMinSize(0.004, 0.02, 0.1, 0.03), page(6));
    Finish(false);

    // Has to follow Finish, since both centres must be in table coordinates. Mirroring flips the
    // sign of the difference for a left hand, and the absolute value removes that.
    _viewKeyOffsetM = std::fabs(Rect(DeckKey::ViewDive).Center().U - _deckRect.Center().U);
    return std::nullopt;
}

} // namespace Duskvane::Interaction
