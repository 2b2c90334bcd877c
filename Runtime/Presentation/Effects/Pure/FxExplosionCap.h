#pragma once
// The budget of concurrent explosions in the dive view: a fixed set of slots, each busy until
// its explosion's end time. The effects system asks for a slot before drawing a full explosion
// in view and draws the reduced form when none is free.

#include <cstdint>
#include <vector>

namespace Duskvane::Presentation
{

class FxExplosionCap
{
public:
    // The slots the effects system keeps in the dive view.
    static constexpr int32_t DiveLimit = 4;

    // At least one slot, all free; the slots are allocated here only.
    explicit FxExplosionCap(int32_t limit);

    // --- Slots -----------------------------------------------------------------------------
    // Frees every slot.
    void Clear() noexcept;
    int32_t Limit() const noexcept { return static_cast<int32_t>(_endTimes.size()); }
    // The slots whose end time is later than now.
    int32_t ActiveAt(float now) const noexcept;
    // Takes the first free slot until now + seconds (a negative length counts as 0); false,
    // with nothing changed, when every slot is busy.
    bool TryAcquire(float now, float seconds) noexcept;

private:
    // When each slot's explosion ends; negative infinity for a free slot.
    std::vector<float> _endTimes;
};

} // namespace Duskvane::Presentation
