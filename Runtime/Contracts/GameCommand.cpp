/*
 * Builds the immutable commands that the battle executes. Most factories go through Make, which
 * copies the unit ids and calls the private constructor, then write the operands of their own
 * action before handing the object out as a pointer to const. UsePower goes through the public
 * constructor instead, which delegates to the private one. Both paths therefore meet the same
 * checks on id, sequence and tick, and operands are stored without being checked here.
 * Re-targeting copies or rebuilds a command and leaves the original untouched.
 */
#include "Contracts/GameCommand.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace Duskvane
{

namespace
{

// Counted in UTF-16 units, not bytes: 128 letters that take two UTF-8 bytes each still fit. The
// message in Validate spells the number out, so the two must change together.
constexpr int32_t MaxIdLength = 128;

// Commands without units point at this one list rather than at null, because UnitCount() and
// UnitIds() dereference the pointer unchecked.
const std::shared_ptr<const std::vector<int32_t>>& EmptyUnitIds()
{
    // Built on the first call; the language guarantees that this happens once even when several
    // threads arrive together.
    static const auto empty = std::make_shared<const std::vector<int32_t>>();
    return empty;
}

// The check of a count-like argument: ArgumentOutOfRangeError on the parameter when negative.
void RequireNotNegative(int32_t value, const char* param, const char* message)
{
    if (value < 0)
    {
        throw ArgumentOutOfRangeError(param, message);
    }
}

// The checks every command passes, in the order callers rely on: id, then sequence, then tick.
void Validate(std::optional<std::string_view> id, int32_t sequence, int32_t targetTick)
{
    // An absent id counts as length 0, so the range check refuses it and the dereference further
    // down is reached only with a value.
    const int32_t length = id ? Utf16Length(*id) : 0;
    if (length < 1 || length > MaxIdLength)
    {
        throw ArgumentError("command id must be 1..128 chars", "id");
    }
    // Ids are hashed and compared as UTF-16, so text that does not decode has no meaning here.
    if (!IsValidUtf8(*id))
    {
        throw ArgumentError("command id must be valid UTF-8", "id");
    }
    // When both numbers are negative, the error names the sequence.
    RequireNotNegative(sequence, "sequence", "sequence must not be negative");
    RequireNotNegative(targetTick, "targetTick", "targetTick must not be negative");
}

// The id once every check has passed: a command is never built around an absent one.
std::string CheckedId(std::optional<std::string>&& id, int32_t sequence, int32_t targetTick)
{
    // The view passed here looks into the text of `id`, so the checks must finish before the next
    // line moves that text away.
    Validate(id, sequence, targetTick);
    return std::move(*id);
}

} // namespace

// _id is the first member declared, so CheckedId runs before any other member is set. A failed
// check throws from there and no command comes into being.
GameCommand::GameCommand(std::optional<std::string> id, Duskvane::Issuer issuer, int32_t sequence,
                         int32_t targetTick, CommandAction action,
                         std::shared_ptr<const std::vector<int32_t>> unitIds)
    : _id(CheckedId(std::move(id), sequence, targetTick)), _issuer(issuer), _sequence(sequence),
      _targetTick(targetTick), _action(action), _unitIds(std::move(unitIds))
{
}

// The delegated constructor has already run every check when this body starts, so only the two
// operands remain to be set.
GameCommand::GameCommand(std::optional<std::string> id, Duskvane::Issuer issuer, int32_t sequence,
                         int32_t targetTick, PowerKind power, LogicalPoint targetPoint)
    : GameCommand(std::move(id), issuer, sequence, targetTick, CommandAction::UsePower, EmptyUnitIds())
{
    _power = power;
    _destination = targetPoint;
}

std::shared_ptr<GameCommand> GameCommand::Make(std::optional<std::string> id, Duskvane::Issuer issuer,
                                               int32_t sequence, int32_t targetTick, CommandAction action,
                                               std::span<const int32_t> unitIds)
{
    // The constructor is private, which std::make_shared could not call; a plain new inside the
    // class can. The unit ids are copied before the constructor checks the id.
    return std::shared_ptr<GameCommand>(
        new GameCommand(std::move(id), issuer, sequence, targetTick, action, CopyDistinct(unitIds)));
}

// Ids 7, 3, 7 are sorted to 3, 7, 7 and end as 3, 7, so the order and repeats of a selection leave
// no trace in the command.
std::shared_ptr<const std::vector<int32_t>> GameCommand::CopyDistinct(std::span<const int32_t> ids)
{
    if (ids.empty())
    {
        return EmptyUnitIds();
    }
    std::vector<int32_t> copy(ids.begin(), ids.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(copy.begin(), copy.end());
    copy.erase(std::unique(copy.begin(), copy.end()), copy.end());
    return std::make_shared<const std::vector<int32_t>>(std::move(copy));
}

std::shared_ptr<const GameCommand> GameCommand::Move(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                     int32_t sequence, int32_t targetTick,
                                                     std::span<const int32_t> unitIds,
                                                     LogicalPoint destination)
{
    auto command = Make(std::move(id), issuer, sequence, targetTick, CommandAction::Move, unitIds);
    // Writable only because Make returns a pointer to non-const; callers receive it as const.
    command->_destination = destination;
    return command;
}

std::shared_ptr<const GameCommand> GameCommand::Attack(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                       int32_t sequence, int32_t targetTick,
                                                       std::span<const int32_t> unitIds, int32_t targetId)
{
    auto command = Make(std::move(id), issuer, sequence, targetTick, CommandAction::Attack, unitIds);
    command->_targetId = targetId;
    return command;
}

std::shared_ptr<const GameCommand> GameCommand::Build(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                      int32_t sequence, int32_t targetTick,
                                                      EntityType structure, GridCell cell)
{
    // Entity id 0 stands for no chosen builder.
    return Build(std::move(id), issuer, sequence, targetTick, structure, cell, 0);
}

std::shared_ptr<const GameCommand> GameCommand::Build(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                      int32_t sequence, int32_t targetTick,
                                                      EntityType structure, GridCell cell, int32_t builderId)
{
    // No unit ids are passed, so UnitCount() is 0 for a Build; the builder travels in its own
    // field.
    auto command = Make(std::move(id), issuer, sequence, targetTick, CommandAction::Build);
    command->_structure = structure;
    command->_cell = cell;
    command->_builderId = builderId;
    return command;
}

std::shared_ptr<const GameCommand> GameCommand::Repair(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                       int32_t sequence, int32_t targetTick,
                                                       std::span<const int32_t> unitIds, int32_t targetId)
{
    auto command = Make(std::move(id), issuer, sequence, targetTick, CommandAction::Repair, unitIds);
    command->_targetId = targetId;
    return command;
}

std::shared_ptr<const GameCommand> GameCommand::Stop(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                     int32_t sequence, int32_t targetTick,
                                                     std::span<const int32_t> unitIds)
{
    return Make(std::move(id), issuer, sequence, targetTick, CommandAction::Stop, unitIds);
}

std::shared_ptr<const GameCommand> GameCommand::Produce(std::optional<std::string> id,
                                                        Duskvane::Issuer issuer, int32_t sequence,
                                                        int32_t targetTick, int32_t producerId,
                                                        EntityType unitType)
{
    auto command = Make(std::move(id), issuer, sequence, targetTick, CommandAction::Produce);
    // FoundryId() and ProducerId() both read this field.
    command->_foundryId = producerId;
    command->_unitType = unitType;
    return command;
}

std::shared_ptr<const GameCommand> GameCommand::SetRally(std::optional<std::string> id,
                                                         Duskvane::Issuer issuer, int32_t sequence,
                                                         int32_t targetTick, int32_t producerId,
                                                         LogicalPoint rallyPoint)
{
    auto command = Make(std::move(id), issuer, sequence, targetTick, CommandAction::SetRally);
    command->_foundryId = producerId;
    command->_destination = rallyPoint;
    return command;
}

std::shared_ptr<const GameCommand> GameCommand::CancelProduction(std::optional<std::string> id,
                                                                 Duskvane::Issuer issuer, int32_t sequence,
                                                                 int32_t targetTick, int32_t reservationId)
{
    auto command = Make(std::move(id), issuer, sequence, targetTick, CommandAction::CancelProduction);
    // CancelConstruction fills the same field, so only Action() tells which kind of reservation is
    // meant.
    command->_reservationId = reservationId;
    return command;
}

std::shared_ptr<const GameCommand> GameCommand::CancelConstruction(std::optional<std::string> id,
                                                                   Duskvane::Issuer issuer, int32_t sequence,
                                                                   int32_t targetTick, int32_t reservationId)
{
    auto command = Make(std::move(id), issuer, sequence, targetTick, CommandAction::CancelConstruction);
    command->_reservationId = reservationId;
    return command;
}

std::shared_ptr<const GameCommand> GameCommand::UsePower(std::optional<std::string> id,
                                                         Duskvane::Issuer issuer, int32_t sequence,
                                                         int32_t targetTick, PowerKind power,
                                                         LogicalPoint targetPoint)
{
    return std::make_shared<const GameCommand>(std::move(id), issuer, sequence, targetTick, power,
                                               targetPoint);
}

int32_t GameCommand::GetUnitId(int32_t index) const
{
    // With no units, every index is refused, 0 included. The negative test also keeps the cast
    // below from turning -1 into a huge index.
    if (index < 0 || index >= UnitCount())
    {
        throw ArgumentOutOfRangeError("index", "index must be within the command's unit ids");
    }
    return (*_unitIds)[static_cast<std::size_t>(index)];
}

std::shared_ptr<const GameCommand> GameCommand::WithTargetTick(int32_t tick) const
{
    // A power command is rebuilt through its factory, which repeats the checks. Nothing is lost,
    // since its other operands hold their defaults.
    if (_action == CommandAction::UsePower)
    {
        return UsePower(_id, _issuer, _sequence, tick, _power, _destination);
    }
    // The copy constructor checks nothing, so the new tick is checked here. Id and sequence passed
    // when this command was built.
    Validate(_id, _sequence, tick);
    // Every field is copied; the unit-id array is immutable and so shared, not copied.
    auto command = std::shared_ptr<GameCommand>(new GameCommand(*this));
    // Set before the copy is shared: Move#p-3@120 re-targeted to 150 reads Move#p-3@150.
    command->_targetTick = tick;
    return command;
}

std::string GameCommand::ToString() const
{
    // The qualification is needed because the member ToString hides the namespace function of that
    // name.
    return Duskvane::ToString(_action) + "#" + _id + "@" + IntegerText(_targetTick);
}

} // namespace Duskvane
