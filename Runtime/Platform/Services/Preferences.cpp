/*
 * Mirrors a map of settings held in memory to a JSON file. Opening parses the file into the map; a
 * setter changes the map and then writes the whole of it back before returning. One mutex guards
 * both the path and the map, and the methods ending in Locked rely on their caller holding it, as
 * std::mutex cannot be taken twice by one thread. Load and save problems found by the checks here
 * become log warnings, while malformed UTF-8 passed to a setter throws.
 */
#include "Platform/Services/Preferences.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/SafeFile.h"

#include <nlohmann/json.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace Duskvane::Platform
{

namespace
{

std::string ErrnoText(int error)
{
    return std::generic_category().message(error);
}

void WarnUnreadable(const std::filesystem::path& file, std::string_view reason)
{
    std::string line = "[Preferences] could not read ";
    line += file.string();
    line += " (";
    line += reason;
    line += "); using the defaults";
    Log::Warning(line);
}

void WarnUnsaved(const std::filesystem::path& file, std::string_view reason)
{
    std::string line = "[Preferences] could not save ";
    line += file.string();
    line += " (";
    line += reason;
    line += ")";
    Log::Warning(line);
}

bool TryInt32(const nlohmann::json& value, int32_t& number)
{
    // Unsigned values come first because is_number_integer is true for them as well. A
    // floating-point number matches neither test, so 3.0 is refused although it is whole.
    if (value.is_number_unsigned())
    {
        const auto whole = value.get<uint64_t>();
        // 2147483647 passes and 2147483648 is refused; the cast below would otherwise wrap it to a
        // negative number.
        if (whole > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        {
            return false;
        }
        number = static_cast<int32_t>(whole);
        return true;
    }
    if (value.is_number_integer())
    {
        const auto whole = value.get<int64_t>();
        if (!std::in_range<int32_t>(whole))
        {
            return false;
        }
        number = static_cast<int32_t>(whole);
        return true;
    }
    return false;
}

std::filesystem::path HomeFolder()
{
    // A relative HOME is passed over, since the result would then depend on the working directory.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    {
        return home;
    }
    // The strings that the entry points to live in this buffer, so the folder has to be copied
    // into a path before the function returns.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a return of 0 with found still null, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
    {
        return found->pw_dir;
    }
    return {};
}

} // namespace

std::filesystem::path Preferences::DefaultFile()
{
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
    {
        base = config;
    }
    else if (const std::filesystem::path home = HomeFolder(); !home.empty())
    {
        base = home / ".config";
    }
    else
    {
        // LoadLocked and SaveLocked both take an empty path as a sign to leave the disk alone.
        return {};
    }
    return base / FolderName / FileName;
}

Preferences::Preferences(std::filesystem::path file) : _file(std::move(file))
{
    std::lock_guard lock(_mutex);
    LoadLocked();
}

Preferences& Preferences::Shared()
{
    // A function-local static is constructed once even when several threads make the first call
    // together.
    static Preferences shared(DefaultFile());
    return shared;
}

void Preferences::Open(std::filesystem::path file)
{
    std::lock_guard lock(_mutex);
    _file = std::move(file);
    // LoadLocked leaves the map as it is when the file is missing or unreadable. Without this,
    // values of the previous file would survive and be saved into the new one.
    _values.clear();
    LoadLocked();
}

std::filesystem::path Preferences::File() const
{
    std::lock_guard lock(_mutex);
    return _file;
}

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) const
{
    std::lock_guard lock(_mutex);
    const auto found = _values.find(key);
    if (found == _values.end())
    {
        return defaultValue;
    }
    // Null when the key holds text. Nothing is converted, so a stored "12" still gives the
    // default.
    const int32_t* value = std::get_if<int32_t>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const
{
    std::lock_guard lock(_mutex);
    const auto found = _values.find(key);
    if (found == _values.end())
    {
        return std::string(defaultValue);
    }
    const std::string* value = std::get_if<std::string>(&found->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

bool Preferences::HasKey(std::string_view key) const
{
    std::lock_guard lock(_mutex);
    return _values.find(key) != _values.end();
}

bool Preferences::SetInt(std::string_view key, int32_t value)
{
    // Checked before the map changes: dump throws on malformed UTF-8, so one bad entry kept in the
    // map would make later saves throw too.
    if (!IsValidUtf8(key))
    {
        throw ArgumentError("invalid UTF-8 text", "key");
    }
    // Held across both the change and the save, so files are written in the order the map changed
    // and a later save cannot be overwritten by an older state.
    std::lock_guard lock(_mutex);
    _values.insert_or_assign(std::string(key), Value(value));
    return SaveLocked();
}

bool Preferences::SetString(std::string_view key, std::string_view value)
{
    if (!IsValidUtf8(key))
    {
        throw ArgumentError("invalid UTF-8 text", "key");
    }
    if (!IsValidUtf8(value))
    {
        throw ArgumentError("invalid UTF-8 text", "value");
    }
    std::lock_guard lock(_mutex);
    _values.insert_or_assign(std::string(key), Value(std::string(value)));
    return SaveLocked();
}

void Preferences::LoadLocked()
{
    if (_file.empty())
    {
        return;
    }
    std::error_code error;
    const auto status = std::filesystem::status(_file, error);
    // Tested ahead of the error code, which status may also set for a missing file; the other
    // order would warn on a first run.
    if (status.type() == std::filesystem::file_type::not_found)
    {
        return; // a first run
    }
    if (error)
    {
        WarnUnreadable(_file, error.message());
        return;
    }
    // Opening a FIFO can block until a writer appears, so the kind of file is settled before the
    // open.
    if (status.type() != std::filesystem::file_type::regular)
    {
        WarnUnreadable(_file, "not a regular file");
        return;
    }
    std::ifstream stream(_file, std::ios::binary);
    if (!stream)
    {
        WarnUnreadable(_file, ErrnoText(errno));
        return;
    }
    // Read a little past the limit, so that a larger file shows as one without being held whole.
    std::string text(MaxFileBytes + 1, '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the end and fail bits, which is the normal case here;
    // only the bad bit means a read error.
    if (stream.bad())
    {
        WarnUnreadable(_file, "read error");
        return;
    }
    text.resize(static_cast<std::size_t>(stream.gcount()));
    // A file of exactly 1048576 bytes is accepted. A longer one fills the buffer's extra byte,
    // giving 1048577, and is refused.
    if (text.size() > MaxFileBytes)
    {
        WarnUnreadable(_file, "larger than " + std::to_string(MaxFileBytes) + " bytes");
        return;
    }
    std::string reason;
    // On failure the map stays empty, because the constructor and Open both arrive here with no
    // values in it.
    if (!TryParse(text, _values, reason))
    {
        WarnUnreadable(_file, reason);
    }
}

bool Preferences::TryParse(std::string_view text, Values& values, std::string& reason)
{
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
    {
        reason = "not valid JSON";
        return false;
    }
    if (!document.is_object())
    {
        reason = "not a JSON object";
        return false;
    }
    // Collected aside and moved out only at the end. With {"a": 1, "b": true} the loop fails at b,
    // and a never reaches the caller.
    Values read;
    for (const auto& [key, value] : document.items())
    {
        if (value.is_string())
        {
            read.emplace(key, Value(value.get<std::string>()));
        }
        else if (int32_t number = 0; TryInt32(value, number))
        {
            read.emplace(key, Value(number));
        }
        else
        {
            reason = "the value of \"" + key + "\" is neither a 32-bit integer nor a text";
            return false;
        }
    }
    values = std::move(read);
    return true;
}

std::string Preferences::ToText(const Values& values)
{
    // Starting from an explicit object makes an empty map come out as {}. A default-constructed
    // document would be written as null, which TryParse refuses.
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : values)
    {
        if (const int32_t* number = std::get_if<int32_t>(&value))
        {
            document[key] = *number;
        }
        else
        {
            // Value has just two alternatives, so this get cannot throw once the integer is ruled
            // out.
            document[key] = std::get<std::string>(value);
        }
    }
    return document.dump(2) + "\n";
}

bool Preferences::SaveLocked()
{
    if (_file.empty())
    {
        return false; // no configuration folder: values live for this run only
    }
    const std::string text = ToText(_values);

    const std::filesystem::path folder = _file.parent_path();
    std::error_code error;
    // A bare file name has no parent path, and there is then no folder to create.
    if (!folder.empty())
    {
        std::filesystem::create_directories(folder, error);
        if (error)
        {
            WarnUnsaved(_file, error.message());
            return false;
        }
    }

    // Beside the file and renamed into place: a failure keeps the old file whole, and only a
    // regular file the user may write is ever replaced, keeping its mode and owner.
    std::string reason;
    if (!TryWriteFileSafely(_file.string(), text, reason))
    {
        WarnUnsaved(_file, reason);
        return false;
    }
    return true;
}

} // namespace Duskvane::Platform
