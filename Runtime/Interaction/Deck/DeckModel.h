#pragma once
// What the command deck shows, recomputed every frame from the read-only battle view: which
// cameos show, which are usable and why not, construction and production progress, the
// selected producer's queue, the selection and economy panels, the powers and command stars.
// It keeps only presentation state of its own (tab, page, alert point, last frame's selection)
// and never changes the battle. Every table is allocated in the constructor and every text
// comes from static tables, so an update allocates nothing in the steady state.

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"
#include "Interaction/Deck/DeckPowerSlot.h"
#include "Interaction/Deck/DeckRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Duskvane
{
class ISimulationView;
class Ruleset;
struct EntityView;
struct ReservationView;
} // namespace Duskvane

namespace Duskvane::Interaction
{

class IDeckSimExtras;

class DeckModel
{
public:
    static constexpr int32_t CameoSlots = 8;
    static constexpr int32_t MaxQueue = 8;
    static constexpr int32_t MaxProducers = 64;
    static constexpr int32_t MaxSelectedProducers = 16;
    static constexpr int32_t TypeCount = EntityTypeCount;

    static constexpr std::array<EntityType, 5> BaseOrder{EntityType::Foundry, EntityType::Extractor,
                                                         EntityType::Battery, EntityType::Dynamo, EntityType::Muster};
    static constexpr std::array<EntityType, 7> ArmyOrder{EntityType::Wright,  EntityType::Skimmer,
                                                         EntityType::Bulwark, EntityType::Lancer,
                                                         EntityType::Howler,  EntityType::Deckhands,
                                                         EntityType::Harpooners};

    // Without extras of its own the model reads the battle's optional views.
    explicit DeckModel(const IDeckSimExtras* extras = nullptr);

    const IDeckSimExtras* Extras;
    bool BuilderSupport;
    bool ProducerSupport;
    bool AutoTab = true;
    DeckTab Tab = DeckTab::Base;
    int32_t Page = 0;
    const Ruleset* Rules;
    Duskvane::BuildMode BuildMode = Duskvane::BuildMode::Range;
    Duskvane::Side Side = Duskvane::Side::Player;
    int32_t Tick = -1; // -1: no battle
    int32_t CameoCount = 0;
    bool HasAlert = false;
    LogicalPoint AlertPoint;
    int32_t AlertTick = 0;

    int32_t Pages() const noexcept { return _pages; }
    const DeckSelectionInfo& Selection() const noexcept { return _selection; }
    const DeckEconomy& Economy() const noexcept { return _economy; }
    bool PowersVisible() const noexcept { return _powersVisible; }
    int32_t CommandStars() const noexcept { return _stars; }
    int32_t QueueEntryCount() const noexcept { return _queueEntries; }

    void Update(const DeckInput& input);

    // All-zero records outside their range.
    DeckCameo GetCameo(int32_t slot) const noexcept;
    DeckCameo GetCameo(DeckKey key) const noexcept;
    DeckQueueEntry GetQueueEntry(int32_t index) const noexcept;
    DeckPowerSlot GetPower(int32_t index) const noexcept;

    // The type's display name in lower case; empty past the thirteen types.
    static std::string_view CameoIdOf(EntityType type) noexcept;
    static std::optional<std::string_view> ReasonText(DeckBlock block, EntityType required) noexcept;
    // A reservation's progress at a tick: 1 while waiting to spawn, else its share of the build.
    static double Progress(const ReservationView& reservation, int32_t tick) noexcept;

    void SetTab(DeckTab tab) noexcept { Tab = tab; }
    void SetPages(int32_t pages) noexcept;
    int32_t FlipPage() noexcept;
    void NoteAlert(LogicalPoint point, int32_t tick) noexcept;
    // Forgets the battle: alert, tab, page, remembered selection and tick.
    void Reset() noexcept;

private:
    static size_t I(EntityType type) noexcept { return static_cast<size_t>(type); }
    bool ShowsUnit(const Ruleset& rules, EntityType type, EntityType& producer) const noexcept;
    static DeckJob JobOf(const EntityView& e) noexcept;
    void ComputeTypeTables(const Ruleset& rules);
    void ReadSelection(const ISimulationView& sim, std::span<const int32_t> ids, LogicalPoint centre,
                       const Ruleset& rules);
    bool PlayerChangedSelection(const ISimulationView& sim, int32_t count) const;
    void ReadQueue(const ISimulationView& sim);
    void FillBase(const ISimulationView& sim, const Ruleset& rules, int32_t structureCount);
    void FillArmy(const ISimulationView& sim, const Ruleset& rules);
    int32_t ChooseProducer(EntityType type, int32_t queueLimit) const noexcept;
    bool LessBusy(int32_t a, int32_t b) const noexcept;
    int32_t FindProducer(int32_t id) const noexcept;
    void Finish(DeckCameo& cameo, DeckBlock block) const noexcept;
    void ClearFrom(int32_t slot) noexcept;

    std::array<DeckCameo, CameoSlots> _cameos{};
    std::array<DeckQueueEntry, MaxQueue> _queue{};
    std::array<DeckPowerSlot, 2> _powers{};
    std::array<int32_t, TypeCount> _complete{};
    std::array<int32_t, TypeCount> _sites{};
    std::array<int32_t, TypeCount> _bestSite{};
    std::array<int32_t, TypeCount> _queued{};
    std::array<double, TypeCount> _frontProgress{};
    std::array<bool, TypeCount> _frontActive{};
    std::array<int32_t, TypeCount> _idleBuilder{};
    std::array<int64_t, TypeCount> _idleBuilderD{};
    std::array<int32_t, TypeCount> _selIdleBuilder{};
    std::array<int64_t, TypeCount> _selIdleBuilderD{};
    std::array<int32_t, TypeCount> _selCount{};
    std::array<int32_t, MaxProducers> _prodId{};
    std::array<EntityType, MaxProducers> _prodType{};
    std::array<bool, MaxProducers> _prodReady{};
    std::array<int32_t, MaxProducers> _prodQueue{};
    int32_t _prodCount = 0;
    std::array<int32_t, MaxSelectedProducers> _selProducers{};
    int32_t _selProducerCount = 0;
    const Ruleset* _rulesCache = nullptr;
    bool _producerSupportCache = false;
    std::array<bool, TypeCount> _isProducerType{};
    std::array<bool, TypeCount> _isBuilderType{};
    DeckSelectionInfo _selection;
    DeckEconomy _economy;
    int32_t _queueEntries = 0;
    bool _powersVisible = false;
    int32_t _stars = 0;
    std::vector<int32_t> _prevSel;
    int32_t _prevSelCount = 0;
    bool _hasPrevSel = false;
    std::vector<int32_t> _curSel;
    int32_t _pages = 1;
};

} // namespace Duskvane::Interaction
