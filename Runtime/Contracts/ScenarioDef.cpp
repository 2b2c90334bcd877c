/*
 * Derives a definition for another rule set, editing a private copy before sharing it as const.
 */
#include "Contracts/ScenarioDef.h"

namespace Duskvane
{

std::shared_ptr<const ScenarioDef> ScenarioDef::WithRuleset(std::string_view rulesetId) const
{
    auto copy = std::make_shared<ScenarioDef>(*this);
    copy->RulesetId = std::string(rulesetId);
    return copy;
}

} // namespace Duskvane
