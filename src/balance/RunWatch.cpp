/*
 * Builds a run's RunDetail by watching the world from outside. The first call to Frame or Decided
 * looks up the player and puts the level's pieces in order along x. After that Frame compares the
 * crawler's climbUp with its own climbing_ flag to open and close climb entries, and Decided
 * settles where a lost run ended. A climb that starts and ends between two calls of Frame goes
 * unseen.
 */
#include "balance/RunWatch.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "game/CharacterTemplate.h"
#include "ladders/LadderCrawler.h"
#include "ladders/LadderStackWorker.h"
#include "levels/Chunk.h"
#include "player/ClimbableSurface.h"

namespace balance {

void RunWatch::Read(engine::World& world) {
    read_ = true;
    player_ = world.FindWithTag(game::kCharacterTag);
    crawler_ = player_ ? player_->GetComponent<LadderCrawler>() : nullptr;
    stack_ = player_ ? player_->GetComponent<LadderStackWorker>() : nullptr;
    // Every piece carries its chunk info; all but the end piece know where the next one begins.
    std::vector<Span> pieces;
    for (ChunkInfo* info : world.FindObjectsOfType<ChunkInfo>()) {
        engine::GameObject& go = info->gameObject();
        const float x = go.transform().position().x;
        const auto* chunk = go.GetComponent<Levels::Chunk>();
        pieces.push_back({x, chunk ? x + chunk->endPoint.x : x, go.name});
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    spans_ = pieces;
    // The first piece is the start, the last the end: the chunks lie between.
    for (std::size_t i = 1; i + 1 < spans_.size(); ++i) detail_.chunks.push_back(spans_[i].name);
    // With fewer than two pieces there is no end piece, and a start this far off keeps partsAtEnd
    // at -1.
    endFrom_ = spans_.size() >= 2 ? spans_.back().from : 1e30f;
}

// The pieces are sorted by start, so the last one beginning at or before x wins: with starts at 0,
// 10 and 25, x = 12 gives the second. Left of them all the name is empty.
const std::string& RunWatch::ChunkAt(float x) const {
    static const std::string none;
    const Span* at = nullptr;
    for (const Span& s : spans_)
        if (s.from <= x) at = &s;
    return at ? at->name : none;
}

void RunWatch::Frame(engine::World& world) {
    if (!read_) Read(world);
    if (!player_ || !crawler_ || !stack_) return;
    const float x = player_->transform().position().x;
    const int carried = static_cast<int>(stack_->ladderStacked.size());
    if (detail_.partsAtEnd < 0 && x >= endFrom_) detail_.partsAtEnd = carried;
    if (!climbing_ && crawler_->climbUp) {
        climbing_ = true;
        const ClimbableSurface* surface = crawler_->requestedClimbable.get();
        endClimb_ = surface && surface->EndGame;
        if (!endClimb_) detail_.climbs.push_back({ChunkAt(x), carried, 0, false, crawler_->runOver});
    } else if (climbing_ && !crawler_->climbUp) {
        climbing_ = false;
        if (!endClimb_ && !detail_.climbs.empty()) {
            Climb& c = detail_.climbs.back();
            c.passed = !crawler_->over;
            // A failed climb counts its whole stack however far it got: 7 carried gives 7 used.
            c.used = c.passed ? crawler_->stackCounter : c.carried;
        }
    }
}

void RunWatch::Decided(engine::World& world, bool won) {
    if (!read_) Read(world);
    if (won || !player_) return;
    detail_.failChunk = ChunkAt(player_->transform().position().x);
    // A climb still under way (or stopped by the failure) is the one that failed.
    if (climbing_ && !endClimb_ && !detail_.climbs.empty()) {
        Climb& c = detail_.climbs.back();
        c.passed = false;
        c.used = c.carried;
    }
}

}  // namespace balance
