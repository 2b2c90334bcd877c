/*
 * Lays out the flat views around a board under two root nodes: the rail root carries the keys and
 * the deck toast, the status root the HUD, the card and the wall toast. Build has to come first,
 * because Place returns at once without a rail root. Place may run again for every new table or
 * layout; it moves the roots and arranges their children but leaves visibility to SetVisible.
 * Toast routing is a flag kept apart from both.
 */
#include "App/TableUi.h"

#include "App/AppMath.h"
#include "Platform/Math/MathFunctions.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "UI/HudView.h"
#include "UI/RailView.h"
#include "UI/ToastView.h"
#include "UI/TutorialCardView.h"

#include <algorithm>

namespace Duskvane::App
{

using Platform::Quaternion;
using Platform::Vector3;

namespace
{

template <typename T>
T* AddChildView(Platform::Scene& scene, std::string name, Platform::SceneNode* parent)
{
    return scene.CreateNode(std::move(name), parent)->AddComponent<T>();
}

} // namespace

void TableUi::Build(Platform::Scene& scene)
{
    // The rail root doubles as the "already built" mark, so a second call adds no second set of
    // nodes.
    if (_railRoot != nullptr)
    {
        return;
    }
    _railRoot = scene.CreateNode("TableRail");
    _rail = AddChildView<UI::RailView>(scene, "RailView", _railRoot);
    _statusRoot = scene.CreateNode("StatusWall");
    _hud = AddChildView<UI::HudView>(scene, "HudView", _statusRoot);
    _card = AddChildView<UI::TutorialCardView>(scene, "TutorialCardView", _statusRoot);
    _wallToast = AddChildView<UI::ToastView>(scene, "ToastView", _statusRoot);
    _deckToast = AddChildView<UI::ToastView>(scene, "DeckToastView", _railRoot);
    // Hiding comes last because SetVisible works through the two roots and skips one that is still
    // null.
    SetVisible(false);
}

void TableUi::Place(const Interaction::TableFrame& frame, const Interaction::BoardLayout& layout,
                    float wallRaiseM, bool clearDeskMap, float deskMapScale)
{
    if (_railRoot == nullptr)
    {
        return;
    }
    // 1. The rail root at the rail rectangle's near-left corner.
    const Platform::Pose rail = AppMath::RailPose(frame, layout);
    _railRoot->SetPose(rail.position, rail.rotation);

    // 2. The rail's size; the keys are rebuilt only when it really changed.
    const Interaction::TableRect railRect = layout.RailRect();
    const float width = static_cast<float>(railRect.SizeU());
    const float depth = static_cast<float>(railRect.SizeV());
    // IsInitialized catches the first placement; later ones compare with the size kept from the
    // placement before, so rounding noise does not rebuild the keys.
    if (!_rail->IsInitialized() || !Platform::Approximately(width, _railWidth) ||
        !Platform::Approximately(depth, _railDepth))
    {
        _rail->Initialize(width, depth);
    }
    _railWidth = width;
    _railDepth = depth;

    // 3. The status wall stands behind the board's far edge, tilted up toward the player.
    const Platform::Pose board = AppMath::BoardPose(frame, layout);
    // The tilt is the right-hand factor, so it turns about the board's own x axis whichever way
    // the table faces.
    const Quaternion wallRotation =
        board.rotation * Quaternion::AngleAxis(-StatusTiltDegrees, Vector3(1.0f, 0.0f, 0.0f));
    // The offset is given in the board's frame and must be rotated before it is added to the
    // board's position.
    Vector3 wallPosition =
        board.position +
        board.rotation * Vector3(0.0f, StatusLiftM, static_cast<float>(layout.BoardSizeV()) + StatusGapM);
    if (wallRaiseM > 0.0f)
    {
        // Moving along the wall's own z slides it up its slope, so the tilt stays the same.
        wallPosition = wallPosition + wallRotation * Vector3(0.0f, 0.0f, wallRaiseM);
    }
    _statusRoot->SetPose(wallPosition, wallRotation);

    // 4. The wall's views at one scale.
    if (!_hud->IsInitialized())
    {
        _hud->Initialize(HudWidth, HudDepth);
    }
    const Vector3 scale(StatusScale, StatusScale, StatusScale);
    _hud->Node().SetLocalScale(scale);
    _card->Node().SetLocalScale(scale);
    _wallToast->Node().SetLocalScale(scale);

    // 5. One row of card and HUD when the wall is wide enough, else the HUD above the card; the
    //    toast one row above either. The HUD's origin is its corner, the others' their centre.
    const float u = static_cast<float>(layout.BoardSizeU());
    // Positions below are in the root's frame, which the views' own scale does not touch, so sizes
    // are scaled by hand: the HUD takes 0.13 x 1.35 = 0.1755 by 0.075 x 1.35 = 0.10125.
    const float hudW = HudWidth * StatusScale;
    const float hudD = HudDepth * StatusScale;
    const float cardW = _card->Size().x * StatusScale;
    const float cardD = _card->Size().y * StatusScale;
    const float toastD = _wallToast->Size().y;
    float rowTop = 0.0f;
    // With a scaled card width of 0.20 the single row needs a board of at least 0.20 + 0.1755 +
    // 0.01 = 0.3855. The card then starts at the left edge and the HUD ends at the right one.
    if (u >= cardW + hudW + RowGap)
    {
        _hud->Node().SetLocalPosition(Vector3(u - hudW, 0.0f, 0.0f));
        _card->Node().SetLocalPosition(Vector3(cardW / 2.0f, 0.0f, cardD / 2.0f));
        rowTop = std::max(cardD, hudD) + RowGap;
    }
    else
    {
        _card->Node().SetLocalPosition(Vector3(u / 2.0f, 0.0f, cardD / 2.0f));
        _hud->Node().SetLocalPosition(Vector3((u - hudW) / 2.0f, 0.0f, cardD + RowGap));
        // The HUD already ends at cardD + RowGap + hudD, so a reserve of 0.02 leaves 0.01 free
        // below the toast.
        rowTop = cardD + hudD + TickerReserveM;
    }
    _wallToast->Node().SetLocalPosition(Vector3(u / 2.0f, 0.0f, toastD * StatusScale / 2.0f + rowTop));

    // 6. The deck toast just beyond the rail, or beyond the desk map when that lies farther.
    const float deckToastD = _deckToast->Size().y;
    float foot = depth + DeckToastGapM;
    if (clearDeskMap && DeskMapToastFootV)
    {
        if (const std::optional<double> mapFoot = DeskMapToastFootV(layout, deskMapScale))
        {
            // The map's foot is a table V; subtracting the rail's MinV brings it into the rail
            // root's frame, where foot is measured.
            foot = std::max(foot, static_cast<float>(*mapFoot - railRect.MinV));
        }
    }
    _deckToast->Node().SetLocalPose(Vector3(width / 2.0f, DeckToastLiftM, foot + deckToastD / 2.0f),
                                    Quaternion::AngleAxis(-DeckToastTiltDegrees, Vector3(1.0f, 0.0f, 0.0f)));

    // 7.
    _placed = true;
}

void TableUi::SetVisible(bool visible)
{
    for (Platform::SceneNode* root : {_railRoot, _statusRoot})
    {
        if (root != nullptr && root->ActiveSelf() != visible)
        {
            root->SetActive(visible);
        }
    }
}

void TableUi::RouteToastsToDeck(bool deck)
{
    // Repeating the current route returns here, so a toast on show is not hidden by it.
    if (deck == _toastsOnDeck)
    {
        return;
    }
    _toastsOnDeck = deck;
    UI::ToastView* unused = deck ? _wallToast : _deckToast;
    if (unused != nullptr)
    {
        unused->Hide();
    }
}

void TableUi::TableToRailLocal(const Interaction::BoardLayout& layout, double u, double v, float& x,
                               float& z) noexcept
{
    const Interaction::TableRect rail = layout.RailRect();
    // Subtracting in double before narrowing keeps the precision of the small offset.
    x = static_cast<float>(u - rail.MinU);
    z = static_cast<float>(v - rail.MinV);
}

} // namespace Duskvane::App
