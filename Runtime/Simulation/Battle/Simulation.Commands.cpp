// Command intake and execution: submission answers at once from the command's form and the
// uniqueness of its id; an accepted submission waits in the queue for its target tick, where its
// executor decides. Every executed command, accepted or not, enters the executed-command log.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"
#include "Contracts/Text.h"
#include "Simulation/Determinism/StateHasher.h"

#include <algorithm>
#include <utility>

namespace Duskvane
{

// =================================================================================================
// Submission
// =================================================================================================

RejectReason Simulation::Submit(std::shared_ptr<const GameCommand> command)
{
    return SubmitCommand(std::move(command), false);
}

RejectReason Simulation::SubmitFromAi(std::shared_ptr<const GameCommand> command)
{
    return SubmitCommand(std::move(command), true);
}

bool Simulation::IsReservedAiCommandId(std::optional<std::string_view> id) noexcept
{
    // The prefix is ASCII, so a byte prefix of the UTF-8 id is a prefix of its UTF-16 units.
    return id.has_value() && id->starts_with(ReservedAiCommandIdPrefix);
}

RejectReason Simulation::SubmitCommand(std::shared_ptr<const GameCommand> command, bool fromAi)
{
    if (!command)
    {
        return RejectReason::MalformedCommand;
    }
    if (_phase != MatchPhase::Running)
    {
        return RejectReason::MatchOver;
    }
    if (!IsWellFormed(*command))
    {
        return RejectReason::MalformedCommand;
    }
    if (IsReservedAiCommandId(command->Id()) != fromAi)
    {
        return RejectReason::MalformedCommand;
    }
    if (_queuedIds.contains(command->Id()) || _executedIds.contains(command->Id()))
    {
        return RejectReason::DuplicateCommandId;
    }

    // A late command runs on the battle's current tick; one submitted during a step (by the AI)
    // for the current tick therefore runs in the next step.
    if (command->TargetTick() < _tick)
    {
        command = command->WithTargetTick(_tick);
    }

    // Ascending key order: after every waiting command whose key is not greater. A command that
    // belongs nearer the front takes the spent slot before the head when there is one.
    const GameCommand& incoming = *command;
    const auto first = _queue.begin() + static_cast<std::ptrdiff_t>(_queueHead);
    const auto at = std::partition_point(first, _queue.end(),
                                         [&](const QueuedCommand& queued)
                                         { return CompareKeys(*queued.Command, incoming) <= 0; });
    _queuedIds.insert(incoming.Id());
    if (_queueHead > 0 && at - first < _queue.end() - at)
    {
        std::move(first, at, first - 1);
        --_queueHead;
        *(at - 1) = QueuedCommand{std::move(command), fromAi};
    }
    else
    {
        _queue.insert(at, QueuedCommand{std::move(command), fromAi});
    }
    return RejectReason::None;
}

int Simulation::CompareKeys(const GameCommand& a, const GameCommand& b) noexcept
{
    if (a.TargetTick() != b.TargetTick())
    {
        return a.TargetTick() < b.TargetTick() ? -1 : 1;
    }
    if (a.Issuer() != b.Issuer())
    {
        return static_cast<int>(a.Issuer()) < static_cast<int>(b.Issuer()) ? -1 : 1;
    }
    if (a.Sequence() != b.Sequence())
    {
        return a.Sequence() < b.Sequence() ? -1 : 1;
    }
    return CompareOrdinal(a.Id(), b.Id());
}

bool Simulation::HasWellFormedUnits(const GameCommand& command) noexcept
{
    const std::span<const int32_t> ids = command.UnitIds();
    if (ids.empty() || ids.size() > static_cast<size_t>(MaxUnitsPerCommand))
    {
        return false;
    }
    return std::all_of(ids.begin(), ids.end(), [](int32_t id) { return id >= 1; });
}

bool Simulation::IsWellFormed(const GameCommand& command) const noexcept
{
    if (static_cast<int>(command.Issuer()) > static_cast<int>(Issuer::Test))
    {
        return false;
    }
    switch (command.Action())
    {
    case CommandAction::Move:
        return HasWellFormedUnits(command);
    case CommandAction::Attack:
        return HasWellFormedUnits(command) && command.TargetId() >= 1;
    case CommandAction::Build:
    {
        // A builder is named exactly when the acting side raises structures with builders.
        const bool builderMode = BuildModeOf(command.ActingSide()) == BuildMode::Builder;
        return command.BuilderId() >= 0 && (command.BuilderId() != 0) == builderMode &&
               _rules->IsBuildable(command.Structure()) && command.Cell().X >= 0 && command.Cell().Z >= 0;
    }
    case CommandAction::Produce:
        return command.FoundryId() >= 1 && _rules->IsProducible(command.UnitType());
    case CommandAction::CancelProduction:
    case CommandAction::CancelConstruction:
        return command.ReservationId() >= 1;
    case CommandAction::Repair:
        return _rules->RepairAndStop() && HasWellFormedUnits(command) && command.TargetId() >= 1;
    case CommandAction::Stop:
        return _rules->RepairAndStop() && HasWellFormedUnits(command);
    case CommandAction::UsePower:
        return _rules->Powers() &&
               (command.Power() == PowerKind::Barrage || command.Power() == PowerKind::FieldRepair);
    case CommandAction::SetRally:
        return _rules->Rally() && command.FoundryId() >= 1;
    }
    return false;
}

// =================================================================================================
// Execution
// =================================================================================================

void Simulation::ExecuteDueCommands(int32_t t)
{
    while (_queueHead < _queue.size() && _queue[_queueHead].Command->TargetTick() <= t)
    {
        QueuedCommand queued = std::move(_queue[_queueHead]);
        ++_queueHead;
        const GameCommand& command = *queued.Command;

        // The id's node moves from one set to the other: nothing is allocated for it.
        auto node = _queuedIds.extract(command.Id());
        if (node.empty())
        {
            _executedIds.insert(command.Id());
        }
        else
        {
            _executedIds.insert(std::move(node));
        }
        StateHasher hasher{_executedIdsHash};
        hasher.AddString(std::optional<std::string_view>(command.Id()));
        _executedIdsHash = hasher.Value;

        const RejectReason reason = Dispatch(command, t);
        if (reason != RejectReason::None)
        {
            SimEvent& rejected = Emit(SimEventType::CommandRejected, t);
            rejected.CommandId = command.Id();
            rejected.Side = command.ActingSide();
            rejected.Reason = reason;
        }
        _executedLog.emplace_back(t, std::move(queued.Command), queued.FromAi, reason == RejectReason::None,
                                  reason);
    }
    // The spent slots go once they are at least half the queue, so moving the rest down costs no
    // more than the commands that were executed.
    if (_queueHead == _queue.size())
    {
        _queue.clear();
        _queueHead = 0;
    }
    else if (_queueHead * 2 >= _queue.size())
    {
        _queue.erase(_queue.begin(), _queue.begin() + static_cast<std::ptrdiff_t>(_queueHead));
        _queueHead = 0;
    }
}

RejectReason Simulation::Dispatch(const GameCommand& command, int32_t t)
{
    switch (command.Action())
    {
    case CommandAction::Move:
        return ExecuteMove(command, t);
    case CommandAction::Attack:
        return ExecuteAttack(command, t);
    case CommandAction::Build:
        return ExecuteBuild(command, t);
    case CommandAction::Produce:
        return ExecuteProduce(command, t);
    case CommandAction::CancelProduction:
        return ExecuteCancelProduction(command, t);
    case CommandAction::CancelConstruction:
        return ExecuteCancelConstruction(command, t);
    case CommandAction::Repair:
        return ExecuteRepair(command, t);
    case CommandAction::Stop:
        return ExecuteStop(command, t);
    case CommandAction::UsePower:
        return ExecuteUsePower(command, t);
    case CommandAction::SetRally:
        return ExecuteSetRally(command, t);
    }
    return RejectReason::MalformedCommand;
}

void Simulation::Accept(const GameCommand& command, int32_t t)
{
    SimEvent& accepted = Emit(SimEventType::CommandAccepted, t);
    accepted.CommandId = command.Id();
    accepted.Side = command.ActingSide();
}

RejectReason Simulation::CollectCommandUnits(const GameCommand& command, int32_t& count)
{
    count = 0;
    for (const int32_t id : command.UnitIds())
    {
        Entity* e = LivingById(id);
        if (e == nullptr)
        {
            continue;
        }
        if (e->Side != command.ActingSide())
        {
            return RejectReason::NotOwned;
        }
        if (!e->IsUnit)
        {
            return RejectReason::NotAUnit;
        }
        if (count < MaxUnitsPerCommand)
        {
            _commandUnits[static_cast<size_t>(count++)] = e;
        }
    }
    return count == 0 ? RejectReason::UnknownEntity : RejectReason::None;
}

RejectReason Simulation::ExecuteMove(const GameCommand& command, int32_t t)
{
    int32_t count = 0;
    const RejectReason collected = CollectCommandUnits(command, count);
    if (collected != RejectReason::None)
    {
        return collected;
    }
    const LogicalPoint destination = command.Destination();
    if (!_grid.InMap(destination.X, destination.Z))
    {
        return RejectReason::OutOfBounds;
    }
    LogicalPoint goal;
    if (!TrySnapToWalkable(destination, goal))
    {
        return RejectReason::Unreachable;
    }

    // Units in another region keep their old orders; a unit standing where no region is (inside
    // a footprint) may still come.
    const int32_t goalComponent = _grid.ComponentOf(_grid.CellIndexOf(goal));
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Entity* unit = _commandUnits[static_cast<size_t>(i)];
        const int32_t component = _grid.ComponentOf(_grid.CellIndexOf(unit->Position));
        if (component < 0 || component == goalComponent)
        {
            _commandUnits[static_cast<size_t>(kept++)] = unit;
        }
    }
    if (kept == 0)
    {
        return RejectReason::Unreachable;
    }

    Accept(command, t);
    AssignFormation(kept, goal, goalComponent, command.Id(), OrderKind::Move, 0);
    return RejectReason::None;
}

RejectReason Simulation::ExecuteAttack(const GameCommand& command, int32_t t)
{
    int32_t count = 0;
    const RejectReason collected = CollectCommandUnits(command, count);
    if (collected != RejectReason::None)
    {
        return collected;
    }
    const Entity* target = LivingById(command.TargetId());
    if (target == nullptr || target->Side == command.ActingSide())
    {
        return RejectReason::TargetInvalid;
    }

    Accept(command, t);
    for (int32_t i = 0; i < count; ++i)
    {
        Entity& unit = *_commandUnits[static_cast<size_t>(i)];
        SetOrder(unit, command.Id(), OrderKind::Attack, target->Position, target->Id);
        unit.NextRetargetTick = t + RetargetPeriodTicks;
    }
    return RejectReason::None;
}

// -------------------------------------------------------------------------------------------------
// Executors of the later mechanics. Until each mechanic is built its executor changes nothing and
// refuses with the reason its own checks give while the mechanic is absent.
// -------------------------------------------------------------------------------------------------

// =================================================================================================
// The executed-command log
// =================================================================================================

const ExecutedCommandRecord& Simulation::GetExecutedCommand(int32_t index) const
{
    if (index < 0 || index >= ExecutedCommandCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return _executedLog[static_cast<size_t>(index)];
}

} // namespace Duskvane
