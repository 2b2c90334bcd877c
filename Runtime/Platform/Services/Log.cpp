#include "Platform/Services/Log.h"

#include "Contracts/Text.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace Duskvane::Platform
{

namespace
{

// The live captures and the lock that keeps lines whole. Built on first use so that logging
// from another static object's constructor or destructor still finds it.
struct Registry
{
    std::mutex Lock;
    std::vector<Log::Capture*> Captures; // in creation order
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry(); // never destroyed: logging may outlive statics
    return *registry;
}

std::string_view Prefix(LogLevel level) noexcept
{
    switch (level)
    {
    case LogLevel::Info:
        return "Info: ";
    case LogLevel::Warning:
        return "Warning: ";
    case LogLevel::Error:
        return "Error: ";
    }
    return "Log: ";
}

} // namespace

std::string ToString(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Info:
        return "Info";
    case LogLevel::Warning:
        return "Warning";
    case LogLevel::Error:
        return "Error";
    }
    return IntegerText(static_cast<unsigned>(level));
}

// --- Log -------------------------------------------------------------------------------------

void Log::Info(std::string_view line) noexcept
{
    Write(LogLevel::Info, line);
}

void Log::Warning(std::string_view line) noexcept
{
    Write(LogLevel::Warning, line);
}

void Log::Error(std::string_view line) noexcept
{
    Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, std::string_view line) noexcept
{
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.Lock);
    bool silent = false;
    for (Capture* capture : registry.Captures)
    {
        silent = silent || capture->_echo == Capture::Echo::Silent;
        try
        {
            capture->_lines.push_back(LogLine{level, std::string(line)});
        }
        catch (...)
        {
            // Out of memory: this capture misses the line rather than the caller failing.
        }
    }
    if (silent)
    {
        return;
    }
    // Three writes under the lock: no line of ours interleaves with another of ours, and no
    // allocation is needed on the way to the terminal.
    const std::string_view prefix = Prefix(level);
    std::fwrite(prefix.data(), 1, prefix.size(), stderr);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// --- Log::Capture ----------------------------------------------------------------------------

Log::Capture::Capture(Echo echo) : _echo(echo)
{
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.Lock);
    registry.Captures.push_back(this);
}

Log::Capture::~Capture()
{
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.Lock);
    // Captures may end in any order (one held by a pointer may outlive a later one).
    const auto it = std::find(registry.Captures.begin(), registry.Captures.end(), this);
    if (it != registry.Captures.end())
    {
        registry.Captures.erase(it);
    }
}

std::vector<LogLine> Log::Capture::Lines() const
{
    const std::lock_guard<std::mutex> lock(TheRegistry().Lock);
    return _lines;
}

std::vector<std::string> Log::Capture::Texts(LogLevel level) const
{
    const std::lock_guard<std::mutex> lock(TheRegistry().Lock);
    std::vector<std::string> texts;
    for (const LogLine& line : _lines)
    {
        if (line.Level == level)
        {
            texts.push_back(line.Text);
        }
    }
    return texts;
}

void Log::Capture::Clear()
{
    const std::lock_guard<std::mutex> lock(TheRegistry().Lock);
    _lines.clear();
}

} // namespace Duskvane::Platform
