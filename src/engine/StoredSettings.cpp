#include "engine/StoredSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/CheckedFiles.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormat = "rungs stored settings";
constexpr int kVersion = 1;

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

// Reads a whole file. nullopt with `error` set when it exists but cannot be read; `notRegular`
// set too when it is no regular file (a FIFO is refused at once rather than waited on).
std::optional<std::string> ReadAll(const fs::path& path, std::string& error, bool* notRegular = nullptr) {
    std::string text;
    ReadProblem problem;
    if (ReadWholeFile(path, text, problem)) return text;
    error = problem.kind == ReadProblem::Kind::NotRegular ? "it " + problem.text.substr(0, problem.text.find(", not")) + ", not a settings file"
                                                          : "it " + problem.text;
    if (notRegular && problem.kind == ReadProblem::Kind::NotRegular) *notRegular = true;
    return std::nullopt;
}

using ValueMap = std::map<std::string, std::variant<int, std::string>, std::less<>>;

// Parses the file's text; nullopt with `error` naming what is wrong.
std::optional<ValueMap> Parse(const std::string& text, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        const std::string why = text.empty() ? "" : json::WhyNotJson(text);
        error = text.empty()                 ? "the file is empty"
                : why == "not valid JSON"    ? "the file is not valid JSON (truncated or damaged)"
                                             : "the file holds " + why;
        return std::nullopt;
    }
    // Looked at before it is read: `value` throws when the field is there with another type.
    const auto format = doc.is_object() ? doc.find("format") : doc.end();
    if (format == doc.end() || !format->is_string() || *format != kFormat) {
        error = "the file is not a rungs settings file";
        return std::nullopt;
    }
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != kVersion) {
        error = fmt::format("unsupported settings version (this build reads version {})", kVersion);
        return std::nullopt;
    }
    ValueMap values;
    auto ints = doc.find("ints");
    auto strings = doc.find("strings");
    if (ints == doc.end() || !ints->is_object() || strings == doc.end() || !strings->is_object()) {
        error = "\"ints\" and \"strings\" must both be objects";
        return std::nullopt;
    }
    for (auto& [key, v] : ints->items()) {
        // An unsigned number is checked as one: read as signed, the largest ones wrap into range.
        if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<unsigned long long>() > std::numeric_limits<int>::max()) ||
            v.get<long long>() < std::numeric_limits<int>::min() ||
            v.get<long long>() > std::numeric_limits<int>::max()) {
            error = fmt::format("\"ints\".\"{}\" is not a 32-bit integer", key);
            return std::nullopt;
        }
        values.emplace(key, v.get<int>());
    }
    for (auto& [key, v] : strings->items()) {
        if (!v.is_string()) {
            error = fmt::format("\"strings\".\"{}\" is not a string", key);
            return std::nullopt;
        }
        if (!values.emplace(key, v.get<std::string>()).second) {
            error = fmt::format("key \"{}\" holds both an int and a string", key);
            return std::nullopt;
        }
    }
    return values;
}

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// A name beside `file` that says it could not be read and that no earlier one uses.
fs::path UnreadableName(const fs::path& file) {
    fs::path base = WithSuffix(file, std::string(StoredSettings::kUnreadableSuffix) + UtcStamp());
    fs::path name = base;
    std::error_code ec;
    for (int i = 2; fs::exists(name, ec); ++i) name = WithSuffix(base, fmt::format("-{}", i));
    return name;
}

// A new file (never through a link left under its name), its text flushed to the disk.
bool WriteAllSynced(const fs::path& path, std::string_view text, std::string& error) {
    return WriteFreshFile(path, text, error);
}

// Makes the renames in `dir` durable.
void SyncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

namespace {
constexpr std::size_t kStringRoom = 64;
std::string WithRoom(std::string_view value) {
    std::string s;
    s.reserve(value.size() + kStringRoom);
    s.assign(value);
    return s;
}
}  // namespace

StoredSettings& StoredSettings::Current() { return World::Current().Singleton<StoredSettings>(); }

const fs::path& StoredSettings::previousFile() const { return previousFile_; }

void StoredSettings::Open(const fs::path& directory, Mode mode) {
    directory_ = directory;
    file_ = directory / kFileName;
    // Made once: a save must not build paths (it runs every few frames while a score counts up).
    previousFile_ = WithSuffix(file_, kPreviousSuffix);
    temporaryFile_ = WithSuffix(file_, kTemporarySuffix);
    stagingFile_ = WithSuffix(previousFile_, kTemporarySuffix);
    values_.clear();
    onDisk_.clear();
    hasFile_ = false;
    writable_ = true;
    readOnly_ = mode == Mode::ReadOnly;

    std::error_code ec;
    const fs::path previous = previousFile();
    std::string error;
    // A dangling symlink does not exist to fs::exists; it is still something a save would write through.
    if (fs::exists(fs::symlink_status(file_, ec))) {
        bool notRegular = false;
        if (auto text = ReadAll(file_, error, &notRegular)) {
            if (auto values = Parse(*text, error)) {
                values_ = std::move(*values);
                onDisk_ = std::move(*text);
                hasFile_ = true;
                return;
            }
        }
        if (notRegular) {
            // Not ours to move or replace: someone made it there on purpose or by mistake.
            writable_ = false;
            LogError(fmt::format("stored settings {} cannot be used: {}; progress is kept in memory only and "
                                 "it is left as it is",
                                 file_.string(), error));
            return;
        }
        if (readOnly_) {
            std::string previousError = "it does not exist";
            std::optional<ValueMap> loaded;
            if (fs::exists(previous, ec))
                if (auto text = ReadAll(previous, previousError)) loaded = Parse(*text, previousError);
            if (loaded) values_ = std::move(*loaded);
            LogWarning(fmt::format("stored settings {} could not be read ({}); {}", file_.string(), error,
                                   loaded ? "showing the previous generation " + previous.string()
                                          : "the previous generation could not be read either (" + previousError + ")"));
            return;
        }
        // Unreadable: keep it aside untouched, never let it pass for a first run.
        const fs::path aside = UnreadableName(file_);
        fs::rename(file_, aside, ec);
        if (ec) {
            writable_ = false;
            LogError(fmt::format("stored settings {} cannot be read ({}) nor moved aside ({}); progress is kept "
                                 "in memory only and the file is left as it is",
                                 file_.string(), error, ec.message()));
            return;
        }
        std::string previousError;
        std::optional<ValueMap> loaded;
        if (!fs::exists(previous, ec)) {
            previousError = "it does not exist";
        } else if (auto text = ReadAll(previous, previousError)) {
            loaded = Parse(*text, previousError);
        }
        if (loaded) {
            values_ = std::move(*loaded);
            LogWarning(fmt::format("stored settings {} could not be read ({}); kept it as {} and loaded the "
                                   "previous generation {}",
                                   file_.string(), error, aside.filename().string(), previous.string()));
        } else {
            LogWarning(fmt::format("stored settings {} could not be read ({}); kept it as {}; the previous "
                                   "generation {} could not be read either ({}), so the store starts empty",
                                   file_.string(), error, aside.filename().string(), previous.string(),
                                   previousError));
        }
        return;
    }
    // No current file: only a hand-made deletion gets here with a previous generation beside it.
    if (fs::exists(previous, ec)) {
        if (auto text = ReadAll(previous, error)) {
            if (auto values = Parse(*text, error)) {
                values_ = std::move(*values);
                LogWarning(fmt::format("stored settings {} is missing; loaded the previous generation {}",
                                       file_.string(), previous.string()));
                return;
            }
        }
        LogWarning(fmt::format("stored settings {} is missing and the previous generation {} could not be read "
                               "({}); the store starts empty",
                               file_.string(), previous.string(), error));
    }
}

bool StoredSettings::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}

void StoredSettings::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Value(value)) return;
    if (it == values_.end()) values_.emplace(std::string(key), value);
    else it->second = value;
    Changed();
}

void StoredSettings::SetString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (auto* s = std::get_if<std::string>(&it->second)) {
            if (*s == value) return;
            // In the old string's storage: a save rewrites the same key often, a little longer
            // now and then (a score gains a digit).
            if (s->capacity() < value.size()) s->reserve(value.size() + kStringRoom);
            s->assign(value);
        } else {
            it->second = WithRoom(value);
        }
    } else {
        values_.emplace(std::string(key), WithRoom(value));
    }
    Changed();
}

void StoredSettings::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Changed();
}

void StoredSettings::DeleteAll() {
    values_.clear();
    Changed();
}

void StoredSettings::Changed() { Save(); }

std::string StoredSettings::Serialize() const {
    std::string text;
    SerializeInto(text);
    return text;
}

// The layout of nlohmann's dump(2) of {"format","version","ints":{...},"strings":{...}}, written
// straight into `out`: the game saves every few frames while a score counts up.
void StoredSettings::SerializeInto(std::string& out) const {
    constexpr bool kStrict = false;  // as dump: text that is not UTF-8 throws
    out.assign("{\n  \"format\": ");
    json::AppendString(out, kFormat, kStrict);
    out += ",\n  \"version\": ";
    json::AppendInt(out, kVersion);
    const auto section = [&](const char* name, bool ints) {
        out += ",\n  \"";
        out += name;
        out += "\": {";
        bool any = false;
        for (auto& [key, v] : values_) {
            if (std::holds_alternative<int>(v) != ints) continue;
            out += any ? ",\n    " : "\n    ";
            any = true;
            json::AppendString(out, key, kStrict);
            out += ": ";
            if (ints) json::AppendInt(out, std::get<int>(v));
            else json::AppendString(out, std::get<std::string>(v), kStrict);
        }
        out += any ? "\n  }" : "}";
    };
    section("ints", true);
    section("strings", false);
    out += "\n}\n";
}

bool StoredSettings::Save() {
    if (!isOpen() || readOnly_) return true;  // a store in memory only, or one that only looks
    if (!writable_) return false;
    SerializeInto(text_);
    if (hasFile_ && text_ == onDisk_) return true;
    if (!WriteFile(text_)) return false;
    onDisk_ = text_;
    hasFile_ = true;
    return true;
}

fs::path StoredSettings::KeepCopyAside() {
    if (!isOpen() || readOnly_ || !hasFile_) return {};
    const fs::path copy = UnreadableName(file_);
    std::string error;
    if (!WriteAllSynced(copy, onDisk_, error)) {
        LogError(fmt::format("could not keep a copy of stored settings {} as {}: {}", file_.string(), copy.string(), error));
        ::unlink(copy.c_str());
        return {};
    }
    SyncDirectory(directory_);
    return copy;
}

// Write a temporary file and flush it, keep the current file as the previous generation, rename
// the temporary over the current one, flush the directory. Every step leaves a complete current
// file (or none before the first save), so a kill at any moment reads back old or new.
bool StoredSettings::WriteFile(const std::string& text) {
    const fs::path& temporary = temporaryFile_;
    std::string error;
    if (!WriteAllSynced(temporary, text, error)) {
        LogError(fmt::format("cannot save stored settings: writing {} failed: {}", temporary.string(), error));
        ::unlink(temporary.c_str());  // a partial file, never a directory someone made there
        return false;
    }
    if (hasFile_) KeepPreviousGeneration();
    if (::rename(temporary.c_str(), file_.c_str()) != 0) {
        LogError(fmt::format("cannot save stored settings: renaming {} over {} failed: {}", temporary.string(),
                             file_.string(), std::strerror(errno)));
        return false;
    }
    SyncDirectory(directory_);
    return true;
}

// The current file becomes the previous generation through a hard link (no data copied, and the
// current file stays in place throughout); where links are not supported, a synced copy of the
// text we know it holds.
void StoredSettings::KeepPreviousGeneration() {
    const fs::path& previous = previousFile_;
    const fs::path& staging = stagingFile_;
    std::error_code ec;
    fs::remove(staging, ec);
    fs::create_hard_link(file_, staging, ec);
    if (ec) {
        std::string error;
        if (!WriteAllSynced(staging, onDisk_, error)) {
            LogWarning(fmt::format("could not keep the previous generation of stored settings in {}: {}",
                                   previous.string(), error));
            fs::remove(staging, ec);
            return;
        }
    }
    if (::rename(staging.c_str(), previous.c_str()) != 0) {
        LogWarning(fmt::format("could not keep the previous generation of stored settings in {}: {}",
                               previous.string(), std::strerror(errno)));
    }
}

}  // namespace engine
