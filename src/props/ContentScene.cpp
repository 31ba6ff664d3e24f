/*
 * Builds game objects from chunk layouts and points a level builder at the resulting templates.
 * RegisterContentTemplates wraps BuildChunk in one template per chunk, and SetUpLevelBuilder looks
 * those up by name, so registration has to come first. BuildChunk places a still prop directly
 * under the root and a swaying one under an anchor of its own, then adds the connection marker if
 * the layout has one.
 */
#include "props/ContentScene.h"

#include "props/PropTemplates.h"
#include "levels/Chunk.h"
#include "motion/MoverBase.h"

namespace game {

void BuildChunk(engine::GameObject& root, const ChunkLayout& chunk) {
    engine::World& world = root.world();
    auto& info = root.AddComponent<ChunkInfo>();
    info.RandomizePickups = chunk.randomizePickups;
    // Props are direct children of the chunk: the ladder colouring tells chunks apart by the
    // name of a part's parent.
    for (const Prop& prop : chunk.props) {
        if (prop.swaySeconds <= 0) {
            engine::GameObject& go = world.CreateObject(PropObjectName(prop.type), &root.transform());
            go.transform().localPosition(prop.position);
            BuildProp(go, prop);
            continue;
        }
        // A swaying hazard rides a mover on an anchor that stays where the prop was placed, so the
        // way's two ends do not wander with the hazard.
        engine::GameObject& anchor = world.CreateObject("Sway", &root.transform());
        anchor.transform().localPosition(prop.position);
        engine::GameObject& go = world.CreateObject(PropObjectName(prop.type), &anchor.transform());
        // The anchor already carries the prop's position, so the prop itself gets none; setting it
        // here too would count it twice.
        BuildProp(go, prop);
        auto& mover = anchor.AddComponent<LoopMover>();
        mover.objectTomove = &go.transform();
        const float length = engine::math::Magnitude(prop.swayTo);
        // The way is split into direction and distance: a swayTo of (3, 0, 4) gives length 5, axis
        // (0.6, 0, 0.8) and limits 5 and 0. A zero swayTo gets a zero axis, since dividing by its
        // length would give NaN.
        mover.movementAxis = length > 0 ? prop.swayTo / length : engine::Vector3(0);
        mover.leftRightLimit = {length, 0};
        mover.movementduration = prop.swaySeconds;
    }
    // A chunk without a connection gets neither ChunkConnection nor Chunk, so code that looks for
    // them on a chunk must expect none.
    if (!chunk.hasConnection) return;
    engine::GameObject& marker = world.CreateObject("Connection", &root.transform());
    marker.transform().localPosition(chunk.connection);
    root.AddComponent<ChunkConnection>().connection = &marker.transform();
    root.AddComponent<Levels::Chunk>().endPoint = chunk.connection;
}

void RegisterContentTemplates(engine::World& world, const Content& content) {
    UsePropTuning(world, content.tuning.ladder);
    RegisterPropTemplates(world, content.track);
    // The layout is captured by copy, so the template does not depend on the content staying
    // alive.
    for (const ChunkLayout& chunk : content.chunks)
        world.RegisterTemplate(chunk.name, [chunk](engine::GameObject& root) { BuildChunk(root, chunk); });
}

LevelBuilder& SetUpLevelBuilder(engine::GameObject& go, const Content& content, const LevelBuilderValues& values) {
    engine::World& world = go.world();
    // Keeps the order of the names, and a name listed twice gives its template twice.
    const auto templates = [&](const std::vector<std::string>& names) {
        std::vector<const engine::Template*> out;
        out.reserve(names.size());
        for (const std::string& n : names) out.push_back(&world.GetTemplate(n));
        return out;
    };
    auto& builder = go.AddComponent<LevelBuilder>();
    builder.playerLevel = values.playerLevel;
    builder.levelSeed = values.levelSeed;
    builder.lastBonusLoaded = values.lastBonusLoaded;
    builder.bonusLoaded = values.bonusLoaded;
    builder.minChunkUnlockIndex = content.builder.minChunkUnlockIndex;
    builder.minNumberOfChunks = content.builder.minNumberOfChunks;
    builder.maxNumberOfChunks = content.builder.maxNumberOfChunks;
    builder.StartGO = &world.GetTemplate(content.start);
    builder.End = &world.GetTemplate(content.end);
    builder.levelChunks = templates(content.regular);
    for (const OnboardingLevel& level : content.onboarding)
        builder.onboardingLevels.push_back(OnboardingLevels{templates(level.chunks)});
    builder.Bonuschunks = templates(content.bonus);
    builder.testChunks = templates(content.test);
    return builder;
}

}  // namespace game
