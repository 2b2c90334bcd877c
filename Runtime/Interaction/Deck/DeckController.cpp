/*
 * Sorts a deck tap through a chain of early returns, so the order of the tests decides which
 * answer wins when several apply. Tap settles pause, halt, view keys and screen movement first,
 * then the navigation keys, and leaves match orders for last. Those go to PowerAction or
 * CameoAction, which read the model through a const reference and turn a slot's state into an
 * order, a refusal or nothing. The rail lookups then tie a build or produce action to its matching
 * rail button.
 */
#include "Interaction/Deck/DeckController.h"

#include "Interaction/Command/InteractionText.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckModel.h"

namespace Duskvane::Interaction
{

DeckAction DeckController::Tap(DeckKey key, DeckModel* model, const DeckTapContext& context) const
{
    if (model == nullptr || !DeckLayout::IsKeycap(key))
    {
        return DeckAction::Nothing(key);
    }
    // Pause comes before the halt test; otherwise a halted match would refuse the very key that
    // resumes it.
    if (key == DeckKey::Pause)
    {
        return context.Halted ? DeckAction::ResumeKey(key) : DeckAction::PauseKey(key);
    }
    if (context.Halted)
    {
        return DeckAction::Refuse(key, InteractionText::Paused, DeckBlock::None, EntityType{});
    }
    // View keys are answered ahead of the Moving test, so a view can still be chosen while other
    // keys are told to wait.
    if (DeckLayout::IsViewKey(key))
    {
        return ViewAction(key);
    }
    if (context.Moving)
    {
        return DeckAction::Refuse(key, InteractionText::Wait, DeckBlock::None, EntityType{});
    }
    switch (key)
    {
    case DeckKey::TabBase:
        model->Tab = DeckTab::Base;
        return DeckAction::SwitchTo(key, DeckTab::Base);
    case DeckKey::TabArmy:
        model->Tab = DeckTab::Army;
        return DeckAction::SwitchTo(key, DeckTab::Army);
    case DeckKey::Alert:
        return model->HasAlert ? DeckAction::Jump(key, model->AlertPoint)
                               : DeckAction::Refuse(key, NoAlertText, DeckBlock::None, EntityType{});
    case DeckKey::ZoomOut:
        return DeckAction::ZoomBy(key, -1);
    case DeckKey::ZoomIn:
        return DeckAction::ZoomBy(key, +1);
    case DeckKey::Page:
        return DeckAction::PageTo(key, model->FlipPage());
    default:
        break;
    }
    // Placed after the switch so that tabs, alert, zoom and paging keep working once the match is
    // over, while All, powers and cameos are refused.
    if (context.MatchOver)
    {
        return DeckAction::Refuse(key, InteractionText::MatchOver, DeckBlock::None, EntityType{});
    }
    if (key == DeckKey::All)
    {
        return DeckAction::All(key);
    }
    if (DeckLayout::IsPower(key))
    {
        return PowerAction(key, *model);
    }
    // Only the eight cameo keys can get this far, as every other keycap has returned above.
    return CameoAction(key, *model, context);
}

DeckAction DeckController::ViewAction(DeckKey key) noexcept
{
    switch (key)
    {
    case DeckKey::ViewHolo:
        return DeckAction::ViewKey(key, View::ViewTarget::Holo, RailButtonId::ViewHolo);
    case DeckKey::ViewDive:
        return DeckAction::ViewKey(key, View::ViewTarget::Dive, RailButtonId::ViewDive);
    default:
        return DeckAction::ViewKey(key, View::ViewTarget::Screen, RailButtonId::ViewScreen);
    }
}

DeckAction DeckController::PowerAction(DeckKey key, const DeckModel& model) noexcept
{
    // Any key but Power0 reads slot 1, so a caller must check IsPower first, as Tap does.
    const int32_t slot = key == DeckKey::Power0 ? 0 : 1;
    const DeckPowerSlot power = model.GetPower(slot);
    if (!model.PowersVisible() || power.Kind == DeckPower::None)
    {
        return DeckAction::Nothing(key);
    }
    if (!power.Unlocked)
    {
        return DeckAction::Refuse(key, PowerLockedText, DeckBlock::None, EntityType{});
    }
    if (power.ReadyNow)
    {
        return DeckAction::PowerKey(key, slot, power.Kind);
    }
    return DeckAction::Refuse(key, PowerNotReadyText, DeckBlock::None, EntityType{});
}

DeckAction DeckController::CameoAction(DeckKey key, const DeckModel& model, const DeckTapContext& context) noexcept
{
    const DeckCameo cameo = model.GetCameo(key);
    if (!cameo.Shown)
    {
        return DeckAction::Nothing(key);
    }
    // Tested before Enabled, so a structure that is also disabled reports the dive as the reason.
    // Units skip this test.
    if (cameo.IsStructure && context.InDive)
    {
        return DeckAction::Refuse(key, InteractionText::NotInDive, DeckBlock::None, cameo.Type);
    }
    if (!cameo.Enabled)
    {
        return DeckAction::Refuse(key, cameo.Reason, cameo.Block, cameo.Type);
    }
    if (cameo.IsStructure)
    {
        // The cameo's actor is passed on only in Builder mode; in other modes the builder id is 0.
        const int32_t builder = model.BuildMode == BuildMode::Builder ? cameo.ActorId : 0;
        return DeckAction::Build(key, cameo.Type, builder, RailBuildKey(cameo.Type));
    }
    return DeckAction::ProduceAt(key, cameo.Type, cameo.ActorId, RailProduceKey(cameo.Type));
}

RailButtonId DeckController::RailBuildKey(EntityType structure) noexcept
{
    switch (structure)
    {
    case EntityType::Foundry:
        return RailButtonId::BuildFoundry;
    case EntityType::Extractor:
        return RailButtonId::BuildExtractor;
    // A structure without a rail button still gets its Build action, just with no button attached.
    default:
        return RailButtonId::None;
    }
}

RailButtonId DeckController::RailProduceKey(EntityType unit) noexcept
{
    switch (unit)
    {
    case EntityType::Skimmer:
        return RailButtonId::ProduceSkimmer;
    case EntityType::Bulwark:
        return RailButtonId::ProduceBulwark;
    case EntityType::Lancer:
        return RailButtonId::ProduceLancer;
    default:
        return RailButtonId::None;
    }
}

} // namespace Duskvane::Interaction
