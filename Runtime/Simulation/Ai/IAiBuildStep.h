#pragma once
// How an opponent AI orders a structure under one build mode: placed directly within build range,
// or raised by a builder unit that walks to the site. The AI asks whether it may start a structure,
// whether a site is good, and for the command that orders it.

#include "Contracts/Enums.h"
#include "Contracts/GameCommand.h"
#include "Contracts/GridCell.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Duskvane
{

class Simulation;

class IAiBuildStep
{
public:
    virtual ~IAiBuildStep() = default;

    // The build mode this step serves.
    virtual BuildMode Mode() const noexcept = 0;
    // The side may start a structure now: it has no construction in progress.
    virtual bool CanStart(const Simulation& sim, Side side) const = 0;
    // Structures are raised by builder units.
    virtual bool UsesBuilders() const noexcept = 0;
    // What placing the structure at the cell would answer now; None means it may be ordered.
    virtual RejectReason CheckSite(const Simulation& sim, Side side, EntityType structure,
                                   GridCell cell) const = 0;
    // The Build command that orders the structure at the cell.
    virtual std::shared_ptr<const GameCommand> Command(const Simulation& sim, Side side, std::string id,
                                                       Issuer issuer, int32_t sequence, int32_t targetTick,
                                                       EntityType structure, GridCell cell) const = 0;

protected:
    IAiBuildStep() = default;
    IAiBuildStep(const IAiBuildStep&) = default;
    IAiBuildStep& operator=(const IAiBuildStep&) = default;
};

} // namespace Duskvane
