/*
 * Gives the opponent AI one ordering routine per build mode. AiBuildSteps::For maps the mode to a
 * shared step object, on which the AI can then ask for a start, test a site and fetch the Build
 * command. The steps hold no state, so each answer comes from the Simulation passed in. In builder
 * mode the site check and the command each pick a builder themselves, so they agree on it only
 * while the simulation stays unchanged between the two calls.
 */
#include "Simulation/Ai/AiBuildSteps.h"

#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Simulation/Battle/Simulation.h"

#include <utility>

namespace Duskvane
{

// =================================================================================================
// Range mode
// =================================================================================================

const RangeBuildStep& RangeBuildStep::Instance() noexcept
{
    static const RangeBuildStep instance{};
    return instance;
}

bool RangeBuildStep::CanStart(const Simulation& sim, Side side) const
{
    return !sim.IsConstructorBusy(side);
}

RejectReason RangeBuildStep::CheckSite(const Simulation& sim, Side side, EntityType structure,
                                       GridCell cell) const
{
    return sim.CheckPlacement(side, structure, cell);
}

std::shared_ptr<const GameCommand> RangeBuildStep::Command(const Simulation& /*sim*/, Side /*side*/,
                                                           std::string id, Issuer issuer, int32_t sequence,
                                                           int32_t targetTick, EntityType structure,
                                                           GridCell cell) const
{
    return GameCommand::Build(std::move(id), issuer, sequence, targetTick, structure, cell);
}

// =================================================================================================
// Builder mode
// =================================================================================================

const BuilderBuildStep& BuilderBuildStep::Instance() noexcept
{
    static const BuilderBuildStep instance{};
    return instance;
}

int32_t BuilderBuildStep::PickBuilder(const Simulation& sim, Side side, EntityType structure, GridCell cell)
{
    const int32_t size = sim.Rules().Structure(structure).FootprintCells;
    return sim.FindIdleBuilder(side, structure, sim.Scenario()->FootprintCenter(cell, size));
}

bool BuilderBuildStep::CanStart(const Simulation& sim, Side side) const
{
    // Whether a builder is idle is not asked here, because that depends on the structure and the
    // cell; CheckSite finds out.
    return !sim.IsConstructorBusy(side);
}

RejectReason BuilderBuildStep::CheckSite(const Simulation& sim, Side side, EntityType structure,
                                         GridCell cell) const
{
    // Must come before the pick, since PickBuilder reads the footprint of the type from the rule
    // set.
    if (!sim.Rules().IsBuildable(structure))
    {
        return RejectReason::MalformedCommand;
    }
    const int32_t builder = PickBuilder(sim, side, structure, cell);
    // 0 means no builder, and the placement check is then not reached.
    if (builder == 0)
    {
        return RejectReason::ConstructorBusy;
    }
    return sim.CheckPlacement(side, structure, cell, builder);
}

std::shared_ptr<const GameCommand> BuilderBuildStep::Command(const Simulation& sim, Side side, std::string id,
                                                             Issuer issuer, int32_t sequence,
                                                             int32_t targetTick, EntityType structure,
                                                             GridCell cell) const
{
    // The pick is passed on even when it is 0, so call this only after CheckSite has answered None
    // for the same side, structure and cell.
    const int32_t builder = PickBuilder(sim, side, structure, cell);
    return GameCommand::Build(std::move(id), issuer, sequence, targetTick, structure, cell, builder);
}

// =================================================================================================
// The choice
// =================================================================================================

const IAiBuildStep& AiBuildSteps::For(BuildMode mode)
{
    switch (mode)
    {
    case BuildMode::Builder:
        return BuilderBuildStep::Instance();
    case BuildMode::Range:
        return RangeBuildStep::Instance();
    }
    // Reached only by a value outside the two cases. The switch has no default label, so a
    // compiler can warn when an enumerator is added without a case.
    throw ModeOutOfRangeError(mode);
}

} // namespace Duskvane
