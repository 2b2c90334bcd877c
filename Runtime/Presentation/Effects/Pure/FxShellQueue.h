#pragma once
// Finds, among the simulation's queued shells, the one that belongs to a shot or the next one
// of a power activation. Generic over the queue: any value type with ShellCount() and
// ShellAt(index) in slot order, oldest launch first.

#include "Contracts/Enums.h"
#include "Contracts/ImpactView.h"

#include <algorithm>
#include <concepts>
#include <cstdint>

namespace Duskvane::Presentation
{

// The view of the simulation's pending shells, in launch order.
class IFxShellQueue
{
public:
    virtual ~IFxShellQueue() = default;
    virtual int32_t ShellCount() const = 0;
    virtual ImpactView ShellAt(int32_t index) const = 0;
};

template <typename Q>
concept FxShellQueueView = requires(const Q& queue, int32_t index)
{
    {
        queue.ShellCount()
        } -> std::convertible_to<int32_t>;
    {
        queue.ShellAt(index)
        } -> std::convertible_to<ImpactView>;
};

class FxShellQueue
{
public:
    // The newest shell of sourceId launched at launchTick that is an ordinary shot's (no
    // power); -1 when there is none or sourceId is 0. The walk stops at the first older
    // launch, since no older shell can match in a queue kept in launch order.
    template <FxShellQueueView Q>
    static int32_t FindShot(const Q& queue, int32_t sourceId, int32_t launchTick)
    {
        if (sourceId == 0)
            return -1;
        for (int32_t i = queue.ShellCount() - 1; i >= 0; --i)
        {
            const ImpactView shell = queue.ShellAt(i);
            if (shell.LaunchTick < launchTick)
                return -1;
            if (shell.LaunchTick == launchTick && shell.SourceId == sourceId &&
                shell.Power == PowerKind::None)
                return i;
        }
        return -1;
    }

    // The first shell from start on (a negative start counts as 0) of this power, launch tick
    // and side; -1 when none, or for no power. Call again from the found index + 1 to
    // enumerate a barrage.
    template <FxShellQueueView Q>
    static int32_t NextPowerShell(const Q& queue, int32_t start, PowerKind power, int32_t launchTick,
                                  Side side)
    {
        if (power == PowerKind::None)
            return -1;
        const int32_t count = queue.ShellCount();
        for (int32_t i = std::max(start, 0); i < count; ++i)
        {
            const ImpactView shell = queue.ShellAt(i);
            if (shell.Power == power && shell.LaunchTick == launchTick && shell.Side == side)
                return i;
        }
        return -1;
    }
};

} // namespace Duskvane::Presentation
