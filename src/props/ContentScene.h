#pragma once
// Turns loaded content into what a game scene uses: one template per chunk (named after the
// chunk, holding its props, its connection marker and its randomise flag) and a level builder
// set up with the content's pieces and settings.
#include "core/BoolValue.h"
#include "core/IntValue.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "content/Content.h"
#include "levels/LevelBuilder.h"

namespace game {

// Lays out one chunk on `root`: its props as children (named by type), a child "Connection"
// marking where the next piece goes, and the chunk's ChunkConnection, ChunkInfo and Chunk.
void BuildChunk(engine::GameObject& root, const ChunkLayout& chunk);

// Registers one template per prop type and one per chunk of `content`.
void RegisterContentTemplates(engine::World& world, const Content& content);

// The shared values the level builder reads and writes.
struct LevelBuilderValues {
    DataSystem::IntValue* playerLevel = nullptr;
    DataSystem::IntValue* levelSeed = nullptr;
    DataSystem::IntValue* lastBonusLoaded = nullptr;
    DataSystem::BoolValue* bonusLoaded = nullptr;
};

// Adds a LevelBuilder to `go` with the content's start and end pieces, regular chunks, onboarding
// levels, bonus and test chunks and settings. The content's templates must be registered.
LevelBuilder& SetUpLevelBuilder(engine::GameObject& go, const Content& content, const LevelBuilderValues& values);

}  // namespace game
