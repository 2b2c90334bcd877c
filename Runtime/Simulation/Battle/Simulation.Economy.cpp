// The economy of a battle: Alloy and its ledgers, the income phase, the reservations that stand
// for every production item and construction site, and the economy views.

#include "Simulation/Battle/Simulation.h"

#include "Contracts/Errors.h"
#include "Contracts/Ruleset.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Duskvane
{

namespace
{

// The ceiling of a side's balance, 2,147,483,647, is held as 64 bits so that sums compared with it
// are formed in 64 bits too.
constexpr int64_t MaxAlloyMilli = std::numeric_limits<int32_t>::max();

} // namespace

// =================================================================================================
// Alloy
// =================================================================================================

void Simulation::ApplyIncome()
{
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        const Entity& e = *entity;
        // Only finished structures that still have health earn; units, sites and structures at
        // zero health are passed over.
        if (e.IsUnit || e.UnderConstruction || e.HealthMilli <= 0)
        {
            continue;
        }
        int32_t amount = _rules->IncomeMilliPerTick(e.Type);
        if (_fieldRemainingMilli && e.Type == EntityType::Extractor)
        {
            // The draw lowers the deposit before AddAlloy applies the cap, so alloy the cap cuts
            // off has still left the deposit.
            amount = DrawFromField(e, amount);
        }
        if (amount > 0)
        {
            AddAlloy(SideIndex(e.Side), amount, _incomeMilli);
        }
    }
}

// Credits a side up to the cap and returns what was really added. The ledger the caller picks
// grows by that same figure. With a balance of 2,147,483,000, adding 1,000 credits, records and
// returns 647.
int32_t Simulation::AddAlloy(int sideIndex, int32_t milli, std::array<int64_t, 2>& ledger) noexcept
{
    const auto i = static_cast<size_t>(sideIndex);
    const int64_t current = _alloy[i];
    // Formed in 64 bits so that the cap is found before the sum could wrap.
    const int64_t added = current + milli > MaxAlloyMilli ? MaxAlloyMilli - current : milli;
    _alloy[i] = static_cast<int32_t>(current + added);
    ledger[i] += added;
    return static_cast<int32_t>(added);
}

// Nothing here compares the price with the balance, so the caller must know the side can pay; a
// larger charge would leave the balance negative.
void Simulation::Charge(int sideIndex, int32_t milli) noexcept
{
    const auto i = static_cast<size_t>(sideIndex);
    _alloy[i] -= milli;
    _spentMilli[i] += milli;
}

int32_t Simulation::Share(int32_t amountMilli, int32_t permille) noexcept
{
    // The product needs 64 bits: 750 permille of 3,000,000 passes through 2,250,000,000, beyond
    // int32_t. The division drops the remainder, so 750 permille of 1,001 is 750.
    return static_cast<int32_t>(static_cast<int64_t>(permille) * amountMilli / 1000);
}

void Simulation::PayRefund(Reservation& r, int32_t milli, int32_t t)
{
    if (milli <= 0)
    {
        r.RefundedMilli = 0;
        return;
    }
    const int32_t added = AddAlloy(SideIndex(r.Side), milli, _refundedMilli);
    // Records what reached the balance, not what was asked for, so near the cap the two differ.
    r.RefundedMilli = added;
    if (added <= 0)
    {
        // A side already at the cap gets nothing back and hears nothing of it.
        return;
    }
    SimEvent& refunded = Emit(SimEventType::AlloyRefunded, t);
    refunded.OtherEntityId = r.ProducerId;
    refunded.ReservationId = r.Id;
    refunded.EntityType = r.ItemType;
    refunded.Side = r.Side;
    refunded.Value = added;
}

// =================================================================================================
// Reservations
// =================================================================================================

Reservation& Simulation::NewReservation(Side side, int32_t producerId, EntityType item, int32_t alloyMilli,
                                        int32_t unitSlots, bool construction)
{
    // _reservations owns each reservation on the heap, so the plain pointers in
    // _activeReservations and the returned reference survive growth of either list.
    auto reservation = std::make_unique<Reservation>();
    Reservation& r = *reservation;
    // The id is the place in the list of every reservation plus one; the counter follows it.
    r.Id = static_cast<int32_t>(_reservations.size()) + 1;
    _nextReservationId = r.Id + 1;
    r.Side = side;
    r.ProducerId = producerId;
    r.ItemType = item;
    r.AlloyMilli = alloyMilli;
    r.ReservedUnitSlots = unitSlots;
    r.State = ReservationState::Queued;
    r.IsConstruction = construction;
    _reservations.push_back(std::move(reservation));
    _activeReservations.push_back(&r);
    return r;
}

// Takes the reservation off the active list only. It stays in _reservations with its final state,
// so its id can still be looked up and r remains usable afterwards. No alloy is paid back here.
void Simulation::EndReservation(Reservation& r, ReservationState state, int32_t t)
{
    r.State = state;
    r.ReservedUnitSlots = 0;
    r.EndTick = t;
    RemoveByReference(_activeReservations, r);
}

bool Simulation::RemoveByReference(std::vector<Reservation*>& list, const Reservation& item) noexcept
{
    // Matches by address, not by content. The erase keeps the order of the rest, which
    // GetReservationByIndex exposes and which decides the order of cancel events in
    // EndReservationsOf.
    const auto it = std::find(list.begin(), list.end(), &item);
    if (it == list.end())
    {
        return false;
    }
    list.erase(it);
    return true;
}

void Simulation::EndReservationsOf(const Entity& structure, int32_t t)
{
    // Ending a reservation takes it off the list being walked: the next one moves into its place.
    size_t i = 0;
    while (i < _activeReservations.size())
    {
        Reservation& r = *_activeReservations[i];
        if (r.ProducerId != structure.Id)
        {
            ++i;
            continue;
        }
        EndReservation(r, ReservationState::Cancelled, t);
        SimEvent& cancelled = Emit(
            r.IsConstruction ? SimEventType::ConstructionCancelled : SimEventType::ProductionCancelled, t);
        // A construction is held under the id of its own site, so both entity fields name the
        // structure. A production item has no entity of its own to name, hence 0.
        cancelled.EntityId = r.IsConstruction ? structure.Id : 0;
        cancelled.OtherEntityId = structure.Id;
        cancelled.ReservationId = r.Id;
        cancelled.EntityType = r.ItemType;
        cancelled.Side = r.Side;
        cancelled.Position = structure.Position;
    }
}

Reservation* Simulation::FindReservation(int32_t id) noexcept
{
    // std::as_const selects the const overload; without it this function would call itself without
    // end.
    return const_cast<Reservation*>(std::as_const(*this).FindReservation(id));
}

const Reservation* Simulation::FindReservation(int32_t id) const noexcept
{
    // Valid ids run from 1 to the list's size, and id 3 sits at index 2. This holds only while
    // nothing is removed from _reservations or reordered in it.
    if (id <= 0 || static_cast<size_t>(id) > _reservations.size())
    {
        return nullptr;
    }
    return _reservations[static_cast<size_t>(id) - 1].get();
}

bool Simulation::TryGetReservation(int32_t id, ReservationView& view) const
{
    const Reservation* r = FindReservation(id);
    if (r == nullptr)
    {
        // A failed look-up clears the view, so nothing from an earlier call is left in it.
        view = ReservationView{};
        return false;
    }
    view = View(*r);
    return true;
}

ReservationView Simulation::View(const Reservation& r)
{
    // The arguments go by position, and neighbours such as AlloyMilli and ReservedUnitSlots share
    // a type, so a swapped pair would still compile.
    return ReservationView(r.Id, r.Side, r.ProducerId, r.ItemType, r.AlloyMilli, r.ReservedUnitSlots,
                           r.StartTick, r.FinishTick, r.State, r.QueueIndex, r.IsConstruction);
}

// =================================================================================================
// Views
// =================================================================================================

int32_t Simulation::ReservationCount() const
{
    return static_cast<int32_t>(_activeReservations.size());
}

ReservationView Simulation::GetReservationByIndex(int32_t index) const
{
    // The index is a place in the active list, not an id; when a reservation ends, those behind it
    // move down by one.
    if (index < 0 || index >= ReservationCount())
    {
        throw ArgumentOutOfRangeError("index");
    }
    return View(*_activeReservations[static_cast<size_t>(index)]);
}

int32_t Simulation::GetUnitSlotsUsed(Side side) const
{
    const SideCapsView caps = GetSideCaps(side);
    // Reserved slots count as used before their units exist: 12 units and 3 reserved slots make
    // 15.
    return caps.Units + caps.ReservedUnitSlots;
}

SideCapsView Simulation::GetSideCaps(Side side) const
{
    int32_t units = 0;
    int32_t structures = 0;
    for (const std::unique_ptr<Entity>& e : _entities)
    {
        // Health and construction state are not looked at, so a structure still being built
        // already counts towards the structure cap.
        if (e->Side != side)
        {
            continue;
        }
        if (e->IsUnit)
        {
            ++units;
        }
        else
        {
            ++structures;
        }
    }
    int32_t reserved = 0;
    for (const Reservation* r : _activeReservations)
    {
        if (r->Side == side)
        {
            reserved += r->ReservedUnitSlots;
        }
    }
    return SideCapsView(units, reserved, _rules->UnitCapPerSide(), structures, _rules->StructureCapPerSide());
}

bool Simulation::IsConstructorBusy(Side side) const
{
    if (BuildModeOf(side) == BuildMode::Builder)
    {
        // Any free builder at all keeps the side able to build; the structure does not matter.
        return !HasIdleBuilder(side, EntityType::Core, false);
    }
    // Outside builder mode, a single active construction reservation makes the side busy until it
    // ends.
    return std::any_of(_activeReservations.begin(), _activeReservations.end(),
                       [&](const Reservation* r) { return r->IsConstruction && r->Side == side; });
}

int32_t Simulation::GetIncomeMilliPerTick(Side side) const
{
    // Applies the same filter as ApplyIncome but only reads, so asking never draws down a deposit.
    // Objective income is included in the total.
    int64_t total = GetObjectiveIncomeMilliPerTick(side);
    for (const std::unique_ptr<Entity>& entity : _entities)
    {
        const Entity& e = *entity;
        if (e.IsUnit || e.Side != side || e.UnderConstruction || e.HealthMilli <= 0)
        {
            continue;
        }
        int64_t income = _rules->IncomeMilliPerTick(e.Type);
        if (_fieldRemainingMilli && e.Type == EntityType::Extractor)
        {
            const int32_t deposit = DepositIndexOf(e.FootprintCell);
            if (deposit >= 0 && static_cast<size_t>(deposit) < _fieldRemainingMilli->size())
            {
                const int64_t left = (*_fieldRemainingMilli)[static_cast<size_t>(deposit)];
                // An Extractor yields no more than its deposit holds: an income of 50 with 20 left
                // counts as 20. One standing on no listed deposit keeps its full rate, as in
                // DrawFromField.
                income = std::min(income, std::max<int64_t>(left, 0));
            }
        }
        total += income;
    }
    // The sum is built in 64 bits and limited before the cast, so it cannot wrap.
    return static_cast<int32_t>(std::min(total, MaxAlloyMilli));
}

} // namespace Duskvane
