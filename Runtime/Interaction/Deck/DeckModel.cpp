/*
 * Turns the read-only battle view into the records the command deck draws. Each Update resets the
 * per-type tallies, walks the entities and then the reservations, reads the selection and its
 * queue, and finally fills the cameo slots for the active tab. The order matters: reservations are
 * matched against producers found in the entity walk, the selection may switch the tab before the
 * slots are filled, and the queue needs the producer the selection settled on. The getters hand
 * out copies of what the last Update left behind.
 */
#include "Interaction/Deck/DeckModel.h"

#include "Contracts/Catalog.h"
#include "Contracts/EntityView.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/ReservationView.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Interaction/Deck/DeckLayout.h"
#include "Interaction/Deck/DeckSimExtras.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

namespace Duskvane::Interaction
{

namespace
{

// Starting value for the nearest-builder searches: the largest 64-bit distance, so the first real
// candidate beats it.
constexpr int64_t NoDistance = std::numeric_limits<int64_t>::max();

// The per-type texts, built once from the catalogue's display names.
struct TypeTexts
{
    // These strings own the characters that CameoIdOf and ReasonText return as views, so they must
    // not change once built.
    std::array<std::string, EntityTypeCount> CameoIds;
    std::array<std::string, EntityTypeCount> Needs;
    std::array<std::string, EntityTypeCount> NotReady;
    std::array<std::string, EntityTypeCount> NoBuilder;
    std::array<std::string, EntityTypeCount> Busy;

    // A display name of "Wright" would give "wright", "Needs a Wright", "Wright not ready", "No
    // Wright" and "All Wrights busy".
    TypeTexts()
    {
        for (int i = 0; i < EntityTypeCount; ++i)
        {
            const std::string name(Catalog::DisplayName(static_cast<EntityType>(i)));
            std::string lower = name;
            // The lambda takes an unsigned char because std::tolower is undefined for negative
            // values, which a plain char can hold.
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const auto s = static_cast<size_t>(i);
            CameoIds[s] = lower;
            Needs[s] = "Needs a " + name;
            NotReady[s] = name + " not ready";
            NoBuilder[s] = "No " + name;
            Busy[s] = "All " + name + "s busy";
        }
    }
};

const TypeTexts& Texts()
{
    // Built on the first call and kept until the program ends, so views into it stay valid between
    // frames.
    static const TypeTexts texts;
    return texts;
}

constexpr std::string_view ConstructorBusyText = "Already building";
constexpr std::string_view TypeLimitText = "Limit reached";
constexpr std::string_view StructureCapText = "Structure cap reached";
constexpr std::string_view UnitCapText = "Unit cap reached";
constexpr std::string_view QueueFullText = "Queue full";
constexpr std::string_view AlloyText = "Not enough Alloy";

bool Counts(const EntityView& e, Side side) noexcept
{
    // The type test also guards memory: callers use the type as an index into tables of
    // EntityTypeCount entries right after this passes.
    return e.Side == side && e.HealthMilli > 0 && IsDefined(e.Type);
}

// Idle here means free to take a building job. A builder that is moving or attacking still
// qualifies, although JobOf reports it as Moving or Attacking.
bool IsIdleOrder(OrderKind order) noexcept
{
    return order != OrderKind::Build && order != OrderKind::Repair;
}

} // namespace

// Extras is a borrowed pointer, so an object passed in must outlive the model. The two selection
// buffers start with 64 entries and grow in ReadSelection when a larger selection arrives.
DeckModel::DeckModel(const IDeckSimExtras* extras)
    : Extras(extras != nullptr ? extras : &DeckSimExtras::Default), BuilderSupport(DeckSimSupport::Builders),
      ProducerSupport(DeckSimSupport::Producers), Rules(&Ruleset::R2), _prevSel(64), _curSel(64)
{
    // Gives each slot its key, so GetCameo returns properly keyed records even before the first
    // Update.
    ClearFrom(0);
    // Builds the shared texts now, so their allocations don't land in the first frame that needs a
    // reason or cameo id.
    Texts();
}

std::string_view DeckModel::CameoIdOf(EntityType type) noexcept
{
    return IsDefined(type) ? std::string_view(Texts().CameoIds[I(type)]) : std::string_view();
}

std::optional<std::string_view> DeckModel::ReasonText(DeckBlock block, EntityType required) noexcept
{
    // An undefined type falls back to index 0 to keep the lookups in bounds. Only the four reasons
    // that name a type read this index.
    const size_t t = IsDefined(required) ? I(required) : 0;
    const TypeTexts& texts = Texts();
    switch (block)
    {
    case DeckBlock::None:
        return std::nullopt;
    case DeckBlock::Prerequisite:
        return texts.Needs[t];
    case DeckBlock::ProducerNotReady:
        return texts.NotReady[t];
    case DeckBlock::NoBuilder:
        return texts.NoBuilder[t];
    case DeckBlock::BuildersBusy:
        return texts.Busy[t];
    case DeckBlock::ConstructorBusy:
        return ConstructorBusyText;
    case DeckBlock::TypeLimit:
        return TypeLimitText;
    case DeckBlock::StructureCap:
        return StructureCapText;
    case DeckBlock::UnitCap:
        return UnitCapText;
    case DeckBlock::QueueFull:
        return QueueFullText;
    case DeckBlock::Alloy:
        return AlloyText;
    }
    // Reached only when block holds a value that none of the cases names.
    return std::nullopt;
}

double DeckModel::Progress(const ReservationView& r, int32_t tick) noexcept
{
    if (r.State == ReservationState::WaitingForSpawn)
    {
        return 1.0;
    }
    // A negative start tick counts as not started, whatever the finish tick says.
    if (r.StartTick < 0)
    {
        return 0.0;
    }
    if (r.StartTick < r.FinishTick)
    {
        // With start 100 and finish 300, tick 150 gives 0.25, and tick 350 gives 1.25, which is
        // clamped to 1. Converting to double before subtracting avoids 32-bit overflow, and the
        // test above keeps the divisor above zero.
        const double p = (static_cast<double>(tick) - r.StartTick) / (static_cast<double>(r.FinishTick) - r.StartTick);
        return std::min(1.0, std::max(0.0, p));
    }
    return 0.0;
}

DeckCameo DeckModel::GetCameo(int32_t slot) const noexcept
{
    return slot >= 0 && slot < CameoSlots ? _cameos[static_cast<size_t>(slot)] : DeckCameo{};
}

DeckCameo DeckModel::GetCameo(DeckKey key) const noexcept
{
    // The slot overload does the range check, so an index outside 0 to 7 ends as a default record.
    return GetCameo(DeckLayout::CameoIndex(key));
}

DeckQueueEntry DeckModel::GetQueueEntry(int32_t index) const noexcept
{
    return index >= 0 && index < _queueEntries ? _queue[static_cast<size_t>(index)] : DeckQueueEntry{};
}

DeckPowerSlot DeckModel::GetPower(int32_t index) const noexcept
{
    return index >= 0 && index < 2 ? _powers[static_cast<size_t>(index)] : DeckPowerSlot{};
}

void DeckModel::SetPages(int32_t pages) noexcept
{
    // The lower bound of 1 keeps Page valid: with three pages and Page at 2, a call with 2 moves
    // Page back to 1.
    _pages = std::clamp(pages, 1, DeckLayout::MaxPages);
    if (Page >= _pages)
    {
        Page = _pages - 1;
    }
}

int32_t DeckModel::FlipPage() noexcept
{
    // With three pages the sequence is 0, 1, 2, 0. With a single page the result is 0, whatever
    // Page held before.
    Page = _pages >= 2 ? (Page + 1) % _pages : 0;
    return Page;
}

void DeckModel::NoteAlert(LogicalPoint point, int32_t tick) noexcept
{
    // Only the newest alert is kept. Update leaves it alone, so it stays until another alert or
    // Reset replaces it.
    AlertPoint = point;
    HasAlert = true;
    AlertTick = tick;
}

void DeckModel::Reset() noexcept
{
    HasAlert = false;
    AlertPoint = LogicalPoint();
    AlertTick = 0;
    Tab = DeckTab::Base;
    Page = 0;
    // Makes the next ReadSelection treat its selection as a fresh choice by the player, so it can
    // pick the tab again. The cameos and panels keep their old contents until the next Update.
    _hasPrevSel = false;
    _prevSelCount = 0;
    Tick = -1;
}

// Blanks the slots after the last one filled, so a shorter list leaves no cameos from an earlier,
// longer one. Passing CameoSlots clears nothing and just records the count.
void DeckModel::ClearFrom(int32_t slot) noexcept
{
    CameoCount = slot;
    for (int32_t i = slot; i < CameoSlots; ++i)
    {
        DeckCameo& cameo = _cameos[static_cast<size_t>(i)];
        cameo = DeckCameo{};
        // Assigning the default record wiped the key, so it has to be written again.
        cameo.Key = DeckLayout::Cameo(i);
    }
}

bool DeckModel::ShowsUnit(const Ruleset& rules, EntityType type, EntityType& producer) const noexcept
{
    // The output is written even when the answer is false, so callers must test the result before
    // using producer.
    producer = EntityType::Skimmer;
    if (!rules.DefinesUnit(type) || !rules.TryGetProducer(type, producer) || !Catalog::IsStructure(producer))
    {
        return false;
    }
    // Units made by a Foundry show under every ruleset that defines them. Units of other
    // structures need both the model's producer support and a ruleset that has producers.
    return producer == EntityType::Foundry || (ProducerSupport && rules.Producers());
}

DeckJob DeckModel::JobOf(const EntityView& e) noexcept
{
    if (!e.IsUnit())
    {
        // A finished structure is Idle at this point. ReadQueue later raises a lone selected
        // producer to Producing once it finds rows in its queue.
        return e.UnderConstruction ? DeckJob::UnderConstruction : DeckJob::Idle;
    }
    switch (e.Order)
    {
    case OrderKind::Move:
        return DeckJob::Moving;
    case OrderKind::Attack:
        return DeckJob::Attacking;
    case OrderKind::Build:
        return DeckJob::Building;
    case OrderKind::Repair:
        return DeckJob::Repairing;
    default:
        return DeckJob::Idle;
    }
}

void DeckModel::ComputeTypeTables(const Ruleset& rules)
{
    // The cache is keyed by the ruleset's address, not its contents, so a ruleset must stay
    // unchanged while in use. ProducerSupport is part of the key because ShowsUnit depends on it.
    if (_rulesCache == &rules && _producerSupportCache == ProducerSupport)
    {
        return;
    }
    _rulesCache = &rules;
    _producerSupportCache = ProducerSupport;
    _isProducerType.fill(false);
    _isBuilderType.fill(false);
    for (int i = 0; i < TypeCount; ++i)
    {
        const auto type = static_cast<EntityType>(i);
        EntityType producer{};
        if (ShowsUnit(rules, type, producer))
        {
            _isProducerType[I(producer)] = true;
        }
        // A builder type is a unit that the rules name as the producer of something buildable.
        // Structures that produce units are marked separately above.
        if (rules.IsBuildable(type) && rules.TryGetProducer(type, producer) && Catalog::IsUnit(producer))
        {
            _isBuilderType[I(producer)] = true;
        }
    }
}

void DeckModel::Update(const DeckInput& input)
{
    const ISimulationView* sim = input.Sim;
    // Without a battle the panels and cameos are emptied, but the tab, page, alert and remembered
    // selection survive. Only Reset forgets those.
    if (sim == nullptr)
    {
        _stars = 0;
        Tick = -1;
        _selection = DeckSelectionInfo{};
        _economy = DeckEconomy{};
        _queueEntries = 0;
        _powersVisible = false;
        ClearFrom(0);
        return;
    }
    Side = input.Side;
    // Must be set before the reservation passes, since both measure progress against this tick.
    Tick = sim->Tick();

    const Ruleset* rules = input.Rules;
    // Rules given by the caller win, then those of a view that implements ISimulationViewV3, then
    // R2. The chosen pointer is kept in Rules after the call, so the ruleset must outlive that
    // use.
    if (rules == nullptr)
    {
        const auto* v3 = dynamic_cast<const ISimulationViewV3*>(sim);
        rules = v3 != nullptr ? &v3->Rules() : &Ruleset::R2;
    }
    Rules = rules;
    ComputeTypeTables(*rules);
    if (BuilderSupport)
    {
        BuildMode = Side == Duskvane::Side::Opponent ? rules->OpponentBuildMode() : rules->PlayerBuildMode();
    }
    else
    {
        BuildMode = Duskvane::BuildMode::Range;
    }

    // Reference point for choosing the nearest idle builder: the view centre if given, else the
    // middle of the scenario's map, else a default point. A map of 100000 by 60000 mm gives
    // (50000, 30000).
    LogicalPoint centre;
    if (input.HasViewCentre)
    {
        centre = input.ViewCentre;
    }
    else if (const auto& scenario = sim->Scenario())
    {
        centre = LogicalPoint(scenario->WidthMm() / 2, scenario->DepthMm() / 2);
    }

    // The passes below add to these tables or keep a best value, so leftovers from the last frame
    // would corrupt them. The producer arrays need no clearing because only entries below
    // _prodCount are read.
    _complete.fill(0);
    _sites.fill(0);
    _queued.fill(0);
    _frontProgress.fill(0.0);
    _frontActive.fill(false);
    _idleBuilder.fill(0);
    _selIdleBuilder.fill(0);
    _selCount.fill(0);
    _bestSite.fill(-1);
    _idleBuilderD.fill(NoDistance);
    _selIdleBuilderD.fill(NoDistance);
    _prodCount = 0;
    _selProducerCount = 0;
    int32_t income = 0;
    int32_t structures = 0;

    const int32_t entities = sim->EntityCount();
    for (int32_t i = 0; i < entities; ++i)
    {
        const EntityView e = sim->GetEntityByIndex(i);
        if (!Counts(e, Side))
        {
            continue;
        }
        const size_t t = I(e.Type);
        if (e.IsUnit())
        {
            ++_complete[t];
            if (_isBuilderType[t] && IsIdleOrder(e.Order))
            {
                const int64_t d = e.Position.DistanceSquared(centre);
                // Squared distances order the same way as real ones, so no root is needed. The
                // strict comparison keeps the earlier entity on a tie.
                if (d < _idleBuilderD[t])
                {
                    _idleBuilderD[t] = d;
                    _idleBuilder[t] = e.Id;
                }
            }
            // Units stop here, so they add nothing to the structure count, the income or the
            // producer table.
            continue;
        }
        if (e.UnderConstruction)
        {
            ++_sites[t];
            // With several sites of one type, the cameo shows the one furthest along. The starting
            // value of -1 marks a type without sites.
            _bestSite[t] = std::max(_bestSite[t], e.BuildProgressPermille);
        }
        else
        {
            ++_complete[t];
            // A dry Extractor earns nothing but still counts as complete and against the structure
            // cap.
            if (!(e.Type == EntityType::Extractor && Extras->IsExtractorDry(*sim, e)))
            {
                income += rules->IncomeMilliPerTick(e.Type);
            }
        }
        ++structures;
        // Unfinished producers are listed too, marked not ready, so FillArmy can tell a missing
        // producer from one still being built. Producers past MaxProducers are left out of the
        // table.
        if (_isProducerType[t] && _prodCount < MaxProducers)
        {
            const auto p = static_cast<size_t>(_prodCount++);
            _prodId[p] = e.Id;
            _prodType[p] = e.Type;
            _prodReady[p] = !e.UnderConstruction;
            _prodQueue[p] = 0;
        }
    }

    const int32_t reservations = sim->ReservationCount();
    for (int32_t i = 0; i < reservations; ++i)
    {
        const ReservationView r = sim->GetReservationByIndex(i);
        // The state test relies on enumerator order: anything after WaitingForSpawn is dropped.
        // Construction reservations are skipped because sites were already counted as entities.
        if (r.Side != Side || r.IsConstruction || r.State > ReservationState::WaitingForSpawn || !IsDefined(r.ItemType))
        {
            continue;
        }
        const size_t t = I(r.ItemType);
        ++_queued[t];
        // An item whose producer is not in the table still counts in its type's queue total, but
        // adds to no producer's load.
        const int32_t producer = FindProducer(r.ProducerId);
        if (producer >= 0)
        {
            ++_prodQueue[static_cast<size_t>(producer)];
        }
        if (r.QueueIndex == 0 && r.State != ReservationState::Queued)
        {
            const double progress = Progress(r, Tick);
            // The cameo follows the most advanced front item of its type: with two producers at
            // 0.25 and 0.6 it shows 0.6. The flag lets an item at progress 0 register as active.
            if (!_frontActive[t] || progress > _frontProgress[t])
            {
                _frontProgress[t] = progress;
                _frontActive[t] = true;
            }
        }
    }

    ReadSelection(*sim, input.Selection, centre, *rules);
    ReadQueue(*sim);

    _economy.AlloyMilli = sim->GetAlloyMilli(Side);
    _economy.IncomeMilliPerTick = Extras->GetExtraIncomeMilliPerTick(*sim, Side) + income;
    _economy.UnitsUsed = sim->GetUnitSlotsUsed(Side);
    _economy.UnitCap = rules->UnitCapPerSide();
    _economy.StructuresUsed = structures;
    _economy.StructureCap = rules->StructureCapPerSide();

    // Emptied first, so slots that TryGetPowers leaves unwritten don't keep last frame's powers.
    _powers.fill(DeckPowerSlot{});
    int32_t stars = 0;
    _powersVisible = Extras->TryGetPowers(*sim, Side, _powers, stars);
    _stars = _powersVisible ? stars : 0;

    // Both tabs write to the same slots, so only the active one is filled. Switching tabs shows in
    // the cameos after the next Update.
    if (Tab == DeckTab::Army)
    {
        FillArmy(*sim, *rules);
    }
    else
    {
        FillBase(*sim, *rules, structures);
    }
}

int32_t DeckModel::FindProducer(int32_t id) const noexcept
{
    for (int32_t i = 0; i < _prodCount; ++i)
    {
        if (_prodId[static_cast<size_t>(i)] == id)
        {
            return i;
        }
    }
    // A found index points into this frame's producer table and goes stale at the next Update.
    return -1;
}

void DeckModel::ReadSelection(const ISimulationView& sim, std::span<const int32_t> ids, LogicalPoint centre,
                              const Ruleset& rules)
{
    const size_t n = ids.size();
    // Room for every id is made up front, as each could pass the filter below. Doubling keeps
    // regrowth rare: 65 ids take the buffer from 64 to 128.
    if (_curSel.size() < n)
    {
        _curSel.resize(std::max(n, 2 * _curSel.size()));
    }
    DeckSelectionInfo info;
    int64_t health = 0;
    int64_t maxHealth = 0;
    bool rankRead = false;
    EntityView e;
    for (const int32_t id : ids)
    {
        if (!sim.TryGetEntity(id, e) || !Counts(e, Side))
        {
            continue;
        }
        // Count doubles as the write position, so dead, foreign or unknown ids leave no gaps in
        // the filtered list.
        _curSel[static_cast<size_t>(info.Count)] = id;
        const size_t t = I(e.Type);
        ++_selCount[t];
        const DeckJob job = JobOf(e);
        // The first entity sets the job and any different one turns it to Mixed. JobOf never
        // returns Mixed, so it then stays: Moving, Moving, Attacking, Moving ends as Mixed.
        info.Job = info.Count == 0 || job == info.Job ? job : DeckJob::Mixed;
        ++info.Count;
        // Sums of many large healths pass 32 bits, so both are 64-bit.
        health += e.HealthMilli;
        maxHealth += e.MaxHealthMilli;
        if (e.IsUnit())
        {
            VeterancyRank rank = VeterancyRank::None;
            if (Extras->TryGetVeterancy(sim, e.Id, rank))
            {
                info.Veterancy = std::max(info.Veterancy, rank);
                rankRead = true;
            }
            if (_isBuilderType[t] && IsIdleOrder(e.Order))
            {
                const int64_t d = e.Position.DistanceSquared(centre);
                // Equal distances go to the lower id, so the choice doesn't depend on the order of
                // ids in the selection.
                if (d < _selIdleBuilderD[t] || (d == _selIdleBuilderD[t] && e.Id < _selIdleBuilder[t]))
                {
                    _selIdleBuilderD[t] = d;
                    _selIdleBuilder[t] = e.Id;
                }
            }
        }
        else if (_isProducerType[t] && !e.UnderConstruction && _selProducerCount < MaxSelectedProducers)
        {
            _selProducers[static_cast<size_t>(_selProducerCount++)] = e.Id;
        }
    }
    if (info.Count > 0)
    {
        size_t portrait = 0;
        int types = 0;
        for (size_t t = 0; t < _selCount.size(); ++t)
        {
            if (_selCount[t] > 0)
            {
                ++types;
            }
            // The most numerous type becomes the portrait, and a tie goes to the lower enum value:
            // two each of types 3 and 5 show type 3.
            if (_selCount[t] > _selCount[portrait])
            {
                portrait = t;
            }
        }
        info.HasPortrait = true;
        info.PortraitType = static_cast<EntityType>(portrait);
        info.PortraitCameoId = CameoIdOf(info.PortraitType);
        info.PortraitCount = _selCount[portrait];
        info.Mixed = types > 1;
        // Health is summed before dividing, so large entities weigh more: 1500 of 2000 plus 500 of
        // 2000 gives 2000 * 1000 / 4000 = 500. The result is rounded down.
        info.HealthPermille = maxHealth > 0 ? static_cast<int32_t>(health * 1000 / maxHealth) : 0;
        info.ShowVeterancy = rankRead;
        if (!rankRead)
        {
            info.Veterancy = VeterancyRank::None;
        }
        // Set only when the selection is exactly one finished producer. Zero means none and makes
        // ReadQueue stop early.
        info.ProducerId = info.Count == 1 && _selProducerCount == 1 ? _selProducers[0] : 0;
        info.QueueMax = rules.ProductionQueueMax();
    }
    else
    {
        info = DeckSelectionInfo{};
    }
    _selection = info;

    // The comparison must run before _prevSel is overwritten below. The tab moves only when the
    // selection changes, so a player can switch tabs by hand and keep the same units selected.
    if (PlayerChangedSelection(sim, info.Count) && AutoTab && info.HasPortrait && !info.Mixed)
    {
        const size_t p = I(info.PortraitType);
        if (_isBuilderType[p])
        {
            Tab = DeckTab::Base;
        }
        else if (_isProducerType[p])
        {
            Tab = DeckTab::Army;
        }
    }

    const auto count = static_cast<size_t>(info.Count);
    if (_prevSel.size() < count)
    {
        _prevSel.resize(std::max(count, 2 * _prevSel.size()));
    }
    // The filtered ids are remembered rather than the raw input, so both sides of the next
    // comparison have passed the same test.
    std::copy_n(_curSel.begin(), count, _prevSel.begin());
    _prevSelCount = info.Count;
    _hasPrevSel = true;
}

bool DeckModel::PlayerChangedSelection(const ISimulationView& sim, int32_t count) const
{
    if (!_hasPrevSel)
    {
        return true;
    }
    const auto current = std::span<const int32_t>(_curSel.data(), static_cast<size_t>(count));
    const auto previous = std::span<const int32_t>(_prevSel.data(), static_cast<size_t>(_prevSelCount));
    // Quick exit for the usual unchanged frame. The same ids in another order pass this test but
    // add and lose nothing below, so they also count as unchanged.
    if (count == _prevSelCount && std::equal(current.begin(), current.end(), previous.begin()))
    {
        return false;
    }
    for (const int32_t id : current)
    {
        if (std::find(previous.begin(), previous.end(), id) == previous.end())
        {
            return true;
        }
    }
    // Only ids left: deselected by the player when the entity still lives, else it died.
    EntityView e;
    for (const int32_t id : previous)
    {
        // If the selection goes from 4, 7, 9 to 4, 9, the player changed it only if 7 still lives
        // on this side. Without this, a death in a group could flip the tab.
        if (std::find(current.begin(), current.end(), id) == current.end() && sim.TryGetEntity(id, e) &&
            Counts(e, Side))
        {
            return true;
        }
    }
    return false;
}

void DeckModel::ReadQueue(const ISimulationView& sim)
{
    _queueEntries = 0;
    _queue.fill(DeckQueueEntry{});
    const int32_t producer = _selection.ProducerId;
    if (producer == 0)
    {
        return;
    }
    const int32_t reservations = sim.ReservationCount();
    for (int32_t i = 0; i < reservations; ++i)
    {
        const ReservationView r = sim.GetReservationByIndex(i);
        // QueueIndex is used as the row number, so it must be within range before the access
        // below.
        if (r.ProducerId != producer || r.IsConstruction || r.State > ReservationState::WaitingForSpawn ||
            r.QueueIndex < 0 || r.QueueIndex >= MaxQueue)
        {
            continue;
        }
        DeckQueueEntry& row = _queue[static_cast<size_t>(r.QueueIndex)];
        row.ReservationId = r.Id;
        row.Type = r.ItemType;
        row.State = r.State;
        row.Progress01 = r.State == ReservationState::Queued ? 0.0 : Progress(r, Tick);
        row.CameoId = CameoIdOf(r.ItemType);
        // This is the highest row used plus one, so gaps are included: items at rows 0 and 2 give
        // 3 entries, while the loop below counts 2 for QueueCount.
        _queueEntries = std::max(_queueEntries, r.QueueIndex + 1);
    }
    int32_t rows = 0;
    for (int32_t i = 0; i < _queueEntries; ++i)
    {
        if (_queue[static_cast<size_t>(i)].ReservationId != 0)
        {
            ++rows;
        }
    }
    _selection.QueueCount = rows;
    // Only Idle is replaced; other jobs are left as they were read from the entities.
    if (rows >= 1 && _selection.Job == DeckJob::Idle)
    {
        _selection.Job = DeckJob::Producing;
    }
}

// Call this last, after Requires and ActorId are set: the reason text is built from Requires, and
// ActorId may be cleared.
void DeckModel::Finish(DeckCameo& cameo, DeckBlock block) const noexcept
{
    cameo.Block = block;
    cameo.Enabled = block == DeckBlock::None;
    cameo.Reason = ReasonText(block, cameo.Requires);
    // With these blocks no entity can carry out the order. Others, such as QueueFull or Alloy,
    // keep the actor that was chosen.
    if (block == DeckBlock::Prerequisite || block == DeckBlock::ProducerNotReady || block == DeckBlock::NoBuilder)
    {
        cameo.ActorId = 0;
    }
}

void DeckModel::FillBase(const ISimulationView& sim, const Ruleset& rules, int32_t structureCount)
{
    const int32_t alloy = sim.GetAlloyMilli(Side);
    const bool builderMode = BuildMode == Duskvane::BuildMode::Builder;
    // A shared constructor matters only outside builder mode, where it blocks every structure
    // cameo at once.
    const bool busy = !builderMode && sim.IsConstructorBusy(Side);
    int32_t slot = 0;
    for (const EntityType type : BaseOrder)
    {
        if (slot >= CameoSlots)
        {
            break;
        }
        // Skipped types take no slot, so the visible cameos stay packed from slot 0 in BaseOrder.
        if (!rules.IsBuildable(type) || !rules.DefinesStructure(type))
        {
            continue;
        }
        const auto& stats = rules.Structure(type);
        EntityType producer{};
        rules.TryGetProducer(type, producer);
        const size_t t = I(type);
        DeckCameo& cameo = _cameos[static_cast<size_t>(slot)];
        cameo = DeckCameo{};
        cameo.Key = DeckLayout::Cameo(slot);
        cameo.Shown = true;
        cameo.Type = type;
        cameo.IsStructure = true;
        cameo.CostMilli = stats.CostMilli;
        cameo.QueueCount = _sites[t];
        cameo.InProgress = _sites[t] > 0;
        // A floating division: the best site's permille as a share of the whole build.
        cameo.Progress01 = _bestSite[t] > 0 ? std::min(1.0, _bestSite[t] / 1000.0) : 0.0;
        cameo.CameoId = CameoIdOf(type);

        DeckBlock block = busy ? DeckBlock::ConstructorBusy : DeckBlock::None;
        bool checks = !busy;
        bool alloyCheck = true;
        if (builderMode && Catalog::IsUnit(producer))
        {
            cameo.Requires = producer;
            const size_t b = I(producer);
            // This counts living builders whatever they are doing, so zero means there are none,
            // while builders that are all working lead to BuildersBusy below.
            if (_complete[b] == 0)
            {
                block = DeckBlock::NoBuilder;
                checks = false;
                alloyCheck = false;
            }
            else
            {
                // An idle builder in the selection goes first, even if an unselected one is nearer
                // to the view centre.
                cameo.ActorId = _selIdleBuilder[b] != 0 ? _selIdleBuilder[b] : _idleBuilder[b];
                if (cameo.ActorId == 0)
                {
                    block = DeckBlock::BuildersBusy;
                    checks = false;
                }
            }
        }
        if (checks)
        {
            // Sites count towards the limit: with a maximum of 2, one finished and one under
            // construction already block a third. A maximum of 0 means no limit.
            if (stats.MaxPerSide > 0 && _complete[t] + _sites[t] >= stats.MaxPerSide)
            {
                block = DeckBlock::TypeLimit;
            }
            else if (block == DeckBlock::None && structureCount >= rules.StructureCapPerSide())
            {
                block = DeckBlock::StructureCap;
            }
        }
        // Cost is tested last, so a lack of Alloy shows only when nothing else stands in the way.
        if (alloyCheck && block == DeckBlock::None && alloy < cameo.CostMilli)
        {
            block = DeckBlock::Alloy;
        }
        Finish(cameo, block);
        ++slot;
    }
    ClearFrom(slot);
}

bool DeckModel::LessBusy(int32_t a, int32_t b) const noexcept
{
    const auto qa = _prodQueue[static_cast<size_t>(a)];
    const auto qb = _prodQueue[static_cast<size_t>(b)];
    // The id settles equal queues, so the same state gives the same producer each frame and the
    // cameo's actor doesn't flicker.
    return qa < qb || (qa == qb && _prodId[static_cast<size_t>(a)] < _prodId[static_cast<size_t>(b)]);
}

int32_t DeckModel::ChooseProducer(EntityType type, int32_t queueLimit) const noexcept
{
    int32_t best = -1;
    // First pass: the least busy selected producer that is ready and has room in its queue.
    for (int32_t s = 0; s < _selProducerCount; ++s)
    {
        const int32_t p = FindProducer(_selProducers[static_cast<size_t>(s)]);
        if (p < 0)
        {
            continue;
        }
        const auto i = static_cast<size_t>(p);
        if (_prodType[i] == type && _prodReady[i] && _prodQueue[i] < queueLimit && (best < 0 || LessBusy(p, best)))
        {
            best = p;
        }
    }
    if (best >= 0)
    {
        return best;
    }
    // Second pass: any ready producer of the type, full ones included. With a limit of 5, a
    // selected Foundry holding 5 items gives way to an unselected one holding 2.
    for (int32_t p = 0; p < _prodCount; ++p)
    {
        const auto i = static_cast<size_t>(p);
        if (_prodType[i] == type && _prodReady[i] && (best < 0 || LessBusy(p, best)))
        {
            best = p;
        }
    }
    return best;
}

void DeckModel::FillArmy(const ISimulationView& sim, const Ruleset& rules)
{
    const int32_t alloy = sim.GetAlloyMilli(Side);
    const int32_t used = sim.GetUnitSlotsUsed(Side);
    const int32_t cap = rules.UnitCapPerSide();
    const int32_t queueLimit = rules.ProductionQueueMax();
    int32_t slot = 0;
    for (const EntityType type : ArmyOrder)
    {
        if (slot >= CameoSlots)
        {
            break;
        }
        EntityType producer{};
        if (!ShowsUnit(rules, type, producer))
        {
            continue;
        }
        const size_t t = I(type);
        DeckCameo& cameo = _cameos[static_cast<size_t>(slot)];
        cameo = DeckCameo{};
        cameo.Key = DeckLayout::Cameo(slot);
        cameo.Shown = true;
        cameo.Type = type;
        cameo.IsStructure = false;
        cameo.CostMilli = rules.Unit(type).CostMilli;
        cameo.QueueCount = _queued[t];
        cameo.InProgress = _frontActive[t];
        cameo.Progress01 = _frontActive[t] ? _frontProgress[t] : 0.0;
        cameo.CameoId = CameoIdOf(type);
        cameo.Requires = producer;

        int32_t ofType = 0;
        int32_t ready = 0;
        for (int32_t p = 0; p < _prodCount; ++p)
        {
            if (_prodType[static_cast<size_t>(p)] == producer)
            {
                ++ofType;
                // Counting ready producers apart from all of them separates the two blocks below:
                // none at all is a missing prerequisite, none finished is a producer not ready.
                ready += _prodReady[static_cast<size_t>(p)] ? 1 : 0;
            }
        }
        DeckBlock block = DeckBlock::None;
        if (ofType == 0)
        {
            block = DeckBlock::Prerequisite;
        }
        else if (ready == 0)
        {
            block = DeckBlock::ProducerNotReady;
        }
        else
        {
            const int32_t chosen = ChooseProducer(producer, queueLimit);
            if (chosen >= 0)
            {
                cameo.ActorId = _prodId[static_cast<size_t>(chosen)];
                // The fallback picks the shortest queue, so QueueFull means every listed ready
                // producer is full: with a limit of 5, queues of 5 and 4 still leave the cameo
                // usable.
                block = _prodQueue[static_cast<size_t>(chosen)] >= queueLimit ? DeckBlock::QueueFull : DeckBlock::None;
            }
        }
        // Earlier blocks keep precedence, so a full queue is reported before the unit cap, and the
        // cap before the cost.
        if (block == DeckBlock::None && used >= cap)
        {
            block = DeckBlock::UnitCap;
        }
        if (block == DeckBlock::None && alloy < cameo.CostMilli)
        {
            block = DeckBlock::Alloy;
        }
        Finish(cameo, block);
        ++slot;
    }
    ClearFrom(slot);
}

} // namespace Duskvane::Interaction
