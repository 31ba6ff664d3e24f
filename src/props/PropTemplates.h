#pragma once
// The props that chunks are made of, one builder per type: each lays out the prop's geometry,
// colliders and trigger volumes on an object the caller has placed. Behaviour components are
// added here, in the type's builder, as the subsystems that give props their behaviour land.
// Each type is also registered as a template ("prop/<type>") built with its default settings.
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "props/CollisionLayers.h"
#include "content/Content.h"

namespace game {

// The props take their layers from the game's one table.
using PropLayers = CollisionLayers;

// The props' shared materials, created in the world's asset store on first use: "Track",
// "TrackLine", "Rail", "Wall", "WallTop", "FailWall", "FailWallTop", "Stairs", "Enemy", "ObstacleDark", "ObstacleLight",
// "LoseOne", "Crystal", "EndPanel", "EndSlope", "Arrow", "Chest", "ChestLid", "Frame".
engine::Material& PropMaterial(engine::World& world, std::string_view name);
// The material of a ladder colour ("Ladder.Blue"...), shared by ladder parts and the colour
// definitions; the level's own colour shows blue until the ladder colouring paints it.
engine::Material& LadderMaterial(engine::World& world, int colour);
// The see-through panel of a colour gate ("Gate.Blue"...).
engine::Material& GateMaterial(engine::World& world, int colour);
// A material shared under `name`, given its looks when the name is first met; later calls
// return it as it is.
engine::Material& SharedMaterial(engine::World& world, const std::string& name, engine::Color colour,
                                 bool transparent = false, engine::Color emission = engine::Color{0, 0, 0, 1});

// Builders, one per prop type: `root` is placed at the prop's position.
void BuildGround(engine::GameObject& root, const Prop& prop);
void BuildWall(engine::GameObject& root, const Prop& prop);
void BuildClimbStart(engine::GameObject& root, const Prop& prop);
void BuildStairs(engine::GameObject& root, const Prop& prop);
void BuildPickup(engine::GameObject& root, const Prop& prop);
void BuildGate(engine::GameObject& root, const Prop& prop);
void BuildEnemy(engine::GameObject& root, const Prop& prop);
void BuildObstacle(engine::GameObject& root, const Prop& prop);
void BuildLoseOne(engine::GameObject& root, const Prop& prop);
void BuildCrystal(engine::GameObject& root, const Prop& prop);
void BuildEndSlope(engine::GameObject& root, const Prop& prop);
void BuildMultiplierRow(engine::GameObject& root, const Prop& prop);
void BuildChest(engine::GameObject& root, const Prop& prop);
void BuildFailSafe(engine::GameObject& root, const Prop& prop);

// The builder of `prop`'s type.
void BuildProp(engine::GameObject& root, const Prop& prop);

// The scene object name of a prop of this type: "Ground", "ClimbStart", "MultiplierRow"...
std::string PropObjectName(PropType type);
// "prop/ground", "prop/climbStart"...
std::string PropTemplateName(PropType type);
// Registers one template per prop type, built with the type's default settings.
void RegisterPropTemplates(engine::World& world, const TrackSettings& track);

// The ladder settings of tuning.json that the props' components take (the stacked parts' spacing
// and flight, the lose-one zone's pace), kept with the world; the defaults until it is set.
void UsePropTuning(engine::World& world, const LadderTuning& ladder);

}  // namespace game
