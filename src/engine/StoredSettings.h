#pragma once
// The persistent key-value store of ints and strings (with delete-all) that the game keeps its
// progress in. It lives in memory until a front end opens it on a directory; from then on every
// change is saved at once, crash-proof: a crash or power loss leaves the old or the new state,
// never a torn one, and an unreadable file never silently becomes an empty store.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class StoredSettings {
public:
    // The file inside the data directory, and the names of its companions.
    static constexpr const char* kFileName = "settings.json";
    static constexpr const char* kPreviousSuffix = ".previous";   // the generation before
    static constexpr const char* kTemporarySuffix = ".tmp";       // a save being written
    static constexpr const char* kUnreadableSuffix = ".unreadable-";  // + UTC time: kept aside

    StoredSettings() = default;
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    // The store of the current world.
    static StoredSettings& Current();

    // Binds the store to `directory` (which must exist) and loads it, replacing what the store
    // held. A file that cannot be read is moved aside (its name says so) and the previous
    // generation is loaded instead; one warning on stderr names both files. Missing files give
    // an empty store. A settings path that is not a regular file (a FIFO, a device, a directory)
    // is never opened for reading, so it cannot block: it is left where it is, named in an error,
    // and the store keeps its values in memory only.
    // ReadOnly (for commands that only look) loads the same way but never writes or moves a file.
    enum class Mode { ReadWrite, ReadOnly };
    void Open(const std::filesystem::path& directory, Mode mode = Mode::ReadWrite);
    bool isOpen() const { return !file_.empty(); }
    const std::filesystem::path& file() const { return file_; }
    const std::filesystem::path& previousFile() const;

    bool HasKey(std::string_view key) const;
    // The int under `key`, or `defaultValue` when there is none (or it holds a string).
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // The string under `key`, or `defaultValue` when there is none (or it holds an int).
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store now (changes already save themselves; this reports whether the file on
    // disk matches). False, with an error on stderr naming the file, when it could not be written:
    // the old file stays as it was and the store keeps its values in memory.
    bool Save();

    std::size_t size() const { return values_.size(); }

    // Keeps a copy of the current file beside it under an unreadable-file name, for a file whose
    // contents the game will not trust as they are. The copy's path, or empty when there is no
    // file to copy (a store in memory only, a read-only one) or the copy failed (said on stderr).
    std::filesystem::path KeepCopyAside();

    // The file's text for the current values (what a save writes).
    std::string Serialize() const;
    // The same text, written over `out` (its storage reused).
    void SerializeInto(std::string& out) const;

private:
    using Value = std::variant<int, std::string>;
    void Changed();
    bool WriteFile(const std::string& text);
    void KeepPreviousGeneration();

    std::map<std::string, Value, std::less<>> values_;
    std::filesystem::path directory_;
    std::filesystem::path file_;
    std::filesystem::path previousFile_, temporaryFile_, stagingFile_;
    std::string text_;       // the text of the last save, its storage reused by the next
    std::string onDisk_;     // the text of the current file, as last read or written
    bool hasFile_ = false;   // the current file exists and holds onDisk_
    bool writable_ = true;   // false when an unreadable file could not be moved aside
    bool readOnly_ = false;  // opened by a command that only looks: saves write nothing
};

// The static face of the current world's store, as the game calls it.
struct PlayerPrefs {
    static bool HasKey(std::string_view key) { return StoredSettings::Current().HasKey(key); }
    static int GetInt(std::string_view key, int defaultValue = 0) {
        return StoredSettings::Current().GetInt(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return StoredSettings::Current().GetString(key, defaultValue);
    }
    static void SetInt(std::string_view key, int value) { StoredSettings::Current().SetInt(key, value); }
    static void SetString(std::string_view key, std::string_view value) {
        StoredSettings::Current().SetString(key, value);
    }
    static void DeleteKey(std::string_view key) { StoredSettings::Current().DeleteKey(key); }
    static void DeleteAll() { StoredSettings::Current().DeleteAll(); }
    static bool Save() { return StoredSettings::Current().Save(); }
};

}  // namespace engine
