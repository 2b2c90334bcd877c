/*
 * Holds the outcome of a deck key tap as one flat value, in which Kind decides which other fields
 * carry meaning. The static factories fill the fields that belong to each kind, whereas the full
 * constructor accepts any combination unchecked. ActorId and Value serve more than one kind, so
 * code that reads them has to look at Kind first.
 */
#pragma once
// What a tap on a deck key asks for: a value the interpreter carries out, or a refusal with
// the sentence to show. The texts point into static tables.

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"
#include "Interaction/Deck/DeckKey.h"
#include "Interaction/Deck/DeckPowerSlot.h"
#include "Interaction/Deck/DeckRecords.h"
#include "Interaction/Rail/RailButtonId.h"
#include "View/ViewTarget.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Duskvane::Interaction
{

// The values index the name table behind ToString, so they must stay gapless from 0, and a new
// kind needs a name at the same position.
enum class DeckActionKind : uint8_t
{
    None = 0,
    Refused = 1,
    SwitchTab = 2,
    Page = 3,
    BeginBuild = 4,
    Produce = 5,
    UsePower = 6,
    JumpToAlert = 7,
    SelectAll = 8,
    Zoom = 9,
    View = 10,
    Pause = 11,
    Resume = 12,
};

std::string ToString(DeckActionKind value);

struct DeckAction
{
    DeckActionKind Kind = DeckActionKind::None;
    // Every factory sets this, even for nothing or a refusal, so the result can be traced to its
    // key.
    DeckKey Key = DeckKey::None;
    DeckTab Tab = DeckTab::Base;
    // Value-initialised to the enumerator value 0; it means something only where a factory sets
    // it: a refusal, a build or a production.
    EntityType Type{};
    // The builder for BeginBuild, the producer for Produce, otherwise 0 from the factories.
    int32_t ActorId = 0;
    int32_t Value = 0; // page, power slot or zoom step
    Duskvane::View::ViewTarget View = Duskvane::View::ViewTarget::Screen;
    LogicalPoint Point;
    DeckPower Power = DeckPower::None;
    DeckBlock Block = DeckBlock::None;
    // A view that owns no text, which keeps copies cheap but ties them to the lifetime of the
    // source.
    std::optional<std::string_view> Reason;
    RailButtonId Rail = RailButtonId::None; // the rail button that does the same

    DeckAction() = default;
    // ActorId and Value are neighbouring parameters of the same type, so swapping them compiles
    // without an error.
    DeckAction(DeckActionKind kind, DeckKey key, DeckTab tab, EntityType type, int32_t actorId, int32_t value,
               Duskvane::View::ViewTarget view, LogicalPoint point, DeckPower power, DeckBlock block,
               std::optional<std::string_view> reason, RailButtonId rail) noexcept
        : Kind(kind), Key(key), Tab(tab), Type(type), ActorId(actorId), Value(value), View(view), Point(point),
          Power(power), Block(block), Reason(reason), Rail(rail)
    {
    }

    // Guards against reading a producer as a builder: a Produce action with ActorId 17 gives
    // BuilderId 0 and ProducerId 17.
    int32_t BuilderId() const noexcept { return Kind == DeckActionKind::BeginBuild ? ActorId : 0; }
    int32_t ProducerId() const noexcept { return Kind == DeckActionKind::Produce ? ActorId : 0; }

    static DeckAction Nothing(DeckKey key) noexcept;
    static DeckAction Refuse(DeckKey key, std::optional<std::string_view> reason, DeckBlock block,
                             EntityType type) noexcept;
    static DeckAction SwitchTo(DeckKey key, DeckTab tab) noexcept;
    static DeckAction PageTo(DeckKey key, int32_t page) noexcept;
    static DeckAction Build(DeckKey key, EntityType structure, int32_t builderId, RailButtonId rail) noexcept;
    static DeckAction ProduceAt(DeckKey key, EntityType unit, int32_t producerId, RailButtonId rail) noexcept;
    static DeckAction PowerKey(DeckKey key, int32_t slot, DeckPower power) noexcept;
    static DeckAction Jump(DeckKey key, LogicalPoint point) noexcept;
    static DeckAction All(DeckKey key) noexcept;
    static DeckAction ZoomBy(DeckKey key, int32_t step) noexcept;
    // The caller names the matching rail button here, as for Build and ProduceAt; pause and resume
    // set their own, and the other factories leave it None.
    static DeckAction ViewKey(DeckKey key, Duskvane::View::ViewTarget view, RailButtonId rail) noexcept;
    static DeckAction PauseKey(DeckKey key) noexcept;
    static DeckAction ResumeKey(DeckKey key) noexcept;

    // "Refused(Cameo0: Not enough Alloy)", else "SwitchTab(TabArmy)".
    std::string ToString() const;
};

// The moment a tap is judged in.
struct DeckTapContext
{
    // The flags are independent, and nothing here rules out a combination such as halted and
    // moving together.
    bool Halted = false;
    bool Moving = false;
    bool InDive = false;
    bool MatchOver = false;

    DeckTapContext() = default;
    // Four bools in a row: the order of the arguments is all that tells them apart.
    DeckTapContext(bool halted, bool moving, bool inDive, bool matchOver) noexcept
        : Halted(halted), Moving(moving), InDive(inDive), MatchOver(matchOver)
    {
    }
};

} // namespace Duskvane::Interaction
