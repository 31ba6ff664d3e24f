#pragma once
// The one reader of the game's JSON files (levels.json, the chunks, tuning.json): a file is read
// the checked way (a regular file, without blocking, within a size limit) and parsed, and every
// value is reached through a Field that knows its JSON pointer, so any fault names the file and
// the exact place: "content/tuning.json: /ladder/crawlSpeed: 1e+06 is outside 0.01 to 100".
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

namespace game {

// A key as a JSON pointer token ("~" and "/" escaped).
std::string EscapePointerToken(std::string_view token);

class JsonFile {
public:
    explicit JsonFile(std::string path) : path_(std::move(path)) {}
    // Throws ContentError naming the file and `pointer`.
    [[noreturn]] void Fail(const std::string& pointer, const std::string& problem) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Reads and parses `file`; throws ContentError for a file that cannot be read or is not JSON (a
// number no double holds is named with its pointer).
nlohmann::json ParseJsonFile(const JsonFile& file);

class Field {
public:
    Field(const JsonFile& file, const nlohmann::json& value, std::string pointer)
        : file_(&file), value_(&value), pointer_(std::move(pointer)) {}

    const nlohmann::json& value() const { return *value_; }
    const std::string& pointer() const { return pointer_; }
    [[noreturn]] void Fail(const std::string& problem) const { file_->Fail(pointer_, problem); }

    bool Has(std::string_view key) const;
    Field operator[](std::string_view key) const;
    Field operator[](std::size_t index) const;
    Field Required(std::string_view key) const;

    // An object whose keys are all among `allowed`; `what` names it in the message.
    const Field& Object(std::initializer_list<std::string_view> allowed, std::string_view what) const;
    const Field& Object(std::span<const std::string_view> allowed, std::string_view what) const;
    // Its size; at least `minSize` entries.
    std::size_t Array(std::size_t minSize = 0) const;

    float Number(float min = -1e6f, float max = 1e6f) const;
    int Integer(int min, int max) const;
    bool Boolean() const;
    std::string String() const;
    engine::Vector3 Vector(float min = -1e5f, float max = 1e5f) const;

private:
    const JsonFile* file_;
    const nlohmann::json* value_;
    std::string pointer_;
};

// "null", "a number", "an object"...: what a value is, for a message.
std::string_view KindOf(const nlohmann::json& j);

}  // namespace game
