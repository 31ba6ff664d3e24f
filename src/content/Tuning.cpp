/*
 * Loads the game's settings from a JSON file into structs that already hold their defaults, and
 * refuses names it does not know. LoadTuning parses the file, checks its top-level names, then for
 * each section builds a Section, lets the Read overload for that struct pull its fields, and
 * finally calls Done. The calls in a Read overload are therefore also the list of keys the file
 * may use there. A fault leaves as an exception, so a caller gets either a complete Tuning or
 * none.
 */
#include "content/Tuning.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/JsonFields.h"

namespace game {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// One section of the file, read through the content's field reader: its fields are read one by
// one, and whatever the section holds that no reader asked for is rejected at Done, so a
// misspelt key does not pass unseen.
class Section {
public:
    Section(const Field* value, std::string name) : value_(value), name_(std::move(name)) {}

    // Must come after the last Number call, since a key not yet in read_ counts as unknown. A
    // section the file leaves out has nothing to check.
    void Done() const {
        if (value_) value_->Object(read_, "the " + name_ + " section");
    }

    void Number(const char* key, float& out, float min, float max) {
        // Noted whether or not the file has the key. It is kept as a view, not a copy, so the
        // string must live until Done, as the literals below do.
        read_.push_back(key);
        // An absent key leaves `out` as it was: with {"run": {"upSpeed": 6}}, upSpeed goes from 4
        // to 6 and forwardSpeed stays 8.
        if (value_ && value_->Has(key)) out = (*value_)[key].Number(min, max);
    }

private:
    const Field* value_;  // null: the file leaves the section out
    std::string name_;
    std::vector<std::string_view> read_;
};

void Read(Section& s, RunTuning& t) {
    s.Number("forwardSpeed", t.forwardSpeed, 0.1f, 100);
    s.Number("startLowSpeed", t.startLowSpeed, 0, 100);
    s.Number("speedUpDuration", t.speedUpDuration, 0, 10);
    s.Number("speedDownValueWrongLadder", t.speedDownValueWrongLadder, 0, 100);
    s.Number("smoothSpeedDownDuration", t.smoothSpeedDownDuration, 0, 10);
    s.Number("speedDownChangeSpeed", t.speedDownChangeSpeed, 0, 100);
    s.Number("rotateDumpening", t.rotateDumpening, 0, 1000);
    s.Number("upSpeed", t.upSpeed, 0, 100);
}
void Read(Section& s, SteeringTuning& t) {
    s.Number("laneWidth", t.laneWidth, 0.01f, 100);
    s.Number("screenPerLane", t.screenPerLane, 0.01f, 10);
    s.Number("damping", t.damping, 0, 1000);
    s.Number("halfWidth", t.halfWidth, 0.1f, 100);
}
void Read(Section& s, SensingTuning& t) {
    s.Number("groundClampCheckHeight", t.groundClampCheckHeight, 0.01f, 20);
    s.Number("sideSensorOffset", t.sideSensorOffset, 0, 10);
    s.Number("fallDuration", t.fallDuration, 0, 10);
    s.Number("jumpDistance", t.jumpDistance, 0, 20);
    s.Number("climbProbeHeight", t.climbProbeHeight, 0, 20);
    s.Number("triggerDistance", t.triggerDistance, 0, 50);
    s.Number("reconStartHeight", t.reconStartHeight, 0, 100);
    s.Number("reconRayNumber", t.reconRayNumber, 1, 20);
    s.Number("raySpacer", t.raySpacer, 0, 50);
}
void Read(Section& s, LadderTuning& t) {
    s.Number("partSpacing", t.partSpacing, 0.01f, 10);
    s.Number("stackAnchorHeight", t.stackAnchorHeight, -10, 10);
    // Negative values have to be allowed, as the default is -0.35.
    s.Number("stackAnchorBack", t.stackAnchorBack, -10, 10);
    s.Number("stackAnimationDuration", t.stackAnimationDuration, 0, 10);
    s.Number("rotationDuration", t.rotationDuration, 0.01f, 10);
    s.Number("crawlSpeed", t.crawlSpeed, 0.01f, 100);
    s.Number("shortClimbCriteria", t.shortClimbCriteria, 0, 10);
    s.Number("failBackwardForce", t.failBackwardForce, 0, 100);
    s.Number("typeChangeBlocker", t.typeChangeBlocker, 0, 60);
    s.Number("loseOneFrequency", t.loseOneFrequency, 0.01f, 60);
    s.Number("cameraStackForMax", t.cameraStackForMax, 1, 1000);
    s.Number("cameraDistanceAtMax", t.cameraDistanceAtMax, 0.1f, 1000);
    s.Number("cameraScreenYAtMax", t.cameraScreenYAtMax, 0, 1);
    s.Number("cameraChangeSpeed", t.cameraChangeSpeed, 0, 100);
}
void Read(Section& s, CameraTuning& t) {
    s.Number("followSpeed", t.followSpeed, 0, 1000);
    s.Number("distance", t.distance, 0.1f, 1000);
    s.Number("pitch", t.pitch, -89, 89);
    s.Number("screenX", t.screenX, 0, 1);
    s.Number("screenY", t.screenY, 0, 1);
    // Stays inside 0 to 180 degrees, the limits at which a perspective view degenerates.
    s.Number("fieldOfView", t.fieldOfView, 1, 179);
}
void Read(Section& s, FlightTuning& t) {
    s.Number("maxGoalHeight", t.maxGoalHeight, 0.1f, 1000);
    s.Number("startSpeed", t.startSpeed, 0, 100);
    s.Number("endSpeed", t.endSpeed, 0, 100);
    s.Number("speedUpDuration", t.speedUpDuration, 0, 60);
    s.Number("slopeLengthLowest", t.slopeLengthLowest, 0.1f, 1);
    s.Number("diamondsLowest", t.diamondsLowest, 0, 500);
    s.Number("diamondsHighest", t.diamondsHighest, 0, 500);
    s.Number("diamondSpread", t.diamondSpread, 0, 100);
}

}  // namespace

Tuning LoadTuning(const fs::path& path) {
    const JsonFile file(path.string());
    const json doc = ParseJsonFile(file);
    // Fields point to `file` and `doc`, so both are declared first and outlive every Field made
    // here.
    const Field root(file, doc, "");
    // Checked before the loop, because key() throws on the iterator of an array or a plain value.
    if (!doc.is_object()) root.Fail("expected an object of sections");
    // "note" is accepted but not read, so it can hold a remark of any JSON kind.
    constexpr std::string_view kSections[] = {"note", "run", "steering", "sensing", "ladder", "camera", "flight"};
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (std::find(std::begin(kSections), std::end(kSections), it.key()) == std::end(kSections))
            file.Fail("/" + EscapePointerToken(it.key()),
                      "unknown section \"" + it.key() + "\" (run, steering, sensing, ladder, camera or flight)");
    Tuning t;
    auto read = [&](const char* name, auto& out) {
        // Field has no default constructor, hence the optional. It stays alive until Done has run,
        // as the Section only points to it.
        std::optional<Field> section;
        if (root.Has(name)) section = root[name];
        Section s(section ? &*section : nullptr, name);
        // The type of `out` picks the overload, so each call below must pair a name with its own
        // member.
        Read(s, out);
        s.Done();
    };
    read("run", t.run);
    read("steering", t.steering);
    read("sensing", t.sensing);
    read("ladder", t.ladder);
    read("camera", t.camera);
    read("flight", t.flight);
    return t;
}

}  // namespace game
