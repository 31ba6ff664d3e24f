// The content in a running world: each chunk's template lays out its props, its connection
// marker and its randomise flag; the props carry the colliders, layers and tags the game's
// sensors look for; and a builder set up from the content builds the level `rungs levels` lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/GlobalEventHolder.h"
#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"
#include "props/ContentScene.h"
#include "props/EndPieceProps.h"
#include "props/PropTemplates.h"
#include "ladders/LadderPartPickup.h"
#include "ladders/LoseOneOverTime.h"
#include "levels/Chunk.h"
#include "levels/LevelPlan.h"
#include "player/ClimbableSurface.h"
#include "services/GameAssets.h"

using engine::GameObject;
using engine::Vector3;
using game::PropLayers;
using game::PropType;

namespace {

const game::Content& GameContent() {
    static const game::Content content = game::LoadContent(RUNGS_CONTENT_DIR);
    return content;
}

struct ContentSceneFixture : ::testing::Test {
    engine::World world;
    const game::Content& content = GameContent();

    ContentSceneFixture() { game::RegisterContentTemplates(world, content); }

    GameObject* Child(GameObject& go, std::string_view name) {
        Transform* t = go.transform().Find(name);
        return t ? &t->gameObject() : nullptr;
    }
    using Transform = engine::Transform;

    std::vector<GameObject*> ChildrenNamed(GameObject& go, std::string_view name) {
        std::vector<GameObject*> out;
        for (Transform* t : go.transform().children())
            if (t->gameObject().name == name) out.push_back(&t->gameObject());
        return out;
    }
};

// The end game's parts that leave the end piece when they are set up: the row, its start line
// and the catch-all landing volume.
bool StandsOnItsOwn(const GameObject& go) {
    return go.name == "MultiplierRow" || go.name == "FailSafe" || go.name == game::kRowStartTemplate;
}

}  // namespace

TEST_F(ContentSceneFixture, EveryChunkTemplateLaysOutItsPropsMarkerAndFlag) {
    for (const game::ChunkLayout& chunk : content.chunks) {
        SCOPED_TRACE(chunk.name);
        GameObject& go = world.Instantiate(chunk.name, {100, 0, 0});
        EXPECT_EQ(go.name, chunk.name);
        auto* info = go.GetComponent<ChunkInfo>();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->RandomizePickups, chunk.randomizePickups);
        if (chunk.hasConnection) {
            auto* connection = go.GetComponent<ChunkConnection>();
            ASSERT_NE(connection, nullptr);
            EXPECT_EQ(connection->Connection()->position(), Vector3(100, 0, 0) + chunk.connection);
            EXPECT_EQ(go.GetComponent<Levels::Chunk>()->GetEndPoint(), Vector3(100, 0, 0) + chunk.connection);
        } else {
            EXPECT_EQ(go.GetComponent<ChunkConnection>(), nullptr);
        }
        std::map<std::string, int> expected;
        for (const game::Prop& p : chunk.props) ++expected[game::PropObjectName(p.type)];
        for (const auto& [name, count] : expected) {
            // The multiplier row leaves its chunk when it is set up, keeping its place.
            // A swaying hazard rides an anchor of its own.
            int found = name == "MultiplierRow" ? (world.Find(name) ? 1 : 0)
                                                : static_cast<int>(ChildrenNamed(go, name).size());
            for (GameObject* anchor : ChildrenNamed(go, "Sway"))
                found += static_cast<int>(ChildrenNamed(*anchor, name).size());
            EXPECT_EQ(found, count) << name;
        }
    }
}

TEST_F(ContentSceneFixture, ASwayingEnemyWalksItsWayAndBackWithItsColliderAndAFailWallDropsTheStack) {
    // sway_easy: an enemy at x 15 that walks from the centre lane to the left one in 1.6 s.
    GameObject& chunk = world.Instantiate("sway_easy", {0, 0, 0});
    const auto anchors = ChildrenNamed(chunk, "Sway");
    ASSERT_EQ(anchors.size(), 1u);
    GameObject* enemy = Child(*anchors[0], "Enemy");
    ASSERT_NE(enemy, nullptr);
    const auto* body = enemy->GetComponent<engine::Collider>();
    ASSERT_NE(body, nullptr);
    struct Moment { double after; float z; };
    for (const Moment m : {Moment{0.8, 0.75f}, Moment{0.8, 1.5f}, Moment{0.8, 0.75f}, Moment{0.8, 0.0f}}) {
        world.StepSeconds(m.after);
        EXPECT_NEAR(enemy->transform().position().z, m.z, 0.1f);
        EXPECT_NEAR(body->bounds().center.z, m.z, 0.1f) << "the collider goes where the enemy goes";
        EXPECT_NEAR(enemy->transform().position().x, 15, 1e-4f) << "it walks across the track only";
    }
    // blocks_easy: its first block stands at x 14 in the left lane and drops the stack when climbed.
    GameObject& blocks = world.Instantiate("blocks_easy", {100, 0, 0});
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({114, 10, 1.5f}, {0, -1, 0}, hit, 20, 1 << PropLayers::Climbable));
    const auto* surface = hit.collider->gameObject().GetComponent<ClimbableSurface>();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->FailSurface);
    EXPECT_FALSE(engine::Physics::Raycast({114, 10, -1.5f}, {0, -1, 0}, hit, 20, 1 << PropLayers::Climbable))
        << "the other lanes run past it";
    EXPECT_EQ(ChildrenNamed(blocks, "Wall").size(), 3u);
}

TEST_F(ContentSceneFixture, ClimbDetectionAndGroundSensingFindTheSurfacesTheyLookFor) {
    // twin_walls: track at 0, a wall of 2 at x 15-17 and one of 3.5 at x 39-41.
    world.Instantiate("twin_walls", {0, 0, 0});
    engine::RaycastHit hit;
    const int ground = 1 << PropLayers::Ground;
    const int climbable = 1 << PropLayers::Climbable;
    ASSERT_TRUE(engine::Physics::Raycast({5, 10, 0}, {0, -1, 0}, hit, 20, ground));
    EXPECT_NEAR(hit.point.y, 0, 1e-3);
    EXPECT_FALSE(engine::Physics::Raycast({5, 10, 0}, {0, -1, 0}, hit, 20, climbable))
        << "the track itself never answers the climb probe";
    ASSERT_TRUE(engine::Physics::Raycast({16, 10, 1.5f}, {0, -1, 0}, hit, 20, climbable));
    EXPECT_NEAR(hit.point.y, 2, 1e-3);
    // The ground probe sees both layers: a wall is one box, its face, walked on once climbed.
    ASSERT_TRUE(engine::Physics::Raycast({40, 10, -1.5f}, {0, -1, 0}, hit, 20, ground | climbable));
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-3) << "the top of a wall is walked on";
    // The kerbs beyond the track's edge stop a sideways probe.
    ASSERT_TRUE(engine::Physics::Raycast({5, 0.2f, 0}, {0, 0, 1}, hit, 5, ground));
    EXPECT_NEAR(hit.point.z, 2.8f, 1e-3);
}

TEST_F(ContentSceneFixture, PropsCarryTheTagsTriggersAndPartsTheGameReads) {
    GameObject& plateau = world.Instantiate("plateau_steps");
    const auto steps = plateau.GetComponentsInChildren<engine::BoxCollider>();
    int stairs = 0;
    for (auto* c : steps)
        if (c->gameObject().tag == "Stairs") {
            ++stairs;
            EXPECT_EQ(c->gameObject().layer, PropLayers::Ground);
        }
    EXPECT_EQ(stairs, 6);

    GameObject& drain = world.Instantiate("drain_pads");
    for (GameObject* pad : ChildrenNamed(drain, "LoseOne")) {
        EXPECT_EQ(pad->tag, "LoseOne");
        ASSERT_NE(pad->GetComponent<engine::BoxCollider>(), nullptr);
        EXPECT_TRUE(pad->GetComponent<engine::BoxCollider>()->isTrigger());
    }

    // Every wall brings its own climb start, so climbing it retires only its own surface.
    for (GameObject* wall : ChildrenNamed(drain, "Wall")) {
        GameObject* surface = Child(*wall, "Surface");
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->layer, PropLayers::Climbable);
        GameObject* start = Child(*wall, "ClimbStart");
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(start->GetComponent<engine::BoxCollider>()->isTrigger());
        EXPECT_LT(start->transform().position().x, wall->transform().position().x);
    }

    // A ladder part: a free body showing its pickup visual, its rung hidden until it is stacked,
    // the point where the next part sits 0.3 above, and its obstacle sensor.
    GameObject* part = ChildrenNamed(drain, "Pickup").front();
    EXPECT_EQ(part->transform().parent()->gameObject().name, "drain_pads")
        << "the ladder colouring tells chunks apart by a part's parent";
    auto* body = part->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(part->GetComponent<engine::MeshRenderer>()->enabled());
    ASSERT_NE(Child(*part, "PickupParent"), nullptr);
    EXPECT_NEAR(Child(*part, "ConnectionPoint")->transform().localPosition().y, 0.3f, 1e-6);
    EXPECT_TRUE(Child(*part, "HitSensor")->GetComponent<engine::BoxCollider>()->isTrigger());

    GameObject& detour = world.Instantiate("colour_detour");
    for (const char* name : {"Gate", "Enemy", "Crystal"}) {
        for (GameObject* g : ChildrenNamed(detour, name)) {
            const auto colliders = g->GetComponents<engine::Collider>();
            ASSERT_EQ(colliders.size(), 1u) << name;
            EXPECT_TRUE(colliders[0]->isTrigger()) << name;
        }
    }
}

TEST_F(ContentSceneFixture, TheEndPieceHasItsSlopeRowChestAndCatchAll) {
    GameObject& end = world.Instantiate(content.end);
    GameObject* row = world.Find("MultiplierRow");  // it stands on its own once set up
    ASSERT_NE(row, nullptr);
    const auto& layout = content.GetChunk(content.end);
    const auto rowProp = std::find_if(layout.props.begin(), layout.props.end(),
                                      [](const game::Prop& p) { return p.type == PropType::MultiplierRow; });
    ASSERT_EQ(row->transform().childCount(), static_cast<int>(rowProp->values.size()));
    // Each slab is a floor with a landing volume on top, on the end game's own layer; slabs
    // follow each other along x.
    float lastX = -1e9f;
    for (engine::Transform* slab : row->transform().children()) {
        const auto colliders = slab->gameObject().GetComponents<engine::BoxCollider>();
        ASSERT_EQ(colliders.size(), 1u);
        EXPECT_FALSE(colliders[0]->isTrigger());
        GameObject* landing = Child(slab->gameObject(), "Landing");
        ASSERT_NE(landing, nullptr);
        EXPECT_EQ(landing->layer, PropLayers::EndGameTrigger);
        EXPECT_TRUE(landing->GetComponent<engine::BoxCollider>()->isTrigger());
        EXPECT_GT(slab->position().x, lastX);
        lastX = slab->position().x;
    }
    GameObject* slope = ChildrenNamed(end, "EndSlope").front();
    EXPECT_EQ(slope->layer, PropLayers::SeeThroughFace) << "climbed like a wall, seen and fallen through";
    ASSERT_NE(Child(*slope, "Slope"), nullptr);
    ASSERT_NE(Child(*slope, "ArrowTrackHead"), nullptr);
    GameObject* failSafe = ChildrenNamed(end, "FailSafe").front();
    EXPECT_TRUE(failSafe->GetComponent<engine::BoxCollider>()->bounds().Contains({lastX, -8, 0}))
        << "the catch-all lies under the row";
    ASSERT_NE(Child(*ChildrenNamed(end, "Chest").front(), "ChestSlab"), nullptr);
}

TEST_F(ContentSceneFixture, EveryPropTypeIsATemplateWithSomethingToSeeOrTouch) {
    for (int i = 0; i < game::kPropTypeCount; ++i) {
        const auto type = static_cast<PropType>(i);
        GameObject& go = world.Instantiate(game::PropTemplateName(type));
        const bool seen = !go.GetComponentsInChildren<engine::MeshRenderer>(true).empty();
        const bool touched = !go.GetComponentsInChildren<engine::Collider>(true).empty();
        EXPECT_TRUE(seen || touched) << game::PropTypeName(type);
        EXPECT_TRUE(touched) << game::PropTypeName(type);
    }
}

TEST_F(ContentSceneFixture, TheBuilderSetUpFromTheContentBuildsTheLevelThatIsListed) {
    auto& level = world.assets().Get(GameAssets::kPlayerLevel);
    auto& seed = world.assets().Get(GameAssets::kLevelSeed);
    auto& lastBonus = world.assets().Get(GameAssets::kLastBonusLoaded);
    auto& bonusLoaded = world.assets().Get(GameAssets::kBonusLoaded);
    level.savable = seed.savable = lastBonus.savable = true;
    auto& spawned = world.assets().Get(GameAssets::kOnLevelSpawned);
    auto& success = world.assets().Get(GameAssets::kOnGameSuccess);
    world.RegisterScene("game", [&](engine::World& w) {
        auto& holder = w.CreateObject("Events").AddComponent<GlobalEventHolder>();
        holder.OnLevelSpawned = &spawned;
        holder.OnGameSuccess = &success;
        game::SetUpLevelBuilder(w.CreateObject("LevelBuilder"), content, {&level, &seed, &lastBonus, &bonusLoaded});
    });
    for (int l : {1, 4, 10, 17}) {
        SCOPED_TRACE(l);
        level.Value = l;
        seed.Value = 3 * l;
        world.LoadScene(0);
        world.Step();
        std::vector<std::string> expected{content.start};
        const auto names = content.ChunkNames(l, Levels::PlanLevel(l, 3 * l, 0, content.PlanSettings()));
        expected.insert(expected.end(), names.begin(), names.end());
        expected.push_back(content.end);
        std::vector<GameObject*> pieces;
        for (auto& o : world.objects())
            if (o->alive() && !o->transform().parent() && o->name != "Events" && o->name != "LevelBuilder" &&
                !StandsOnItsOwn(*o))
                pieces.push_back(o.get());
        ASSERT_EQ(pieces.size(), expected.size());
        Vector3 at{0};
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i]->name, expected[i]);
            EXPECT_EQ(pieces[i]->transform().position(), at) << expected[i];
            if (auto* c = pieces[i]->GetComponent<ChunkConnection>()) at = c->Connection()->position();
        }
        const auto& endProps = content.GetChunk(content.end).props;
        const auto slope = std::find_if(endProps.begin(), endProps.end(),
                                        [](const game::Prop& p) { return p.type == PropType::EndSlope; });
        EXPECT_FLOAT_EQ(at.x + slope->position.x, content.TrackLength(names));
    }
}

// The ladder settings of tuning.json reach the props that use them: a lose-one zone set to take
// a part every 5 s takes one every 5 s, and a picked-up part flies and stacks as tuned.
TEST(PropTuning, TheLadderSettingsOfTheTuningFileReachThePartsAndTheLoseOneZone) {
    engine::World world;
    game::Content content = GameContent();
    content.tuning.ladder.loseOneFrequency = 5;
    content.tuning.ladder.stackAnimationDuration = 0.9f;
    content.tuning.ladder.partSpacing = 0.45f;
    game::RegisterContentTemplates(world, content);
    GameObject& zone = world.Instantiate(game::PropTemplateName(PropType::LoseOne), {0, 0, 0});
    ASSERT_NE(zone.GetComponent<LoseOneOverTime>(), nullptr);
    EXPECT_EQ(zone.GetComponent<LoseOneOverTime>()->removingFrequency, 5.0f);
    GameObject& pickup = world.Instantiate(game::PropTemplateName(PropType::Pickup), {0, 0, 0});
    auto* part = pickup.GetComponent<LadderPartPickup>();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->ladderStackAnimationDuration, 0.9f);
    ASSERT_NE(part->connectionPoint.lookup(), nullptr);
    EXPECT_NEAR(part->connectionPoint.lookup()->localPosition().y, 0.45f, 1e-6f);
}
