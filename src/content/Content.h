#pragma once
// The game's level content as read from `content/`: the track, the builder's settings, every
// chunk (a list of props with its connection point and randomise flag) and which chunks make the
// start piece, the end piece, the regular chunks in unlock order, the onboarding levels and the
// bonus chunks. LoadContent checks everything before the game starts; a bad file is rejected
// with its path and the JSON pointer of the bad field.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "content/Tuning.h"
#include "levels/LevelPlan.h"

namespace game {

enum class PropType {
    Ground,
    Wall,
    ClimbStart,
    Stairs,
    Pickup,
    Gate,
    Enemy,
    Obstacle,
    LoseOne,
    Crystal,
    EndSlope,
    MultiplierRow,
    Chest,
    FailSafe,
};
inline constexpr int kPropTypeCount = 14;

// The name a content file uses for the type: "ground", "climbStart", "multiplierRow"...
std::string_view PropTypeName(PropType type);
std::optional<PropType> PropTypeFromName(std::string_view name);

// A ladder colour in content: a ladder type value (blue 0, orange 1, green 2, yellow 3) or the
// level's own colour, which the ladder colouring gives at the start of the level.
inline constexpr int kLevelColour = -1;
std::string_view ColourName(int colour);  // "level", "blue", "orange", "green", "yellow"

struct TrackSettings {
    float width = 5.6f;
    std::vector<float> lanes{-1.5f, 0.0f, 1.5f};
    float halfWidth() const { return width * 0.5f; }
};

// One prop of a chunk, in the chunk's own coordinates (x along the track from the chunk's origin,
// y up from the track top, z sideways, +z on the character's left). `position` is the centre of
// the prop's footprint at its base (for ground: at its top surface); `size` its full extents
// (x length, y height, z width). Settings a type does not take keep their defaults.
struct Prop {
    PropType type = PropType::Ground;
    engine::Vector3 position{0};
    engine::Vector3 size{1};
    int colour = kLevelColour;      // pickup, gate
    float height = 0;               // wall: its height (size.y); obstacle: free height under the bar
    bool climbStart = true;         // wall: a climb start right in front of it
    bool failSurface = false;       // wall: climbing it drops the whole stack
    bool climbable = false;         // ground: the far ledge of a gap, bridged by a laid ladder
    bool rails = true;              // ground: kerbs along both edges of the track
    int steps = 4;                  // stairs: number of steps
    float rise = -0.5f;             // stairs: height change per step (negative: down)
    // enemy, obstacle: back and forth between `position` and `position + swayTo`, one way in
    // `swaySeconds`; standing still when 0.
    engine::Vector3 swayTo{0};
    float swaySeconds = 0;
    std::vector<int> values;        // multiplier row: each slab's multiplier, nearest first
    std::vector<float> lengths;     // multiplier row: each slab's length along x
    std::string pointer;            // where the prop was written, e.g. "/props/3"
};

// A prop of this type with the settings a content file may leave out (sizes that span the track
// take its width).
Prop DefaultProp(PropType type, const TrackSettings& track);

// What one chunk may build: a level is a start piece, at most 100 chunks and an end piece, so
// these bound the objects of a level (and the time and memory it takes to build).
inline constexpr std::size_t kMaxPropsPerChunk = 1000;  // after expanding lanes and repeats
inline constexpr std::size_t kMaxMultiplierSlabs = 100;

struct ChunkLayout {
    std::string name;  // the file's stem; also the name of the chunk's template and its copies
    std::string file;  // path relative to the content directory, e.g. "chunks/first_steps.json"
    std::string note;
    bool hasConnection = false;
    engine::Vector3 connection{0};  // where the next piece's origin goes, from this one's origin
    bool randomizePickups = false;
    std::vector<Prop> props;  // repeats and lanes expanded, in file order

    // Length of track the chunk adds to a level.
    float length() const { return connection.x; }
};

struct BuilderSettings {
    int minChunkUnlockIndex = 0;
    int minNumberOfChunks = 3;
    int maxNumberOfChunks = 8;
};

struct OnboardingLevel {
    std::string note;
    std::vector<std::string> chunks;
};

struct Content {
    std::filesystem::path directory;
    TrackSettings track;
    BuilderSettings builder;
    std::string start;
    std::string end;
    std::vector<std::string> regular;  // in unlock order
    std::vector<OnboardingLevel> onboarding;
    std::vector<std::string> bonus;
    std::vector<std::string> test;
    std::vector<ChunkLayout> chunks;  // every file of chunks/, by name
    Tuning tuning;                    // tuning.json

    const ChunkLayout* FindChunk(std::string_view name) const;
    const ChunkLayout& GetChunk(std::string_view name) const;  // throws std::out_of_range
    Levels::LevelPlanSettings PlanSettings() const;
    // The chunks between the start and the end piece, in placement order.
    std::vector<std::string> ChunkNames(int playerLevel, const Levels::LevelPlan& plan) const;
    // The run from the start piece's origin to the end slope of a level holding `chunks`.
    float TrackLength(const std::vector<std::string>& chunks) const;
};

class ContentError : public std::runtime_error {
public:
    // `file` is the path as found; `pointer` the JSON pointer of the bad field ("" for the whole file).
    ContentError(std::string file, std::string pointer, const std::string& problem);
    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }

private:
    std::string file_;
    std::string pointer_;
};

// Reads and checks `directory`/levels.json, every `directory`/chunks/*.json and
// `directory`/tuning.json. Throws
// ContentError for the first fault found.
Content LoadContent(const std::filesystem::path& directory);

}  // namespace game
