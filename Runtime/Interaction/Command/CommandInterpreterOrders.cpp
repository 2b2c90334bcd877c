// Orders: how the interpreter numbers and names its commands, submits them, and reports the
// battle's later refusals of its own commands.

#include "Interaction/Command/CommandInterpreter.h"

#include "Contracts/GameCommand.h"
#include "Contracts/ISimulationView.h"
#include "Interaction/Command/ICommandSink.h"
#include "Interaction/Command/InteractionText.h"

namespace Duskvane::Interaction
{

// The id is the prefix followed by the plain decimal sequence, so sequence 12 gives the prefix and
// then "12". IsOwnCommandId parses this same form, so a change to one needs the matching change in
// the other.
std::string CommandInterpreter::CommandId(int32_t sequence)
{
    return std::string(CommandIdPrefix) + std::to_string(sequence);
}

// Accepts the prefix followed by a number from 1 to lastSequence. With lastSequence 12 the suffix
// "7" passes, while "0", "13", "1x" and an empty suffix fail.
bool CommandInterpreter::IsOwnCommandId(std::string_view id, int32_t lastSequence) noexcept
{
    if (id.size() <= CommandIdPrefix.size() || id.substr(0, CommandIdPrefix.size()) != CommandIdPrefix)
    {
        return false;
    }
    int64_t value = 0;
    for (const char c : id.substr(CommandIdPrefix.size()))
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
        value = value * 10 + (c - '0');
        // Leaving here bounds the arithmetic as well as the range: before each multiplication the
        // value is at most lastSequence, so ten times it plus a digit fits in 64 bits however long
        // the id is.
        if (value > lastSequence)
        {
            return false;
        }
    }
    return value >= 1;
}

// The order methods call this before NextSequence, so an order given outside the Running phase
// uses up no number. It reports the refusal itself, and callers just return.
bool CommandInterpreter::OrdersPossible()
{
    if (_sim->Phase() != MatchPhase::Running)
    {
        Refuse(InteractionText::MatchOver, RejectReason::MatchOver);
        return false;
    }
    return true;
}

int32_t CommandInterpreter::NextSequence()
{
    // Incremented before use, so _lastSequence is the highest number handed out, the upper bound
    // ReportSimulationRejections needs. A number stays spent even when the sink refuses its
    // command.
    return ++_lastSequence;
}

// Handles the sink's immediate answer; a refusal by the battle itself arrives later through
// ReportSimulationRejections. Either way one feedback record goes out with the command's action
// and id, and true means just that the sink accepted it.
bool CommandInterpreter::Submit(const std::shared_ptr<const GameCommand>& command)
{
    const RejectReason reason = _sink->Submit(command);
    InteractionFeedback record;
    record.Action = command->Action();
    record.CommandId = command->Id();
    if (reason != RejectReason::None)
    {
        record.Kind = FeedbackKind::Rejected;
        record.Reason = reason;
        record.Text = InteractionText::Describe(reason);
        Emit(std::move(record));
        return false;
    }
    record.Kind = FeedbackKind::OrderIssued;
    // EntityId carries a different kind of id for each action: a target, a producer or a
    // reservation. Other actions, such as a move, leave it at the record's default.
    switch (command->Action())
    {
    case CommandAction::Attack:
        record.EntityId = command->TargetId();
        break;
    case CommandAction::Produce:
    case CommandAction::SetRally:
        record.EntityId = command->ProducerId();
        break;
    case CommandAction::CancelProduction:
    case CommandAction::CancelConstruction:
        record.EntityId = command->ReservationId();
        break;
    default:
        break;
    }
    record.Value = command->UnitCount();
    record.Structure = command->Structure();
    record.Cell = command->Cell();
    record.Position = command->Destination();
    Emit(std::move(record));
    return true;
}

void CommandInterpreter::IssueMove(LogicalPoint destination)
{
    if (!OrdersPossible())
    {
        return;
    }
    const int32_t seq = NextSequence();
    Submit(GameCommand::Move(CommandId(seq), Issuer::Player, seq, _sim->Tick(), _selection, destination));
}

void CommandInterpreter::IssueAttack(int32_t targetId)
{
    if (!OrdersPossible())
    {
        return;
    }
    const int32_t seq = NextSequence();
    Submit(GameCommand::Attack(CommandId(seq), Issuer::Player, seq, _sim->Tick(), _selection, targetId));
}

void CommandInterpreter::ProduceAtRailFoundry(EntityType unit)
{
    if (!OrdersPossible())
    {
        return;
    }
    // An id of 0 stands for no foundry. The test comes before NextSequence, so this refusal uses
    // up no number either.
    if (_foundryId == 0 || !_foundryReady)
    {
        Refuse(InteractionText::NoReadyFoundry, RejectReason::FoundryNotReady);
        return;
    }
    const int32_t seq = NextSequence();
    Submit(GameCommand::Produce(CommandId(seq), Issuer::Player, seq, _sim->Tick(), _foundryId, unit));
}

void CommandInterpreter::ProduceAt(int32_t producerId, EntityType unit)
{
    if (!OrdersPossible())
    {
        return;
    }
    const int32_t seq = NextSequence();
    Submit(GameCommand::Produce(CommandId(seq), Issuer::Player, seq, _sim->Tick(), producerId, unit));
}

void CommandInterpreter::SetRally(int32_t producerId, LogicalPoint point)
{
    if (!OrdersPossible())
    {
        return;
    }
    const int32_t seq = NextSequence();
    Submit(GameCommand::SetRally(CommandId(seq), Issuer::Player, seq, _sim->Tick(), producerId, point));
}

void CommandInterpreter::CancelPendingReservation()
{
    // Copied before CloseModal so that the steps below do not depend on what closing does to the
    // field.
    const int32_t reservation = _pendingReservationId;
    CloseModal();
    // The reservation can end while the question is on screen, so it is looked up again here. The
    // modal has been closed by then, whichever way the method leaves.
    if (!ReservationActive(reservation))
    {
        Refuse(InteractionText::ReservationGone);
        return;
    }
    if (!OrdersPossible())
    {
        return;
    }
    const int32_t seq = NextSequence();
    Submit(GameCommand::CancelProduction(CommandId(seq), Issuer::Player, seq, _sim->Tick(), reservation));
}

void CommandInterpreter::ReportSimulationRejections()
{
    if (!_tuning->ReportSimulationRejections)
    {
        return;
    }
    const int32_t tick = _sim->Tick();
    // The events belong to one tick, and this method may run more than once before the next.
    // Without this check the same rejection would be emitted again.
    if (tick == _lastReportedTick)
    {
        return;
    }
    _lastReportedTick = tick;
    const int32_t count = _sim->LastTickEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const SimEvent e = _sim->GetLastTickEvent(i);
        // The has_value test must come before the dereference. The id test then drops rejections
        // of commands that did not come from this interpreter's numbering.
        if (e.Type != SimEventType::CommandRejected || !e.CommandId.has_value() ||
            !IsOwnCommandId(*e.CommandId, _lastSequence))
        {
            continue;
        }
        InteractionFeedback record;
        record.Kind = FeedbackKind::Rejected;
        record.Reason = e.Reason;
        record.CommandId = e.CommandId;
        record.Text = InteractionText::Describe(e.Reason);
        Emit(std::move(record));
    }
}

} // namespace Duskvane::Interaction
