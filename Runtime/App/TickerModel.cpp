/*
 * Keeps a short stack of timed alert lines in parallel arrays, where index 0 is the newest and the
 * first _count entries are in use. Push shifts the arrays together, Expire trims from the old end,
 * and Alpha works out a line's opacity from its age without changing anything. Callers pass the
 * time in, and it should not run backwards between pushes.
 */
#include "App/TickerModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Duskvane::App
{

TickerModel::TickerModel()
{
    _born.fill(std::numeric_limits<double>::quiet_NaN());
}

void TickerModel::Push(std::string_view text, AlertSeverity severity, double now)
{
    if (text.empty())
    {
        return;
    }
    // Rotating keeps every line's storage: the dropped bottom line's becomes the new top line's.
    std::rotate(_text.rbegin(), _text.rbegin() + 1, _text.rend());
    std::rotate(_severity.rbegin(), _severity.rbegin() + 1, _severity.rend());
    std::rotate(_born.rbegin(), _born.rbegin() + 1, _born.rend());
    _text[0].assign(text);
    _severity[0] = severity;
    _born[0] = now;
    _count = std::min(_count + 1, Lines);
    ++_version;
}

void TickerModel::Expire(double now)
{
    bool removed = false;
    // Births grow older with the index, so the loop can stop at the first line still young enough.
    // A line pushed at 10.0 goes at 18.0.
    while (_count > 0 && now - _born[static_cast<std::size_t>(_count - 1)] >= ShowSeconds)
    {
        --_count;
        _text[static_cast<std::size_t>(_count)].clear();
        removed = true;
    }
    if (removed)
    {
        ++_version;
    }
}

void TickerModel::Clear()
{
    for (std::string& text : _text)
    {
        text.clear();
    }
    // Clearing an empty ticker leaves the version alone, so a view has nothing to rebind.
    if (_count > 0)
    {
        ++_version;
    }
    _count = 0;
}

const std::string* TickerModel::Text(int32_t line) const noexcept
{
    return InUse(line) ? &_text[static_cast<std::size_t>(line)] : nullptr;
}

AlertSeverity TickerModel::Severity(int32_t line) const noexcept
{
    return InUse(line) ? _severity[static_cast<std::size_t>(line)] : AlertSeverity::Info;
}

double TickerModel::Born(int32_t line) const noexcept
{
    return InUse(line) ? _born[static_cast<std::size_t>(line)] : std::numeric_limits<double>::quiet_NaN();
}

float TickerModel::Alpha(int32_t line, double now) const noexcept
{
    if (!InUse(line))
    {
        return 0.0f;
    }
    const double age = now - _born[static_cast<std::size_t>(line)];
    if (std::isnan(age))
    {
        return 1.0f;
    }
    if (age < 0.0 || age >= ShowSeconds)
    {
        return 0.0f;
    }
    double a = age < FadeInSeconds ? age / FadeInSeconds : 1.0;
    const double left = ShowSeconds - age;
    if (left < FadeOutSeconds)
    {
        a *= left / FadeOutSeconds;
    }
    // Smoothstep softens both ramps: at age 0.125, a is 0.5 and stays 0.5; with 0.375 s left, a is
    // 0.25 and becomes about 0.156.
    return static_cast<float>(a * a * (3.0 - 2.0 * a));
}

} // namespace Duskvane::App
