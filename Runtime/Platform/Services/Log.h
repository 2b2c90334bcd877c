#pragma once
// The program's log: whole lines of text at a level, written to standard error behind the
// level's name and handed to every live capture, which is how tests see what was logged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{

enum class LogLevel : uint8_t
{
    Info,
    Warning,
    Error,
};

// "Info", "Warning", "Error"; the decimal number for a value outside the list.
std::string ToString(LogLevel level);

// One logged line as a capture keeps it.
struct LogLine
{
    LogLevel Level = LogLevel::Info;
    std::string Text;
};

class Log
{
public:
    // --- Writing: the caller gives the whole line, bracketed tag first ("[Sim] ...").
    // Standard error gets "Info: ", "Warning: " or "Error: " in front and a newline after.
    // Safe from any thread; a line is never split or interleaved with another, and logging
    // never throws (a line that cannot be stored for lack of memory is dropped).
    static void Info(std::string_view line) noexcept;
    static void Warning(std::string_view line) noexcept;
    static void Error(std::string_view line) noexcept;
    static void Write(LogLevel level, std::string_view line) noexcept;

    class Capture;
};

// Collects every line logged, from any thread, while it is alive. Captures nest: each live
// capture gets each line, so an outer one also sees what an inner one saw. Standard error is
// left quiet while any live capture is Silent (the default) and written as usual otherwise.
// A capture is tied to its place in memory: it can be neither copied nor moved.
class Log::Capture
{
public:
    enum class Echo : uint8_t
    {
        Silent,   // keep standard error quiet while this capture lives
        ToStderr, // let lines reach standard error as well
    };

    explicit Capture(Echo echo = Echo::Silent);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // --- What was caught, in the order it was logged (copies: lines may arrive meanwhile).
    std::vector<LogLine> Lines() const;
    // The texts of the lines of one level.
    std::vector<std::string> Texts(LogLevel level) const;
    // Forgets what was caught so far.
    void Clear();

private:
    friend class Log;

    Echo _echo;
    std::vector<LogLine> _lines; // guarded by the log's lock
};

} // namespace Duskvane::Platform
