#include "content/Content.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <numeric>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace game {

using nlohmann::json;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Names

namespace {

constexpr std::array<std::string_view, kPropTypeCount> kTypeNames{
    "ground", "wall",    "climbStart", "stairs",   "pickup",        "gate",  "enemy",
    "obstacle", "loseOne", "crystal",  "endSlope", "multiplierRow", "chest", "failSafe",
};
constexpr std::array<std::string_view, 5> kColourNames{"level", "blue", "orange", "green", "yellow"};

}  // namespace

std::string_view PropTypeName(PropType type) { return kTypeNames[static_cast<std::size_t>(type)]; }

std::optional<PropType> PropTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == name) return static_cast<PropType>(i);
    return std::nullopt;
}

std::string_view ColourName(int colour) {
    const int i = colour + 1;
    return i >= 0 && i < static_cast<int>(kColourNames.size()) ? kColourNames[static_cast<std::size_t>(i)] : "level";
}

Prop DefaultProp(PropType type, const TrackSettings& track) {
    Prop p;
    p.type = type;
    switch (type) {
        case PropType::Ground: p.size = {10, 1, track.width}; break;
        case PropType::Wall: p.size = {2, 3, track.width}; p.height = 3; break;
        case PropType::ClimbStart: p.size = {1.5f, 3, track.width}; break;
        case PropType::Stairs: p.size = {4, 1, track.width}; break;
        case PropType::Pickup: p.size = {0.5f, 0.15f, 1.0f}; break;
        case PropType::Gate: p.size = {0.3f, 3, 1.8f}; p.colour = 0; break;
        case PropType::Enemy: p.size = {0.8f, 1.8f, 0.8f}; break;
        case PropType::Obstacle: p.size = {0.4f, 0.4f, track.width}; p.height = 2.2f; break;
        case PropType::LoseOne: p.size = {4, 0.05f, 1.8f}; break;
        case PropType::Crystal: p.size = {0.4f, 0.4f, 0.4f}; break;
        case PropType::EndSlope: p.size = {1, 30, track.width}; break;
        case PropType::MultiplierRow:
            p.values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
            p.lengths.assign(p.values.size(), 30.0f);
            p.size = {300, 1, 12};
            break;
        case PropType::Chest: p.size = {3, 2, 3}; break;
        case PropType::FailSafe: p.size = {40, 2, 20}; break;
    }
    return p;
}

ContentError::ContentError(std::string file, std::string pointer, const std::string& problem)
    : std::runtime_error(pointer.empty() ? fmt::format("{}: {}", file, problem)
                                         : fmt::format("{}: {}: {}", file, pointer, problem)),
      file_(std::move(file)),
      pointer_(std::move(pointer)) {}

// ---------------------------------------------------------------------------------------------
// Reading one file: every value is read through a Field that knows its JSON pointer, so any
// fault names the exact place.

namespace {

std::string EscapePointerToken(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string_view KindOf(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return "a number";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

class File {
public:
    explicit File(std::string path) : path_(std::move(path)) {}
    [[noreturn]] void Fail(const std::string& pointer, const std::string& problem) const {
        throw ContentError(path_, pointer, problem);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class Field {
public:
    Field(const File& file, const json& value, std::string pointer)
        : file_(&file), value_(&value), pointer_(std::move(pointer)) {}

    const json& value() const { return *value_; }
    const std::string& pointer() const { return pointer_; }
    [[noreturn]] void Fail(const std::string& problem) const { file_->Fail(pointer_, problem); }

    bool Has(std::string_view key) const { return value_->is_object() && value_->contains(key); }
    Field operator[](std::string_view key) const {
        return Field(*file_, value_->at(std::string(key)), pointer_ + "/" + EscapePointerToken(key));
    }
    Field operator[](std::size_t index) const {
        return Field(*file_, value_->at(index), fmt::format("{}/{}", pointer_, index));
    }
    Field Required(std::string_view key) const {
        if (!Has(key)) Fail(fmt::format("missing field \"{}\"", key));
        return (*this)[key];
    }

    // An object whose keys are all among `allowed`; `what` names it in the message.
    const Field& Object(std::initializer_list<std::string_view> allowed, std::string_view what) const {
        if (!value_->is_object()) Fail(fmt::format("expected an object ({}), got {}", what, KindOf(*value_)));
        for (auto it = value_->begin(); it != value_->end(); ++it) {
            if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
            std::string list;
            for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            file_->Fail(pointer_ + "/" + EscapePointerToken(it.key()),
                        fmt::format("unknown field \"{}\" ({} takes: {})", it.key(), what, list));
        }
        return *this;
    }
    std::size_t Array(std::size_t minSize = 0) const {
        if (!value_->is_array()) Fail(fmt::format("expected an array, got {}", KindOf(*value_)));
        if (value_->size() < minSize)
            Fail(fmt::format("expected at least {} entr{}, got {}", minSize, minSize == 1 ? "y" : "ies",
                             value_->size()));
        return value_->size();
    }

    float Number(float min = -1e6f, float max = 1e6f) const {
        if (!value_->is_number()) Fail(fmt::format("expected a number, got {}", KindOf(*value_)));
        const double v = value_->get<double>();
        // JSON allows 1e400; the parser keeps it as infinity.
        if (!std::isfinite(v)) Fail(fmt::format("a number too large to hold (expected {} to {})", min, max));
        if (v < min || v > max) Fail(fmt::format("{} is outside {} to {}", v, min, max));
        return static_cast<float>(v);
    }
    int Integer(int min, int max) const {
        if (!value_->is_number_integer())
            Fail(fmt::format("expected a whole number, got {}",
                             value_->is_number() ? fmt::format("{}", value_->get<double>()) : std::string(KindOf(*value_))));
        // Above the signed range an unsigned number would wrap into it when read as signed.
        if (value_->is_number_unsigned() && value_->get<unsigned long long>() > static_cast<unsigned long long>(max))
            Fail(fmt::format("{} is outside {} to {}", value_->get<unsigned long long>(), min, max));
        const long long v = value_->get<long long>();
        if (v < min || v > max) Fail(fmt::format("{} is outside {} to {}", v, min, max));
        return static_cast<int>(v);
    }
    bool Boolean() const {
        if (!value_->is_boolean()) Fail(fmt::format("expected true or false, got {}", KindOf(*value_)));
        return value_->get<bool>();
    }
    std::string String() const {
        if (!value_->is_string()) Fail(fmt::format("expected a string, got {}", KindOf(*value_)));
        return value_->get<std::string>();
    }
    engine::Vector3 Vector(float min = -1e5f, float max = 1e5f) const {
        if (!value_->is_array() || value_->size() != 3)
            Fail(fmt::format("expected [x, y, z], got {}",
                             value_->is_array() ? fmt::format("{} numbers", value_->size()) : std::string(KindOf(*value_))));
        return {(*this)[0].Number(min, max), (*this)[1].Number(min, max), (*this)[2].Number(min, max)};
    }

private:
    const File* file_;
    const json* value_;
    std::string pointer_;
};

// Follows where a parse has got to as a JSON pointer, to name the place of a number the parser
// refuses (JSON allows 1e999; a double cannot hold it).
class PointerTracker : public nlohmann::json_sax<json> {
public:
    // Where the value being read when the parse stopped stands: in the innermost array that is
    // the one after the last whole value.
    std::string Pointer() const {
        std::string out;
        for (const Level& l : stack_) {
            const bool innermost = &l == &stack_.back();
            if (l.array) out += fmt::format("/{}", l.index + (innermost && l.started ? 1 : 0));
            else if (!l.key.empty() || l.keyed) out += "/" + EscapePointerToken(l.key);
        }
        return out;
    }
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        stack_.back().key = k;
        stack_.back().keyed = true;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Level {
        bool array = false;
        std::size_t index = 0;
        std::string key;
        bool keyed = false;
        bool started = false;
    };
    // Before a value in an array, the pointer names its index: the first one 0, then one more each.
    void Advance() {
        if (stack_.empty() || !stack_.back().array) return;
        if (stack_.back().started) ++stack_.back().index;
        stack_.back().started = true;
    }
    bool Value() {
        Advance();
        return true;
    }
    bool Open(bool array) {
        Advance();
        stack_.push_back(Level{array, 0, {}, false, false});
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }
    std::vector<Level> stack_;
};

json ParseFile(const File& file, const fs::path& path) {
    // A directory opens like a file but reads as nothing, which would pass for an empty JSON text.
    std::error_code ec;
    if (fs::is_directory(path, ec)) file.Fail("", "is a directory, not a file");
    // A FIFO would block the read until someone writes to it; a device could read without end.
    if (const auto st = fs::status(path, ec); !ec && fs::exists(st) && !fs::is_regular_file(st))
        file.Fail("", fs::is_fifo(st) ? "is a FIFO (named pipe), not a file" : "is a device or socket, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) file.Fail("", "cannot be read (missing or not readable)");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    try {
        return json::parse(s);
    } catch (const json::out_of_range&) {
        PointerTracker tracker;
        json::sax_parse(s, &tracker);
        file.Fail(tracker.Pointer(), "a number too large to hold (beyond the range of a double)");
    } catch (const json::parse_error& e) {
        // Point at a line and column rather than a byte offset.
        const std::size_t at = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, s.size());
        const auto line = 1 + std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        const auto lineStart = s.rfind('\n', at == 0 ? 0 : at - 1);
        const auto column = at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
        std::string what = e.what();
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        file.Fail("", fmt::format("not valid JSON at line {}, column {}: {}", line, column, what));
    }
}

// ---------------------------------------------------------------------------------------------
// Props

// The fields a prop type takes and where it may stand.
struct TypeRules {
    std::initializer_list<std::string_view> keys;
    bool sizeRequired = false;
    bool insideTrack = false;     // must lie within the track's width (the character reaches it)
    bool endPieceOnly = false;
};

const TypeRules& RulesOf(PropType type) {
    static const TypeRules rules[kPropTypeCount] = {
        /* ground */ {{"type", "position", "size", "repeat", "lanes", "note", "climbable", "rails"}, true},
        /* wall */ {{"type", "position", "size", "repeat", "lanes", "note", "height", "climbStart", "failSurface"}},
        /* climbStart */ {{"type", "position", "size", "repeat", "lanes", "note"}, false, true},
        /* stairs */ {{"type", "position", "size", "repeat", "lanes", "note", "steps", "rise"}},
        /* pickup */ {{"type", "position", "size", "repeat", "lanes", "note", "colour"}, false, true},
        /* gate */ {{"type", "position", "size", "repeat", "lanes", "note", "colour"}, false, true},
        /* enemy */ {{"type", "position", "size", "repeat", "lanes", "note"}, false, true},
        /* obstacle */ {{"type", "position", "size", "repeat", "lanes", "note", "height"}, false, true},
        /* loseOne */ {{"type", "position", "size", "repeat", "lanes", "note"}, false, true},
        /* crystal */ {{"type", "position", "size", "repeat", "lanes", "note"}, false, true},
        /* endSlope */ {{"type", "position", "size", "note"}, false, false, true},
        /* multiplierRow */ {{"type", "position", "size", "note", "values", "lengths"}, false, false, true},
        /* chest */ {{"type", "position", "size", "note"}, false, false, true},
        /* failSafe */ {{"type", "position", "size", "note"}, false, false, true},
    };
    return rules[static_cast<int>(type)];
}

int ReadColour(const Field& f) {
    const std::string name = f.String();
    for (std::size_t i = 0; i < kColourNames.size(); ++i)
        if (kColourNames[i] == name) return static_cast<int>(i) - 1;
    f.Fail(fmt::format("unknown colour \"{}\" (level, blue, orange, green or yellow)", name));
}

// Reads one prop entry and appends its copies (one per repeat and lane) to `out`.
void ReadProp(const Field& f, const TrackSettings& track, std::vector<Prop>& out) {
    if (!f.value().is_object()) f.Fail(fmt::format("expected an object (a prop), got {}", KindOf(f.value())));
    const Field typeField = f.Required("type");
    const std::string typeName = typeField.String();
    const auto type = PropTypeFromName(typeName);
    if (!type) {
        std::string list;
        for (std::string_view n : kTypeNames) list += (list.empty() ? "" : ", ") + std::string(n);
        typeField.Fail(fmt::format("unknown prop type \"{}\" (one of: {})", typeName, list));
    }
    const TypeRules& rules = RulesOf(*type);
    f.Object(rules.keys, fmt::format("a {} prop", typeName));

    Prop p = DefaultProp(*type, track);
    p.pointer = f.pointer();
    p.position = f.Required("position").Vector();
    if (rules.sizeRequired && !f.Has("size")) f.Fail(fmt::format("missing field \"size\" (a {} has no default size)", typeName));
    const bool hasSize = f.Has("size");
    if (hasSize) {
        p.size = f["size"].Vector(0, 1e5f);
        for (std::size_t i = 0; i < 3; ++i)
            if (p.size[static_cast<int>(i)] <= 0) f["size"][i].Fail("a size must be greater than 0");
    }

    switch (p.type) {
        case PropType::Ground:
            if (f.Has("climbable")) p.climbable = f["climbable"].Boolean();
            if (f.Has("rails")) p.rails = f["rails"].Boolean();
            break;
        case PropType::Wall:
            if (f.Has("height")) {
                p.height = f["height"].Number(0.1f, 100);
                if (hasSize && std::abs(p.size.y - p.height) > 1e-4f)
                    f["size"][1].Fail(fmt::format("differs from the wall's \"height\" ({})", p.height));
                p.size.y = p.height;
            } else if (hasSize) {
                p.height = p.size.y;
            } else {
                f.Fail("missing field \"height\"");
            }
            if (f.Has("climbStart")) p.climbStart = f["climbStart"].Boolean();
            if (f.Has("failSurface")) p.failSurface = f["failSurface"].Boolean();
            break;
        case PropType::Stairs:
            if (f.Has("steps")) p.steps = f["steps"].Integer(1, 100);
            if (f.Has("rise")) {
                p.rise = f["rise"].Number(-5, 5);
                if (p.rise == 0) f["rise"].Fail("a step must rise or fall; use ground for a flat stretch");
            }
            break;
        case PropType::Pickup:
            if (f.Has("colour")) p.colour = ReadColour(f["colour"]);
            break;
        case PropType::Gate:
            p.colour = ReadColour(f.Required("colour"));
            break;
        case PropType::Obstacle:
            p.height = f.Has("height") ? f["height"].Number(0, 50) : 2.2f;
            break;
        case PropType::MultiplierRow: {
            const Field values = f.Required("values");
            const Field lengths = f.Required("lengths");
            const std::size_t n = values.Array(1);
            if (n > kMaxMultiplierSlabs)
                values.Fail(fmt::format("{} slabs are more than a multiplier row can hold ({})", n, kMaxMultiplierSlabs));
            p.values.clear();
            p.lengths.clear();
            if (lengths.Array(1) != n)
                lengths.Fail(fmt::format("expected one length per value ({}), got {}", n, lengths.value().size()));
            for (std::size_t i = 0; i < n; ++i) {
                p.values.push_back(values[i].Integer(1, 1000000));
                p.lengths.push_back(lengths[i].Number(0.1f, 10000));
            }
            const float total = std::accumulate(p.lengths.begin(), p.lengths.end(), 0.0f);
            if (hasSize && std::abs(p.size.x - total) > 1e-3f)
                f["size"][0].Fail(fmt::format("differs from the sum of the slab lengths ({})", total));
            p.size.x = total;
            break;
        }
        default: break;
    }

    std::vector<float> lanes{p.position.z};
    if (f.Has("lanes")) {
        const Field lf = f["lanes"];
        if (p.position.z != 0) f["position"][2].Fail("must be 0 when \"lanes\" gives the copies' z");
        lanes.clear();
        const std::size_t n = lf.Array(1);
        if (n > kMaxPropsPerChunk) lf.Fail(fmt::format("{} lanes are more than the {} props a chunk can hold", n, kMaxPropsPerChunk));
        for (std::size_t i = 0; i < n; ++i) lanes.push_back(lf[i].Number(-100, 100));
    }
    int count = 1;
    engine::Vector3 step{0};
    if (f.Has("repeat")) {
        const Field r = f["repeat"];
        r.Object({"count", "step"}, "a repeat");
        count = r.Required("count").Integer(1, 1000);
        step = r.Required("step").Vector();
    }

    const std::size_t copies = static_cast<std::size_t>(count) * lanes.size();
    if (out.size() + copies > kMaxPropsPerChunk)
        f.Fail(fmt::format("expands to {} props ({} lanes x {} repeats), and the chunk would hold {}: more than the "
                           "{} props a chunk can hold",
                           copies, lanes.size(), count, out.size() + copies, kMaxPropsPerChunk));
    for (int i = 0; i < count; ++i) {
        for (std::size_t l = 0; l < lanes.size(); ++l) {
            Prop copy = p;
            copy.position = p.position + step * static_cast<float>(i);
            copy.position.z = lanes[l] + step.z * static_cast<float>(i);
            if (rules.insideTrack) {
                const float edge = std::abs(copy.position.z) + copy.size.z * 0.5f;
                if (edge > track.halfWidth() + 1e-3f) {
                    const Field where = f.Has("lanes") ? f["lanes"][l] : f["position"][2];
                    where.Fail(fmt::format("a {} reaching to z = {} lies beyond the track's edge at {}{}", typeName,
                                           edge, track.halfWidth(), count > 1 ? fmt::format(" (copy {})", i + 1) : ""));
                }
            }
            out.push_back(std::move(copy));
        }
    }
}

ChunkLayout ReadChunkFields(const fs::path& path, const TrackSettings& track);

// A value of a type a check did not foresee must still name the file, never escape as a crash.
ChunkLayout ReadChunk(const fs::path& path, const TrackSettings& track) {
    try {
        return ReadChunkFields(path, track);
    } catch (const json::exception& e) {
        throw ContentError(path.string(), "", fmt::format("a value of the wrong type ({})", e.what()));
    }
}

ChunkLayout ReadChunkFields(const fs::path& path, const TrackSettings& track) {
    ChunkLayout chunk;
    chunk.name = path.stem().string();
    chunk.file = "chunks/" + path.filename().string();
    const File file(path.string());
    const json doc = ParseFile(file, path);
    const Field root(file, doc, "");
    root.Object({"note", "connection", "randomizePickups", "props"}, "a chunk");
    if (root.Has("note")) chunk.note = root["note"].String();
    if (root.Has("connection")) {
        const Field c = root["connection"];
        chunk.connection = c.Vector();
        chunk.hasConnection = true;
        // Chunks start and end at the track's top and its centre line, so they fit in any order.
        if (chunk.connection.y != 0) c[1].Fail("a chunk must end at the height it starts at (0)");
        if (chunk.connection.z != 0) c[2].Fail("a chunk must end on the track's centre line (0)");
        if (chunk.connection.x <= 0) c[0].Fail("the connection must lie ahead of the chunk's origin (x > 0)");
    }
    if (root.Has("randomizePickups")) chunk.randomizePickups = root["randomizePickups"].Boolean();
    const Field props = root.Required("props");
    for (std::size_t i = 0, n = props.Array(); i < n; ++i) {
        const std::size_t before = chunk.props.size();
        ReadProp(props[i], track, chunk.props);
        // The lane thinning of randomising chunks would switch off a gate that is not in the lane
        // it draws, so gates only stand in chunks that keep their layout.
        if (chunk.randomizePickups && chunk.props[before].type == PropType::Gate)
            props[i]["type"].Fail("a gate cannot stand in a chunk that randomises its pickups (the lane thinning would switch it off)");
    }
    return chunk;
}

// ---------------------------------------------------------------------------------------------
// levels.json and the roles of the chunks

std::vector<std::string> ReadNames(const Field& f, std::size_t minSize) {
    std::vector<std::string> names;
    for (std::size_t i = 0, n = f.Array(minSize); i < n; ++i) names.push_back(f[i].String());
    return names;
}

// Where a chunk must be found and what its role demands of it.
enum class Role { Followed, End };

void CheckRole(const Content& content, const Field& where, const std::string& name, Role role) {
    const ChunkLayout* chunk = content.FindChunk(name);
    if (!chunk) where.Fail(fmt::format("unknown chunk \"{}\" (no chunks/{}.json)", name, name));
    const File file((content.directory / chunk->file).string());
    const auto has = [&](PropType t) {
        return std::any_of(chunk->props.begin(), chunk->props.end(), [t](const Prop& p) { return p.type == t; });
    };
    if (role == Role::Followed) {
        if (!chunk->hasConnection)
            file.Fail("", fmt::format("missing field \"connection\" (\"{}\" is followed by another piece)", name));
        for (const Prop& p : chunk->props)
            if (RulesOf(p.type).endPieceOnly)
                file.Fail(p.pointer + "/type", fmt::format("a {} belongs in the end piece only", PropTypeName(p.type)));
    } else {
        for (PropType t : {PropType::EndSlope, PropType::MultiplierRow, PropType::Chest, PropType::FailSafe})
            if (!has(t)) file.Fail("/props", fmt::format("the end piece needs a {} prop", PropTypeName(t)));
    }
}

}  // namespace

namespace {
Content LoadContentFields(const fs::path& directory);
}  // namespace

Content LoadContent(const fs::path& directory) {
    try {
        return LoadContentFields(directory);
    } catch (const json::exception& e) {
        throw ContentError((directory / "levels.json").string(), "", fmt::format("a value of the wrong type ({})", e.what()));
    }
}

namespace {
Content LoadContentFields(const fs::path& directory) {
    Content content;
    content.directory = directory;
    const fs::path levelsPath = directory / "levels.json";
    const File levelsFile(levelsPath.string());
    const json doc = ParseFile(levelsFile, levelsPath);
    const Field root(levelsFile, doc, "");
    root.Object({"note", "track", "builder", "start", "end", "regular", "onboarding", "bonus", "test"}, "levels.json");

    const Field track = root.Required("track");
    track.Object({"width", "lanes"}, "the track");
    content.track.width = track.Required("width").Number(1, 100);
    content.track.lanes.clear();
    const Field lanes = track.Required("lanes");
    for (std::size_t i = 0, n = lanes.Array(1); i < n; ++i) {
        const float z = lanes[i].Number(-100, 100);
        if (std::abs(z) >= content.track.halfWidth()) lanes[i].Fail("a lane must lie on the track");
        content.track.lanes.push_back(z);
    }

    const Field builder = root.Required("builder");
    builder.Object({"minChunkUnlockIndex", "minNumberOfChunks", "maxNumberOfChunks"}, "the builder");
    content.builder.minChunkUnlockIndex = builder.Required("minChunkUnlockIndex").Integer(0, 1000);
    content.builder.minNumberOfChunks = builder.Required("minNumberOfChunks").Integer(1, 100);
    content.builder.maxNumberOfChunks = builder.Required("maxNumberOfChunks").Integer(1, 100);
    if (content.builder.maxNumberOfChunks < content.builder.minNumberOfChunks)
        builder["maxNumberOfChunks"].Fail(
            fmt::format("is below minNumberOfChunks ({})", content.builder.minNumberOfChunks));

    content.start = root.Required("start").String();
    content.end = root.Required("end").String();
    content.regular = ReadNames(root.Required("regular"), 1);
    const Field onboarding = root.Required("onboarding");
    for (std::size_t i = 0, n = onboarding.Array(); i < n; ++i) {
        const Field level = onboarding[i];
        level.Object({"note", "chunks"}, "an onboarding level");
        OnboardingLevel o;
        if (level.Has("note")) o.note = level["note"].String();
        o.chunks = ReadNames(level.Required("chunks"), 1);
        content.onboarding.push_back(std::move(o));
    }
    content.bonus = ReadNames(root.Required("bonus"), 1);
    if (root.Has("test")) content.test = ReadNames(root["test"], 0);

    // Redrawing a repeat needs a second chunk to draw: the first regular level must offer two.
    const int firstRegular = static_cast<int>(content.onboarding.size());
    if (content.regular.size() >= 2 &&
        Levels::MaxChunkIndex(firstRegular, content.builder.minChunkUnlockIndex,
                              static_cast<int>(content.regular.size())) < 2)
        builder["minChunkUnlockIndex"].Fail(fmt::format(
            "the first regular level ({}) would offer fewer than two chunks to draw from", firstRegular));

    const fs::path chunkDir = directory / "chunks";
    std::error_code ec;
    if (!fs::is_directory(chunkDir, ec)) File(chunkDir.string()).Fail("", "is not a directory of chunk files");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(chunkDir, ec)) {
        if (entry.path().extension() != ".json") continue;
        // A chunk file that cannot even be looked at (a symlink loop) is named, not thrown past us.
        std::error_code statError;
        const bool regular = entry.is_regular_file(statError);
        if (statError) File(entry.path().string()).Fail("", fmt::format("cannot be read: {}", statError.message()));
        if (regular) files.push_back(entry.path());
    }
    if (ec) File(chunkDir.string()).Fail("", fmt::format("cannot be listed: {}", ec.message()));
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) content.chunks.push_back(ReadChunk(f, content.track));
    std::sort(content.chunks.begin(), content.chunks.end(),
              [](const ChunkLayout& a, const ChunkLayout& b) { return a.name < b.name; });

    CheckRole(content, root["start"], content.start, Role::Followed);
    CheckRole(content, root["end"], content.end, Role::End);
    for (std::size_t i = 0; i < content.regular.size(); ++i)
        CheckRole(content, root["regular"][i], content.regular[i], Role::Followed);
    for (std::size_t i = 0; i < content.onboarding.size(); ++i)
        for (std::size_t k = 0; k < content.onboarding[i].chunks.size(); ++k)
            CheckRole(content, root["onboarding"][i]["chunks"][k], content.onboarding[i].chunks[k], Role::Followed);
    for (std::size_t i = 0; i < content.bonus.size(); ++i)
        CheckRole(content, root["bonus"][i], content.bonus[i], Role::Followed);
    for (std::size_t i = 0; i < content.test.size(); ++i)
        CheckRole(content, root["test"][i], content.test[i], Role::Followed);
    content.tuning = LoadTuning(directory / "tuning.json");
    return content;
}
}  // namespace

// ---------------------------------------------------------------------------------------------

const ChunkLayout* Content::FindChunk(std::string_view name) const {
    auto it = std::lower_bound(chunks.begin(), chunks.end(), name,
                               [](const ChunkLayout& c, std::string_view n) { return c.name < n; });
    return it != chunks.end() && it->name == name ? &*it : nullptr;
}

const ChunkLayout& Content::GetChunk(std::string_view name) const {
    if (const ChunkLayout* c = FindChunk(name)) return *c;
    throw std::out_of_range(fmt::format("no chunk named \"{}\"", name));
}

Levels::LevelPlanSettings Content::PlanSettings() const {
    Levels::LevelPlanSettings s;
    s.minChunkUnlockIndex = builder.minChunkUnlockIndex;
    s.minNumberOfChunks = builder.minNumberOfChunks;
    s.maxNumberOfChunks = builder.maxNumberOfChunks;
    s.levelChunkCount = static_cast<int>(regular.size());
    s.onboardingLevelCount = static_cast<int>(onboarding.size());
    s.bonusChunkCount = static_cast<int>(bonus.size());
    return s;
}

std::vector<std::string> Content::ChunkNames(int playerLevel, const Levels::LevelPlan& plan) const {
    std::vector<std::string> names;
    switch (plan.kind) {
        case Levels::LevelKind::Onboarding:
            if (playerLevel >= 0 && playerLevel < static_cast<int>(onboarding.size()))
                names = onboarding[static_cast<std::size_t>(playerLevel)].chunks;
            break;
        case Levels::LevelKind::Regular:
            for (int i : plan.chunkIndexes) names.push_back(regular.at(static_cast<std::size_t>(i)));
            break;
        case Levels::LevelKind::Bonus:
            for (int i : plan.chunkIndexes) names.push_back(bonus.at(static_cast<std::size_t>(i)));
            break;
    }
    return names;
}

float Content::TrackLength(const std::vector<std::string>& names) const {
    float length = GetChunk(start).length();
    for (const std::string& n : names) length += GetChunk(n).length();
    for (const Prop& p : GetChunk(end).props)
        if (p.type == PropType::EndSlope) return length + p.position.x;
    return length;
}

}  // namespace game
