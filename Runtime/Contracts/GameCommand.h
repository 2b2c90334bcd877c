#pragma once
// One immutable order for the battle: who issued it, its unique id, an ordering sequence number,
// the tick on which it is to execute, the action and that action's operands. Commands are built
// only through the factories, one per action, and never change afterwards; re-targeting one to
// another tick makes a new command.

#include "Contracts/Enums.h"
#include "Contracts/GridCell.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Duskvane
{

class GameCommand
{
public:
    // --- Factories -----------------------------------------------------------------------
    // Each validates (id, issuer, sequence, targetTick) in this order: an id that is absent, empty
    // or longer than 128 UTF-16 units raises ArgumentError "command id must be 1..128 chars" on
    // "id", and one that is not valid UTF-8 raises ArgumentError "command id must be valid
    // UTF-8" on "id"; a negative sequence raises ArgumentOutOfRangeError on "sequence"; a
    // negative target tick one on "targetTick".
    // Unit ids are copied sorted ascending without repeats; an empty span stands for absent.

    static std::shared_ptr<const GameCommand> Move(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                   int32_t sequence, int32_t targetTick,
                                                   std::span<const int32_t> unitIds,
                                                   LogicalPoint destination);
    static std::shared_ptr<const GameCommand> Attack(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                     int32_t sequence, int32_t targetTick,
                                                     std::span<const int32_t> unitIds, int32_t targetId);
    // A Build with no builder chosen (BuilderId 0).
    static std::shared_ptr<const GameCommand> Build(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                    int32_t sequence, int32_t targetTick,
                                                    EntityType structure, GridCell cell);
    static std::shared_ptr<const GameCommand> Build(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                    int32_t sequence, int32_t targetTick,
                                                    EntityType structure, GridCell cell, int32_t builderId);
    static std::shared_ptr<const GameCommand> Repair(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                     int32_t sequence, int32_t targetTick,
                                                     std::span<const int32_t> unitIds, int32_t targetId);
    static std::shared_ptr<const GameCommand> Stop(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                   int32_t sequence, int32_t targetTick,
                                                   std::span<const int32_t> unitIds);
    static std::shared_ptr<const GameCommand> Produce(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                      int32_t sequence, int32_t targetTick,
                                                      int32_t producerId, EntityType unitType);
    static std::shared_ptr<const GameCommand> SetRally(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                       int32_t sequence, int32_t targetTick,
                                                       int32_t producerId, LogicalPoint rallyPoint);
    static std::shared_ptr<const GameCommand> CancelProduction(std::optional<std::string> id,
                                                               Duskvane::Issuer issuer, int32_t sequence,
                                                               int32_t targetTick, int32_t reservationId);
    static std::shared_ptr<const GameCommand> CancelConstruction(std::optional<std::string> id,
                                                                 Duskvane::Issuer issuer, int32_t sequence,
                                                                 int32_t targetTick, int32_t reservationId);
    static std::shared_ptr<const GameCommand> UsePower(std::optional<std::string> id, Duskvane::Issuer issuer,
                                                       int32_t sequence, int32_t targetTick, PowerKind power,
                                                       LogicalPoint targetPoint);

    // The same command as the UsePower factory builds, with the same checks.
    GameCommand(std::optional<std::string> id, Duskvane::Issuer issuer, int32_t sequence, int32_t targetTick,
                PowerKind power, LogicalPoint targetPoint);

    // The shared empty array for an empty input; otherwise a sorted copy without repeats. Ids of
    // 0 or below are kept: the battle's form check refuses them.
    static std::shared_ptr<const std::vector<int32_t>> CopyDistinct(std::span<const int32_t> ids);

    // --- Fields ----------------------------------------------------------------------------
    const std::string& Id() const noexcept { return _id; }
    Duskvane::Issuer Issuer() const noexcept { return _issuer; }
    int32_t Sequence() const noexcept { return _sequence; }
    int32_t TargetTick() const noexcept { return _targetTick; }
    CommandAction Action() const noexcept { return _action; }
    // Move destination, rally point of SetRally, target point of UsePower.
    LogicalPoint Destination() const noexcept { return _destination; }
    // Attack or Repair target entity.
    int32_t TargetId() const noexcept { return _targetId; }
    // Structure type and footprint corner of a Build.
    EntityType Structure() const noexcept { return _structure; }
    GridCell Cell() const noexcept { return _cell; }
    // Producer of a Produce or SetRally.
    int32_t FoundryId() const noexcept { return _foundryId; }
    EntityType UnitType() const noexcept { return _unitType; }
    // Reservation of a CancelProduction or CancelConstruction.
    int32_t ReservationId() const noexcept { return _reservationId; }
    // Builder chosen for a Build, 0 = none chosen.
    int32_t BuilderId() const noexcept { return _builderId; }
    PowerKind Power() const noexcept { return _power; }

    // --- Unit ids and derived values --------------------------------------------------------
    int32_t UnitCount() const noexcept { return static_cast<int32_t>(_unitIds->size()); }
    // Raises ArgumentOutOfRangeError on "index" outside 0 .. UnitCount() - 1.
    int32_t GetUnitId(int32_t index) const;
    // The stored unit ids (distinct, ascending); the storage is shared by re-targeted copies.
    std::span<const int32_t> UnitIds() const noexcept { return *_unitIds; }
    std::vector<int32_t> CopyUnitIds() const { return *_unitIds; }
    int32_t ProducerId() const noexcept { return _foundryId; }
    // Opponent for an Opponent issuer; Player and Test commands act for the player.
    Side ActingSide() const noexcept
    {
        return _issuer == Duskvane::Issuer::Opponent ? Side::Opponent : Side::Player;
    }

    // A new command equal to this one but for `tick`, with the constructor's checks.
    std::shared_ptr<const GameCommand> WithTargetTick(int32_t tick) const;

    // "Move#p-3@120".
    std::string ToString() const;

private:
    GameCommand(std::optional<std::string> id, Duskvane::Issuer issuer, int32_t sequence, int32_t targetTick,
                CommandAction action, std::shared_ptr<const std::vector<int32_t>> unitIds);

    static std::shared_ptr<GameCommand> Make(std::optional<std::string> id, Duskvane::Issuer issuer,
                                             int32_t sequence, int32_t targetTick, CommandAction action,
                                             std::span<const int32_t> unitIds = {});

    std::string _id;
    Duskvane::Issuer _issuer = Duskvane::Issuer::Player;
    int32_t _sequence = 0;
    int32_t _targetTick = 0;
    CommandAction _action = CommandAction::Move;
    std::shared_ptr<const std::vector<int32_t>> _unitIds;
    LogicalPoint _destination;
    int32_t _targetId = 0;
    EntityType _structure = EntityType::Skimmer;
    GridCell _cell;
    int32_t _foundryId = 0;
    EntityType _unitType = EntityType::Skimmer;
    int32_t _reservationId = 0;
    int32_t _builderId = 0;
    PowerKind _power = PowerKind::None;
};

} // namespace Duskvane
