#pragma once
// A bot's story: the game's content with level 0 made of one small chunk, played in the real game
// scene from a press, with or without a bot dragging a finger through the touch input.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "game/CharacterTemplate.h"
#include "game/GameScene.h"
#include "bot/LaneBot.h"
#include "ladders/LadderPartPickup.h"
#include "ladders/LadderStackWorker.h"
#include "ladders/LadderTypeWorker.h"
#include "services/LevelOutcome.h"
#include "support/GameLevel.h"
#include "support/TempDirectory.h"

namespace bot_story {

namespace fs = std::filesystem;
using nlohmann::json;

inline json Row(float x, float z, int count, const char* colour = "level") {
    return {{"type", "pickup"}, {"position", {x, 0, z}}, {"colour", colour}, {"repeat", {{"count", count}, {"step", {1.2, 0, 0}}}}};
}
inline json Gate(float x, float z, const char* colour, float width = 1.8f) {
    return {{"type", "gate"}, {"position", {x, 0, z}}, {"size", {0.3, 3, width}}, {"colour", colour}};
}
inline json Enemy(float x, float z) { return {{"type", "enemy"}, {"position", {x, 0, z}}}; }
inline json Wall(float x, float height) { return {{"type", "wall"}, {"position", {x, 0, 0}}, {"height", height}}; }

// The game's content with level 0 made of one chunk of these props on a plain 48 m track.
struct OneChunkContent {
    testing_support::TempDirectory dir;

    explicit OneChunkContent(const json& props, float length = 48) {
        fs::copy(RUNGS_CONTENT_DIR, dir.path(), fs::copy_options::recursive);
        json chunk{{"connection", {length, 0, 0}},
                   {"props", json::array({{{"type", "ground"}, {"position", {length / 2, 0, 0}}, {"size", {length, 1, 5.6}}}})}};
        for (const json& p : props) chunk["props"].push_back(p);
        std::ofstream(dir / "chunks/bot_story.json") << chunk.dump(2);
        json levels = json::parse(std::ifstream(dir / "levels.json"));
        levels["onboarding"][0]["chunks"] = json::array({"bot_story"});
        std::ofstream(dir / "levels.json") << levels.dump(2);
    }
    std::string path() const { return dir.path().string(); }
};

// Level 0 of that content in the game scene, started by a press, with or without the bot.
struct Play : testing_support::GameLevel {
    engine::TouchInput& input = engine::TouchInput::For(world);
    LadderStackWorker* stack = nullptr;
    int partsLost = 0;  // parts that left the stack other than by a climb

    Play(const OneChunkContent& content, bool withBot) : Play(content, withBot, game::LaneBot::Settings{}) {}
    Play(const OneChunkContent& content, const game::LaneBot::Settings& settings) : Play(content, true, settings) {}
    Play(const OneChunkContent& content, bool withBot, const game::LaneBot::Settings& settings)
        : GameLevel({.seed = 1, .content = content.path(), .until = testing_support::Until::Loaded}) {
        Start(0);
        if (withBot) Steer(settings);
        stack = player ? player->GetComponent<LadderStackWorker>() : nullptr;
    }

    // Plays until the character has run to `x` (in the chunk: the start piece comes first).
    void RunTo(float x) {
        if (!player || !stack) return;
        std::size_t carried = 0;
        const float chunkStart = ChunkStart();
        for (int frame = 0; frame < 60 * 60 && !LevelOutcome::Current().decided(); ++frame) {
            if (player->transform().position().x >= chunkStart + x) return;
            world.Step();
            if (stack->ladderStacked.size() < carried) partsLost += static_cast<int>(carried - stack->ladderStacked.size());
            carried = stack->ladderStacked.size();
        }
    }
    void RunToEnd() {
        for (int frame = 0; frame < 60 * 240 && !LevelOutcome::Current().decided(); ++frame) world.Step();
    }
    // The story's chunk follows the start piece.
    float ChunkStart() const {
        const json start = json::parse(std::ifstream(fs::path(RUNGS_CONTENT_DIR) / "chunks/start.json"));
        return start["connection"][0].get<float>();
    }
    // The free parts of a colour still lying untouched in the level.
    int Untouched(LadderTypes colour) const {
        int n = 0;
        for (LadderPartPickup* p : world.FindObjectsOfType<LadderPartPickup>())
            if (!p->Stacked() && p->GetComponent<LadderTypeWorker>()->GetMyLadderType() == colour) ++n;
        return n;
    }
};

}  // namespace bot_story
