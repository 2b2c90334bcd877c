#pragma once
// A read-only snapshot of one map objective: where it is, who owns it and how far a side has
// come in capturing it.

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"

#include <cstdint>

namespace Duskvane
{

struct ObjectiveView
{
    int32_t Index = 0;
    ObjectiveKind Kind = ObjectiveKind::Derrick;
    LogicalPoint Position;
    int32_t RadiusMm = 0;
    int32_t CaptureTicks = 0;
    bool HasOwner = false;
    // Player when there is no owner.
    Side Owner = Side::Player;
    int32_t ProgressTicks = 0;
    // The side whose progress ProgressTicks counts.
    Side CapturingSide = Side::Player;

    ObjectiveView() = default;
    ObjectiveView(int32_t index, ObjectiveKind kind, LogicalPoint position, int32_t radiusMm,
                  int32_t captureTicks, bool hasOwner, Side owner, int32_t progressTicks, Side capturingSide)
        : Index(index), Kind(kind), Position(position), RadiusMm(radiusMm), CaptureTicks(captureTicks),
          HasOwner(hasOwner), Owner(owner), ProgressTicks(progressTicks), CapturingSide(capturingSide)
    {
    }

    friend bool operator==(const ObjectiveView&, const ObjectiveView&) = default;
};

} // namespace Duskvane
