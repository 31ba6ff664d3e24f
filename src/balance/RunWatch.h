#pragma once
// What a level designer wants to know about one run beyond how it ended: which chunks the level
// laid, every climb the character started (in which chunk, with how many parts, how many it
// climbed, whether it got over), the parts it brought to the end piece and the chunk where a lost
// run ended. It watches the world after each frame and changes nothing.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/World.h"

class LadderCrawler;
class LadderStackWorker;

namespace balance {

struct Climb {
    std::string chunk;
    int carried = 0;      // parts in the stack as the climb began
    int used = 0;         // parts climbed past; all it had when the climb failed
    bool passed = false;  // the character got over
    bool across = false;  // laid across a gap rather than up a wall
};

struct RunDetail {
    std::vector<std::string> chunks;  // between the start and the end piece, in order
    std::vector<Climb> climbs;        // the end slope's own climb is not among them
    int partsAtEnd = -1;              // parts carried onto the end piece; -1 when it was never reached
    std::string failChunk;            // where a lost run ended ("" when won or never started)
};

class RunWatch {
public:
    // After every frame of the level, from its first on.
    void Frame(engine::World& world);
    // Once the level's end is known, before the next frame.
    void Decided(engine::World& world, bool won);
    const RunDetail& detail() const { return detail_; }

private:
    struct Span {
        float from, to;
        std::string name;
    };
    void Read(engine::World& world);
    const std::string& ChunkAt(float x) const;

    bool read_ = false;
    std::vector<Span> spans_;  // start and end piece included
    float endFrom_ = 0;
    engine::Ref<engine::GameObject> player_;
    engine::Ref<LadderCrawler> crawler_;
    engine::Ref<LadderStackWorker> stack_;
    bool climbing_ = false;
    bool endClimb_ = false;
    RunDetail detail_;
};

}  // namespace balance
