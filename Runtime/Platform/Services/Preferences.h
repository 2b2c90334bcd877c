#pragma once
// The player's few settings that outlive a run (integer and text values by key), kept in one
// file under the user's configuration folder and saved whole after every change.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace Duskvane::Platform
{

// The file is a JSON object of key to integer or string. It is read once when opened; a file
// that cannot be read or does not hold such an object (garbage, truncation, a value of another
// type or out of the 32-bit range, or a file larger than MaxFileBytes) gives the defaults and
// exactly one warning, and the next change replaces it. A missing file is simply a first run.
//
// Saving writes a temporary file beside the real one, flushes it to the disk and renames it over
// the old file, so a reader (or a crash) sees either the old settings or the new ones, never a
// part. A failed save is warned about and leaves the old file as it was; the value is kept for
// the rest of the run either way. Safe to use from any thread.
class Preferences
{
public:
    static constexpr std::string_view FolderName = "duskvane";
    static constexpr std::string_view FileName = "preferences.json";
    // The largest file read: a few settings take well under a kilobyte.
    static constexpr std::size_t MaxFileBytes = 1024u * 1024u;

    using Value = std::variant<int32_t, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    // Reads the text of a preferences file: true with its values, or false with why it does not
    // hold them (`values` is then untouched).
    static bool TryParse(std::string_view text, Values& values, std::string& reason);
    // The text a save writes for the values, which TryParse reads back as the same values.
    static std::string ToText(const Values& values);

    // --- The file ------------------------------------------------------------------------
    // $XDG_CONFIG_HOME/duskvane/preferences.json when that variable holds an absolute path,
    // else ~/.config/duskvane/preferences.json; empty when no home folder is known.
    static std::filesystem::path DefaultFile();

    // Opens the file (reading it at once). An empty path keeps the values for this run only.
    explicit Preferences(std::filesystem::path file);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The process-wide preferences, opened on DefaultFile() at first use.
    static Preferences& Shared();

    // Forgets the current values and reads another file instead (tests, hosts).
    void Open(std::filesystem::path file);
    std::filesystem::path File() const;

    // --- Values --------------------------------------------------------------------------
    // The stored integer, or the default when the key is missing or holds text.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    // The stored text, or the default when the key is missing or holds an integer.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;

    // Stores the value and saves the file at once; false when the save failed (and was
    // warned about). Keys and texts must be valid UTF-8 (ArgumentError otherwise).
    bool SetInt(std::string_view key, int32_t value);
    bool SetString(std::string_view key, std::string_view value);

private:
    void LoadLocked();
    bool SaveLocked();

    mutable std::mutex _mutex;
    std::filesystem::path _file;
    Values _values;
};

} // namespace Duskvane::Platform
