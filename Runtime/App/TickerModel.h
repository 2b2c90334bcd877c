#pragma once
// The lines of the alert ticker and their timing, without the engine: the newest alert goes on
// the top line and pushes older ones down; each line fades in, stays eight seconds and fades
// out. The version tells a view when the set of lines changed. Time is unscaled real time in
// seconds. Main thread only.
#include "Session/Alert.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Duskvane::App
{

class TickerModel
{
public:
    static constexpr int32_t Lines = 3;
    static constexpr double ShowSeconds = 8.0;
    static constexpr double FadeInSeconds = 0.25;
    static constexpr double FadeOutSeconds = 1.5;

    TickerModel();

    // --- Changing the lines ----------------------------------------------------------------
    // Adds a line on top; the bottom line drops off when all are in use. An empty text is
    // ignored and changes nothing.
    void Push(std::string_view text, AlertSeverity severity, double now);
    // Drops the lines, oldest first, that have been shown for ShowSeconds.
    void Expire(double now);
    // Empties the ticker.
    void Clear();

    // --- Reading ---------------------------------------------------------------------------------
    int32_t Count() const noexcept { return _count; }
    int32_t Version() const noexcept { return _version; }
    // Line 0 is the newest; null outside the lines in use.
    const std::string* Text(int32_t line) const noexcept;
    // Info outside the lines in use.
    AlertSeverity Severity(int32_t line) const noexcept;
    // NaN outside the lines in use.
    double Born(int32_t line) const noexcept;
    // Opacity of the line: eased in over FadeInSeconds and out over the last FadeOutSeconds;
    // 0 outside the lines in use and for a line not yet born or past its time, 1 for a time
    // that is not a number.
    float Alpha(int32_t line, double now) const noexcept;

private:
    bool InUse(int32_t line) const noexcept { return line >= 0 && line < _count; }

    // Per line, line 0 the newest; texts keep their storage when lines move or clear.
    std::array<std::string, Lines> _text;
    std::array<AlertSeverity, Lines> _severity{};
    std::array<double, Lines> _born{};
    int32_t _count = 0;
    // Incremented on every change of the line set.
    int32_t _version = 0;
};

} // namespace Duskvane::App
