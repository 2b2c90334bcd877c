#pragma once
// Where a wreck smokes and how strongly: what the board tells the battle effects about one
// burning wreck.

#include "Contracts/Enums.h"
#include "Platform/Math/Vector3.h"

#include <cstdint>
#include <string>

namespace Duskvane::Presentation
{

enum class WreckKind : uint8_t
{
    Vehicle = 0,
    Figure = 1,
    Structure = 2,
};

std::string ToString(WreckKind value);

struct WreckAnchor
{
    int32_t EntityId = 0;
    EntityType Type = EntityType::Skimmer;
    Duskvane::Side Side = Duskvane::Side::Player;
    WreckKind Kind = WreckKind::Vehicle;
    Platform::Vector3 SmokeLocal;  // the board's local space
    Platform::Vector3 SmokeWorld;  // the same point in world space
    float Burn = 0.0f;             // 0..1
    float AgeSeconds = 0.0f;
    float SizeMm = 0.0f;           // model millimetres; scales the smoke

    WreckAnchor() = default;
    WreckAnchor(int32_t entityId, EntityType type, Duskvane::Side side, WreckKind kind, Platform::Vector3 smokeLocal,
                Platform::Vector3 smokeWorld, float burn, float ageSeconds, float sizeMm) noexcept
        : EntityId(entityId), Type(type), Side(side), Kind(kind), SmokeLocal(smokeLocal), SmokeWorld(smokeWorld),
          Burn(burn), AgeSeconds(ageSeconds), SizeMm(sizeMm)
    {
    }
};

} // namespace Duskvane::Presentation
