/*
 * Turns the content directory into a checked Content and answers the questions the game asks of
 * it. LoadContent reads levels.json first, because the chunk files are checked against the track
 * width given there; then it reads and sorts the chunks, checks each listed chunk against its role
 * and reads the tuning last. A chunk's props go through ReadProp, which starts from DefaultProp,
 * overlays the fields that RulesOf allows and appends one copy per repeat and lane. The first
 * fault ends the load with a ContentError. The lookups at the end depend on the chunks staying
 * sorted by name.
 */
#include "content/Content.h"
#include "content/JsonFields.h"
#include "engine/CheckedFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <numeric>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace game {

using nlohmann::json;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Names

namespace {

// In the order of PropType: PropTypeName indexes this table with the enum value and
// PropTypeFromName casts the index back, so a new type must be added at the same place in both,
// and in RulesOf.
constexpr std::array<std::string_view, kPropTypeCount> kTypeNames{
    "ground", "wall",    "climbStart", "stairs",   "pickup",        "gate",  "enemy",
    "obstacle", "loseOne", "crystal",  "endSlope", "multiplierRow", "chest", "failSafe",
};
// Shifted by one against the colour values, so that kLevelColour (-1) lands on index 0: blue,
// colour 0, is at index 1 and yellow, colour 3, at index 4.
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

// Starts from the member initialisers of Prop and sets only what differs for the type. ReadProp
// writes the file's fields over the result, so a value here is what a content file gets by leaving
// an optional field out.
Prop DefaultProp(PropType type, const TrackSettings& track) {
    Prop p;
    p.type = type;
    switch (type) {
        case PropType::Ground: p.size = {10, 1, track.width}; break;
        // Height and size.y are the same measure of a wall and must stay equal; ReadProp keeps
        // them so when a file changes either.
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
        // Ten slabs of 30 make the 300 of size.x. The two lists must have equal length and size.x
        // must be the sum of the lengths, as ReadProp also demands of a file.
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

// The base class is built before the members, so the message is formatted from `file` and
// `pointer` while they still hold their text; only then are they moved into the fields.
ContentError::ContentError(std::string file, std::string pointer, const std::string& problem)
    : std::runtime_error(pointer.empty() ? fmt::format("{}: {}", file, problem)
                                         : fmt::format("{}: {}: {}", file, pointer, problem)),
      file_(std::move(file)),
      pointer_(std::move(pointer)) {}

namespace {

using File = JsonFile;
json ParseFile(const File& file, const fs::path&) { return ParseJsonFile(file); }

// ---------------------------------------------------------------------------------------------
// Props

// The fields a prop type takes and where it may stand.
struct TypeRules {
    std::initializer_list<std::string_view> keys;
    bool sizeRequired = false;
    bool insideTrack = false;     // must lie within the track's width (the character reaches it)
    bool endPieceOnly = false;
};

// One row per PropType, in enum order, since the type's value is the index. The flags after the
// keys are sizeRequired, insideTrack and endPieceOnly, in that order. A key missing from a row
// makes ReadProp refuse the field, so a new field must be listed here as well as read there.
const TypeRules& RulesOf(PropType type) {
    static const TypeRules rules[kPropTypeCount] = {
        /* ground */ {{"type", "position", "size", "repeat", "lanes", "note", "climbable", "rails"}, true},
        /* wall */ {{"type", "position", "size", "repeat", "lanes", "note", "height", "climbStart", "failSurface"}},
        /* climbStart */ {{"type", "position", "size", "repeat", "lanes", "note"}, false, true},
        /* stairs */ {{"type", "position", "size", "repeat", "lanes", "note", "steps", "rise"}},
        /* pickup */ {{"type", "position", "size", "repeat", "lanes", "note", "colour"}, false, true},
        /* gate */ {{"type", "position", "size", "repeat", "lanes", "note", "colour"}, false, true},
        /* enemy */ {{"type", "position", "size", "repeat", "lanes", "note", "sway"}, false, true},
        /* obstacle */ {{"type", "position", "size", "repeat", "lanes", "note", "height", "sway"}, false, true},
        /* loseOne */ {{"type", "position", "size", "repeat", "lanes", "note"}, false, true},
        /* crystal */ {{"type", "position", "size", "repeat", "lanes", "note"}, false, true},
        /* endSlope */ {{"type", "position", "size", "note"}, false, false, true},
        /* multiplierRow */ {{"type", "position", "size", "note", "values", "lengths"}, false, false, true},
        /* chest */ {{"type", "position", "size", "note"}, false, false, true},
        /* failSafe */ {{"type", "position", "size", "note"}, false, false, true},
    };
    return rules[static_cast<int>(type)];
}

// Gives the colour value, one below the table index: "green" is at index 3 and yields 2. There is
// no return after the loop because Fail throws.
int ReadColour(const Field& f) {
    const std::string name = f.String();
    for (std::size_t i = 0; i < kColourNames.size(); ++i)
        if (kColourNames[i] == name) return static_cast<int>(i) - 1;
    f.Fail(fmt::format("unknown colour \"{}\" (level, blue, orange, green or yellow)", name));
}

// Reads one prop entry and appends its copies (one per repeat and lane) to `out`.
void ReadProp(const Field& f, const TrackSettings& track, std::vector<Prop>& out) {
    if (!f.value().is_object()) f.Fail(fmt::format("expected an object (a prop), got {}", KindOf(f.value())));
    // The type comes first because it decides which other keys are allowed; an unknown one has no
    // row of rules to check against.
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
            // Height and size[1] are two ways to give one number. Height alone keeps the default
            // thickness and width, so 4 gives {2, 4, track width}; size alone sets the height;
            // both must agree to 1e-4; neither is an error, so a file never falls back on the
            // default height of 3 unnoticed.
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
        default: break;
    }
    if (f.Has("sway")) {
        // A hazard that moves: the player must be able to read its rhythm, so neither a blur nor
        // one that hardly moves.
        const Field sway = f["sway"];
        sway.Object({"to", "seconds", "note"}, "a sway");
        // An offset from the position, not a place in the chunk. Since a sway takes at least 0.3
        // seconds, swaySeconds stays 0 only for a prop without one, which is how a still hazard is
        // told apart.
        p.swayTo = sway.Required("to").Vector(-10, 10);
        p.swaySeconds = sway.Required("seconds").Number(0.3f, 30);
    }

    switch (p.type) {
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
            // The slabs define the length of the row: lengths of 20, 30 and 30 make size.x 80. A
            // size in the file may only repeat that, to within 1e-3, and size.x is then set to the
            // sum itself.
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
        // The lanes replace the z of the position, so a z given as well would be dropped without
        // notice.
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

    // Checked before the first copy is made. Both factors are at most 1000, so the product cannot
    // overflow. A repeat of 5 over 3 lanes counts as 15 props towards the limit, along with those
    // already in the chunk.
    const std::size_t copies = static_cast<std::size_t>(count) * lanes.size();
    if (out.size() + copies > kMaxPropsPerChunk)
        f.Fail(fmt::format("expands to {} props ({} lanes x {} repeats), and the chunk would hold {}: more than the "
                           "{} props a chunk can hold",
                           copies, lanes.size(), count, out.size() + copies, kMaxPropsPerChunk));
    // Repeats outside, lanes inside: two repeats with a step of 10 in x over lanes -1.5 and 1.5,
    // from x = 5, give x and z of (5, -1.5), (5, 1.5), (15, -1.5) and (15, 1.5). A z in the step
    // shifts the lanes further with each repeat.
    for (int i = 0; i < count; ++i) {
        for (std::size_t l = 0; l < lanes.size(); ++l) {
            Prop copy = p;
            copy.position = p.position + step * static_cast<float>(i);
            copy.position.z = lanes[l] + step.z * static_cast<float>(i);
            if (rules.insideTrack) {
                // A swaying hazard must stay on the track at both ends of its way.
                const float edge = std::max(std::abs(copy.position.z), std::abs(copy.position.z + copy.swayTo.z)) +
                                   copy.size.z * 0.5f;
                // On a track 5.6 wide the edge is at 2.8. A gate 1.8 wide in lane 1.5 reaches 1.5
                // + 0.9 = 2.4 and fits; at z = 2 it reaches 2.9 and is refused. An obstacle of the
                // full width reaches 2.8, which the tolerance admits despite rounding, but a
                // sideways sway of 0.5 would take it to 3.3.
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
    // A ContentError passes through untouched, as it is no json::exception. For the latter the
    // place in the file is not known here, so the pointer stays empty.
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
    // Optional here, since the end piece needs none; CheckRole demands it of each piece that
    // another follows.
    if (root.Has("connection")) {
        const Field c = root["connection"];
        chunk.connection = c.Vector();
        chunk.hasConnection = true;
        // Chunks start and end at the track's top and its centre line, so they fit in any order.
        if (chunk.connection.y != 0) c[1].Fail("a chunk must end at the height it starts at (0)");
        if (chunk.connection.z != 0) c[2].Fail("a chunk must end on the track's centre line (0)");
        // This x is the length the chunk adds to the track, so zero or less would put the next
        // piece's origin on this one's or behind it.
        if (chunk.connection.x <= 0) c[0].Fail("the connection must lie ahead of the chunk's origin (x > 0)");
    }
    if (root.Has("randomizePickups")) chunk.randomizePickups = root["randomizePickups"].Boolean();
    const Field props = root.Required("props");
    for (std::size_t i = 0, n = props.Array(); i < n; ++i) {
        // ReadProp appends at least one copy or throws, so this index is valid afterwards. All
        // copies of one entry share its type, so looking at the first is enough.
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

// An unknown name is the fault of the list, so it is reported at `where` in levels.json; a chunk
// that does not suit its role is reported in its own file. Needs the chunks sorted, as it goes
// through FindChunk.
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
        // All four must be present, in any number and order; other props may stand beside them.
        // TrackLength relies on the slope being there.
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
    // The file and the parsed document must outlive `root` and the fields taken from it, which
    // refer to them; `root` is used again for the role checks at the end.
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
        // A lane on the very edge is refused too: at a width of 5.6, 2.8 fails and 1.5 passes. The
        // width must have been read before this.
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
    // Onboarding fills the levels from 0, so their count is the number of the first regular level:
    // 3 of them make it level 3. With a single regular chunk in all there is no second one to
    // offer, and the check is left out.
    if (content.regular.size() >= 2 &&
        Levels::MaxChunkIndex(firstRegular, content.builder.minChunkUnlockIndex,
                              static_cast<int>(content.regular.size())) < 2)
        builder["minChunkUnlockIndex"].Fail(fmt::format(
            "the first regular level ({}) would offer fewer than two chunks to draw from", firstRegular));

    const fs::path chunkDir = directory / "chunks";
    std::error_code ec;
    if (!fs::is_directory(chunkDir, ec)) File(chunkDir.string()).Fail("", "is not a directory of chunk files");
    std::vector<fs::path> files;
    // Built with an error code, the iterator of a directory that cannot be opened is already at
    // its end: the loop is skipped and the failure is reported after it.
    for (const auto& entry : fs::directory_iterator(chunkDir, ec)) {
        if (entry.path().extension() != ".json") continue;
        // A chunk file that cannot even be looked at (a symlink loop) is named, not thrown past us.
        std::error_code statError;
        const bool regular = entry.is_regular_file(statError);
        if (statError) File(entry.path().string()).Fail("", fmt::format("cannot be read: {}", statError.message()));
        // Named, not skipped: a level that lists it would otherwise be refused for a chunk that
        // seems not to exist.
        if (!regular)
            File(entry.path().string()).Fail("", fmt::format("is {}, not a chunk file", engine::KindOfPath(entry.path(), true)));
        files.push_back(entry.path());
    }
    if (ec) File(chunkDir.string()).Fail("", fmt::format("cannot be listed: {}", ec.message()));
    // The order of a directory listing is unspecified; sorting makes the files load in a fixed
    // order, so the same content fails on the same file first.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) content.chunks.push_back(ReadChunk(f, content.track));
    // A second sort, by name this time, for the binary search in FindChunk. Path order is not
    // enough: "a-b.json" comes before "a.json" because '-' sorts before '.', while the name "a"
    // comes before "a-b".
    std::sort(content.chunks.begin(), content.chunks.end(),
              [](const ChunkLayout& a, const ChunkLayout& b) { return a.name < b.name; });

    // Only now can names be resolved, with every chunk read and sorted. The test list follows the
    // same rules as the others, so its chunks need a connection too.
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
    // Finds the first chunk whose name is not less than `name`, which is a match only if it is
    // equal; the end or another name gives nullptr. The pointer leads into `chunks` and must not
    // be kept when that vector changes.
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

// Onboarding levels take their chunks straight from the file by level number, and a number outside
// the list gives no names. For the other kinds the plan's indexes point into `regular` or `bonus`,
// so the plan must have been made for the same content; `at` throws on an index beyond the list.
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

// Adds the connection x of the start piece and of each named chunk, then the distance from the end
// piece's origin to its slope: 20 for the start, 40 and 50 for two chunks and a slope at 15 give
// 125. The end piece's own connection does not count. An unknown name throws through GetChunk.
float Content::TrackLength(const std::vector<std::string>& names) const {
    float length = GetChunk(start).length();
    for (const std::string& n : names) length += GetChunk(n).length();
    for (const Prop& p : GetChunk(end).props)
        if (p.type == PropType::EndSlope) return length + p.position.x;
    return length;
}

}  // namespace game
