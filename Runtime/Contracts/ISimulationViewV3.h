#pragma once
// Read access to the rules and economy of the larger rule sets: the rule set in force, build
// modes and builders, producer queues and rally points, caps and income. Callers test whether a
// view offers it (dynamic_cast) and use it only then.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/LogicalPoint.h"
#include "Contracts/ProductionItemView.h"
#include "Contracts/SideCapsView.h"

#include <cstdint>
#include <string>

namespace Duskvane
{

class Ruleset;

class ISimulationViewV3 : public virtual ISimulationView
{
public:
    // The placement check without a builder stays visible beside the one with a builder.
    using ISimulationView::CheckPlacement;

    virtual std::string RulesetId() const = 0;
    virtual const Ruleset& Rules() const = 0;
    virtual int32_t MapWidthMm() const = 0;
    virtual int32_t MapDepthMm() const = 0;

    virtual BuildMode BuildModeOf(Side side) const = 0;
    virtual bool IsBuilderBusy(int32_t builderId) const = 0;
    // An idle builder of the side able to raise the structure, chosen by nearness; 0 when none.
    virtual int32_t FindIdleBuilder(Side side, EntityType structure, LogicalPoint nearPoint) const = 0;
    virtual RejectReason CheckPlacement(Side side, EntityType structure, GridCell cell,
                                        int32_t builderId) const = 0;

    virtual int32_t GetProducerQueueLength(int32_t producerId) const = 0;
    // The item at that place of the producer's queue and true; a zeroed item and false when
    // there is none.
    virtual bool TryGetProducerQueueItem(int32_t producerId, int32_t queueIndex,
                                         ProductionItemView& item) const = 0;
    // The producer's rally point and true; (0, 0) and false when it has none.
    virtual bool TryGetRallyPoint(int32_t producerId, LogicalPoint& point) const = 0;
    virtual int32_t FindLeastBusyProducer(Side side, EntityType unitType) const = 0;

    virtual SideCapsView GetSideCaps(Side side) const = 0;
    virtual int32_t GetIncomeMilliPerTick(Side side) const = 0;

protected:
    ISimulationViewV3() = default;
};

} // namespace Duskvane
