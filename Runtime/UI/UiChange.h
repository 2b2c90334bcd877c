#pragma once
// When a view re-applies a value that it writes only on change: a value that moves by less
// than the view's step is skipped, except when it lands on an end of its range, so that a
// curve never stops a hair short of fully shown or fully gone.
namespace Duskvane::UI
{

struct UiChange
{
    // The value differs from the one shown and is one of the ends of its range.
    static constexpr bool ReachesEnd(float value, float shown, float low, float high) noexcept
    {
        return value != shown && (value == low || value == high);
    }
};

} // namespace Duskvane::UI
