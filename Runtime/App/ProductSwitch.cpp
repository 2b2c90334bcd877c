/*
 * Turns one product variant into program-wide feature flags and reports them as text. Apply sends
 * a single boolean to the view, session and input flags, then records the kind. Line reads the
 * flags back instead of deriving them from the kind, so a flag changed separately shows up;
 * ApplyDefault therefore logs only after applying.
 */
#include "App/ProductSwitch.h"

#include "Contracts/Enums.h"
#include "Interaction/Command/InputFeatures.h"
#include "Platform/Services/Log.h"
#include "Session/SessionFlow.h"
#include "View/ViewFeatures.h"

namespace Duskvane::App
{

std::string ToString(ProductKind kind)
{
    switch (kind)
    {
    case ProductKind::R2:
        return "R2";
    case ProductKind::V3:
        return "V3";
    }
    // Reached only by a value cast from outside the list: 5 gives "5".
    return std::to_string(static_cast<int>(kind));
}

void ProductSwitch::Apply(ProductKind kind) noexcept
{
    // An unlisted kind also switches everything off, yet is stored unchanged and printed by Line
    // as "r2".
    const bool on = kind == ProductKind::V3;
    View::ViewFeatures::SetScreenFlatten(on);
    View::ViewFeatures::SetViewKeys(on);
    View::ViewFeatures::SetPalmPan(on);
    SessionFlow::SetV3Scenarios(on);
    SessionFlow::SetV3FullRules(on);
    Interaction::InputFeatures::SetDeck(on);
    _current = kind;
}

void ProductSwitch::ApplyDefault()
{
    Apply(Default);
    Platform::Log::Info(Line());
}

std::string ProductSwitch::Line()
{
    const auto onOff = [](bool on) { return on ? "on" : "off"; };
    std::string line = "[Product] ";
    line += _current == ProductKind::V3 ? "v3" : "r2";
    line += " flatten=";
    line += onOff(View::ViewFeatures::ScreenFlatten());
    line += " keys=";
    line += onOff(View::ViewFeatures::ViewKeys());
    line += " palm=";
    line += onOff(View::ViewFeatures::PalmPan());
    line += " scenarios=";
    line += SessionFlow::V3Scenarios() ? "v3" : "r2";
    line += " deck=";
    line += onOff(Interaction::InputFeatures::Deck());
    line += " rules=";
    line += SessionFlow::RulesetIdFor(ScenarioRole::Match);
    return line;
}

} // namespace Duskvane::App
