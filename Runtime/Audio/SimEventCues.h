#pragma once
// What the battle of the smaller rule set sounds like: the cue of each simulation event (none
// for most), resolved through the battle's view where the event alone does not tell, and
// whether the cue is heard at the event's place. Only the listener's own economy is voiced.
// Stateless and engine-free; an empty id means silence.

#include "Contracts/Enums.h"
#include "Contracts/SimEvent.h"

#include <cstdint>
#include <string_view>

namespace Duskvane
{
class ISimulationView;
}

namespace Duskvane::Audio
{

struct SimEventCues
{
    static constexpr Side ListenerSide = Side::Player;

    // The cue of an event, resolving the produced entity and the shooter through the view and
    // muting relay cues that a capture or the match's end of the same tick outvoices.
    static std::string_view ForEvent(const SimEvent& event, const ISimulationView* view);
    static std::string_view ForEvent(const SimEvent& event) { return ForEvent(event, nullptr); }
    // The plain table, from the event's own fields.
    static std::string_view ForEvent(SimEventType type, EntityType entityType, int32_t value, Side side,
                                     RejectReason reason) noexcept;
    static std::string_view ForShot(EntityType shooter) noexcept;
    static std::string_view ForMatchResult(MatchResult result) noexcept;
    static bool IsSpatial(SimEventType type) noexcept;

    // The live entity's type and side, else those of an EntityDestroyed event of the view's last
    // tick with that id; false (Skimmer, Player) without a view, for id 0 or when neither knows it.
    static bool TryResolveEntity(const ISimulationView* view, int32_t id, EntityType& type, Side& side);
    // Some event of the view's last tick has that type and tick.
    static bool TickHas(const ISimulationView* view, int32_t tick, SimEventType type);
};

} // namespace Duskvane::Audio
