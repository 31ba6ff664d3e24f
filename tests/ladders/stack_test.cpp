// Picking up ladder parts, losing them to wrong colours, obstacles, enemies and lose-one zones,
// colour gates and the start-of-level colouring of the pickups.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ladders/LadderRig.h"
#include "ladders/LadderTypeGateHandler.h"
#include "ladders/LoseOneOverTime.h"
#include "levels/Chunk.h"
#include "services/LevelOutcome.h"

using namespace engine;
using namespace rig;

namespace {

// Drives the ladder stack through a stepped world, partly by physics contact and partly by calling
// AcceptStacker directly. Each test builds the World first and hands it to Services, which records
// effects, and to Character, whose stack holds the carried parts from the bottom up, with
// currentStackHead as the top one. Parts enter by touch or through Carry and leave through a wrong
// colour, an obstacle, an enemy event or the lose-one zone. The last tests cover colour gates,
// which recolour the stack, and the manager's colouring and thinning of pickups.
bool Carried(const LadderStackWorker& stack, const LadderPartPickup& part) {
    for (const engine::Ref<IStackable>& p : stack.ladderStacked)
        if (p == &part) return true;
    return false;
}

}  // namespace

TEST(Pickup, TheFirstPartSnapsOnTheAnchorAndTheSecondFliesOntoItForFourTenthsOfASecond) {
    World world;
    Services services(world);
    Ground(world);
    Character character(world);
    LadderPartPickup& first = Part(world, {3, 0.1f, 0});
    LadderPartPickup& second = Part(world, {6, 0.1f, 0});
    world.StepSeconds(0.5);  // the parts settle on the track

    // Run forward until the first part is touched.
    float x = 0;
    // The character moves 0.1 units per step towards the part at x = 3. The assertion at 4.0 ends
    // the test if the touch never comes; without it a missed pickup would loop forever.
    while (character.stack->ladderStacked.empty()) {
        x += 0.1f;
        character.go->transform().position({x, 0, 0});
        world.Step();
        ASSERT_LT(x, 4.0f);
    }
    EXPECT_EQ(character.stack->ladderStacked[0], &first);
    EXPECT_EQ(first.transform().position(), character.AnchorPosition()) << "snapped, no flight";
    EXPECT_EQ(services.pickedUp, 1);
    EXPECT_GE(services.Count(HapticTypes::HeavyImpact), 1);
    EXPECT_FALSE(first.pickupItem->activeSelf());
    EXPECT_TRUE(first.mRenderer->enabled());

    // The same run goes on to the second part at x = 6, with 7.0 as its limit. The loop ends on
    // the step in which the part joins the list, which is before it has arrived.
    while (character.stack->ladderStacked.size() < 2) {
        x += 0.1f;
        character.go->transform().position({x, 0, 0});
        world.Step();
        ASSERT_LT(x, 7.0f);
    }
    // The frame of the touch ran the first flight step: a fresh part holds still on it.
    const Transform& target = *first.connectionPoint;
    // The flight starts half a unit ahead of the lower part's connection point, along that point's
    // forward axis, and not where the pickup lay.
    const Vector3 start = target.position() + target.forward() * 0.5f;
    EXPECT_NEAR(glm::length(second.transform().position() - start), 0, 1e-4f);
    // Still 1: a flying part is already in ladderStacked, but its pickup effects wait for the
    // arrival.
    EXPECT_EQ(services.pickedUp, 1);

    // The part snaps on the first frame whose accumulated time reaches 0.4 s.
    float counter = 1.0f / 60.0f;
    // 0.4 s is 24 frames of 1/60 s, so the limit falls right on a frame and float rounding decides
    // which one reaches it. Repeating the same additions finds that frame, where a fixed count
    // could be one off. The counter starts at one frame because the touch has already run a flight
    // step.
    int framesLeft = 0;
    while (!(0.4f <= counter)) {
        counter += 1.0f / 60.0f;
        ++framesLeft;
    }
    // Stops one frame short, so that the next single step must be the one that snaps the part into
    // place.
    for (int i = 0; i < framesLeft - 1; ++i) world.Step();
    EXPECT_NE(second.transform().position(), target.position()) << "one frame before arrival";
    EXPECT_EQ(services.pickedUp, 1);
    world.Step();
    EXPECT_EQ(second.transform().position(), target.position());
    EXPECT_EQ(services.pickedUp, 2) << "the effects play once, on arrival";
    world.StepSeconds(0.5);
    EXPECT_EQ(services.pickedUp, 2);
}

// A dropped part must stay dropped even when it overlaps the character again, or a lost part would
// return to the stack at once.
TEST(Pickup, APartDroppedInsideThePickupTriggerIsNotPickedUpAgain) {
    World world;
    Services services(world);
    Ground(world);
    Character character(world);
    auto parts = character.Carry(world, 1);
    LadderPartPickup& wrong = Part(world, {0, 3, 3}, LadderTypes::Orange);
    // Hands the collider over directly, so no physics contact is needed; the wrong part stands 3
    // units up and 3 to the side. With one part carried, this single loss empties the stack.
    character.stack->AcceptStacker(ColliderOf(wrong));
    ASSERT_TRUE(character.stack->ladderStacked.empty());
    EXPECT_FALSE(parts[0]->Stacked());
    EXPECT_EQ(parts[0]->gameObject().layer, kRemovedLayer);

    // The dropped part tumbles around and through the character for a while.
    parts[0]->rb->velocity({0, 0, 0});
    parts[0]->transform().position(character.go->transform().position() + Vector3(0, 1, 0));
    // Two seconds are about 120 steps at 1/60 s, enough for many chances of contact with the
    // pickup trigger.
    world.StepSeconds(2);
    EXPECT_TRUE(character.stack->ladderStacked.empty());
    EXPECT_FALSE(parts[0]->Stacked());
}

TEST(LosingParts, AWrongColourDropsTheTopPartAndIsConsumed) {
    World world;
    Services services(world);
    Character character(world);
    auto parts = character.Carry(world, 3);
    LadderPartPickup& wrong = Part(world, {10, 3, 0}, LadderTypes::Green);
    // This test lays no ground, so gravity is switched off to keep the pickup from falling.
    wrong.rb->useGravity(false);

    character.stack->AcceptStacker(ColliderOf(wrong));
    ASSERT_EQ(character.stack->ladderStacked.size(), 2u);
    EXPECT_FALSE(Carried(*character.stack, *parts[2]));
    EXPECT_FALSE(parts[2]->Stacked());
    EXPECT_EQ(parts[2]->transform().parent(), nullptr);
    // The head must step down to the part below the lost one, since the next part links onto the
    // head.
    EXPECT_EQ(character.stack->currentStackHead, parts[1]);
    EXPECT_EQ(services.slowdowns, 1);
    EXPECT_TRUE(wrong.Stacked()) << "consumed";
    EXPECT_TRUE(wrong.pickupItem->activeSelf()) << "it still lies in the level";

    // Offers the same pickup again: Stacked() is already true from the first call, and that is
    // what must stop a second loss.
    character.stack->AcceptStacker(ColliderOf(wrong));
    EXPECT_EQ(character.stack->ladderStacked.size(), 2u) << "a consumed pickup never counts again";
    EXPECT_EQ(services.slowdowns, 1);
}

TEST(LosingParts, AWrongColourOnAnEmptyStackCostsNothingButIsStillConsumed) {
    World world;
    Services services(world);
    Character character(world);
    // There is no Carry here, which steps the world in the other tests, so one step gives the
    // character its first frame before the stack is used.
    world.Step();
    LadderPartPickup& wrong = Part(world, {10, 3, 0}, LadderTypes::Orange);
    character.stack->AcceptStacker(ColliderOf(wrong));
    EXPECT_TRUE(wrong.Stacked());
    EXPECT_EQ(services.slowdowns, 0);
    EXPECT_EQ(services.Count(HapticTypes::MediumImpact), 0);
}

// A hit on a part takes that part and all those above it: with five carried and the hit on index
// 1, indexes 1 to 4 go and index 0 stays.
TEST(LosingParts, AnObstacleOnTheSecondOfFivePartsLeavesOnlyTheBottomOne) {
    World world;
    Services services(world);
    Character character(world);
    auto parts = character.Carry(world, 5);
    ASSERT_EQ(character.stack->ladderStacked.size(), 5u);

    // A small obstacle appears where the second part's sensor is.
    GameObject& obstacle = world.CreateObject("Obstacle");
    obstacle.transform().position(parts[1]->transform().position());
    // The box is just 0.05 high, so that it meets the second part without reaching the bottom one,
    // which has to survive.
    obstacle.AddComponent<BoxCollider>().size({0.2f, 0.05f, 0.2f});
    obstacle.AddComponent<LadderObstacle>();
    world.StepSeconds(0.1);

    ASSERT_EQ(character.stack->ladderStacked.size(), 1u);
    EXPECT_EQ(character.stack->ladderStacked[0], parts[0]);
    EXPECT_EQ(character.stack->currentStackHead, parts[0]);
    for (int i = 1; i < 5; ++i) {
        EXPECT_FALSE(parts[i]->Stacked()) << i;
        EXPECT_TRUE(parts[i]->PendingRemoval()) << i;
    }
    // A lower bound, as the number of slowdowns for one obstacle is not fixed by this test.
    EXPECT_GE(services.slowdowns, 1);

    // The next part of the colour flies onto the one left.
    LadderPartPickup& next = Part(world, {0, 5, 5});
    character.stack->AcceptStacker(ColliderOf(next));
    // The new part links to parts[0], which shows that the head was moved down and does not still
    // point at a dropped part.
    EXPECT_EQ(next.myLink, parts[0]);
}

TEST(LosingParts, AnEnemyDropsEveryPartWithOneSlowdownAndAHeavyHapticPerPart) {
    World world;
    Services services(world);
    Character character(world);
    auto parts = character.Carry(world, 4);
    // Forgets the haptics felt so far, so that the count of four below comes from the enemy hit
    // alone.
    services.felt.played.clear();

    // No step follows, so the listeners must empty the stack within the Invoke call itself.
    services.events->OnEnemyHit.Invoke();
    EXPECT_TRUE(character.stack->ladderStacked.empty());
    EXPECT_EQ(services.slowdowns, 1);
    EXPECT_EQ(services.Count(HapticTypes::HeavyImpact), 4);
    for (auto* part : parts) EXPECT_FALSE(part->Stacked());
}

TEST(LosingParts, TheLoseOneZoneTakesAPartOnTheSecondContactStepThenOneEveryHalfSecond) {
    World world;
    Services services(world);
    Character character(world);
    // Only the character's own body counts in the zone.
    GameObject& bodyShape = world.CreateObject("Body", &character.go->transform());
    bodyShape.AddComponent<CapsuleCollider>();
    constexpr int kZoneLayer = 12;
    // The zone ignores the layers of the parts and of the player, which leaves the child's capsule
    // as the shape that touches it. Otherwise several colliders could report contacts and change
    // the timing.
    Physics::IgnoreLayerCollision(kZoneLayer, kStackLayer);
    Physics::IgnoreLayerCollision(kZoneLayer, kPlayerLayer);
    auto parts = character.Carry(world, 5);

    GameObject& zone = world.CreateObject("LoseOneZone");
    zone.tag = "LoseOne";
    zone.layer = kZoneLayer;
    zone.transform().position({20, 0, 0});
    {
        World::BuildScope scope(world);
        auto& box = zone.AddComponent<BoxCollider>();
        box.size({4, 4, 4});
        box.isTrigger(true);
        zone.AddComponent<LoseOneOverTime>();
    }
    world.Step();
    // Jumps to the middle of the zone, which spans x from 18 to 22, so the wait for the first loss
    // is counted from here.
    character.go->transform().position({20, 0, 0});
    const double moved = world.time();

    std::vector<double> losses;
    std::size_t carried = 5;
    // 180 steps are 3 s. By the limits below, five losses take at most 0.05 + 4 * 0.54 = 2.21 s,
    // so the loop has time to spare and still ends if no part is lost.
    for (int i = 0; i < 60 * 3 && carried > 0; ++i) {
        world.Step();
        // Records one time per step however many parts went, so the five entries required below
        // also prove that no step took two parts.
        if (character.stack->ladderStacked.size() < carried) {
            carried = character.stack->ladderStacked.size();
            losses.push_back(world.time());
        }
    }
    ASSERT_EQ(losses.size(), 5u);
    // The first contact step finds the stack, the next one takes a part.
    EXPECT_LE(losses[0] - moved, 0.05);
    for (std::size_t i = 1; i < losses.size(); ++i) {
        EXPECT_GE(losses[i] - losses[i - 1], 0.5 - 1e-6) << i;
        // The 0.04 s above the half second allow for a little over two frames of 1/60 s, because a
        // loss can happen on a step and not between steps.
        EXPECT_LE(losses[i] - losses[i - 1], 0.54 + 1e-6) << i;
    }
    EXPECT_EQ(services.slowdowns, 5);
}

namespace {

// A trigger wall across the track: 0.3 thick along x, from 0 to 2 in height and from -3 to 3
// across the lanes. The pointers refer to objects made in the world, and a Gate going out of scope
// does not remove them.
struct Gate {
    Gate(World& world, float x, LadderTypes type) {
        go = &world.CreateObject("Gate");
        go->transform().position({x, 1, 0});
        World::BuildScope scope(world);
        auto& box = go->AddComponent<BoxCollider>();
        box.size({0.3f, 2, 6});
        box.isTrigger(true);
        worker = &go->AddComponent<LadderTypeWorker>();
        worker->myType = type;
        // Gates carry the same worker component as pickups. This flag sets them apart, so that
        // colouring the level's pickups leaves the gate's own colour alone.
        worker->setIgnore = true;
        handler = &go->AddComponent<LadderTypeGateHandler>();
        handler->typeWorker = worker;
    }
    GameObject* go;
    LadderTypeWorker* worker;
    LadderTypeGateHandler* handler;
};

}  // namespace

TEST(GatesAndLanes, AGateChangeIsBlockedForTwoSecondsAfterTheLastOne) {
    World world;
    Services services(world);
    Character character(world);
    GameObject& sensor = world.CreateObject("GateSensor", &character.go->transform());
    {
        World::BuildScope scope(world);
        auto& box = sensor.AddComponent<BoxCollider>();
        // Half the sensor (0.25) and half the gate (0.15) add up to 0.4, so contact with the gate
        // at x = 2 begins at x = 1.6, which is 0.2 s at 8 units per second.
        box.size({0.5f, 1.8f, 0.5f});
        box.center({0, 0.9f, 0});
        box.isTrigger(true);
        sensor.AddComponent<GateTypeChangerHandler>();
    }
    Gate orange(world, 2, LadderTypes::Orange);  // reached at 0.25 s
    Gate green(world, 10, LadderTypes::Green);   // 1 s later
    Gate yellow(world, 22, LadderTypes::Yellow); // 2.5 s after the first
    character.manager->playerMesh = &character.go->AddComponent<SkinnedMeshRenderer>();
    world.Step();
    auto parts = character.Carry(world, 2);  // also lets the manager subscribe

    const double start = world.time();
    std::vector<std::pair<double, LadderTypes>> changes;
    LadderTypes last = character.stack->currentType;
    while (world.time() - start < 3.2) {
        // The position follows the world clock at 8 units per second. In 3.2 s the character
        // reaches about x = 25.6, past the last gate at 22.
        const float x = static_cast<float>(world.time() - start) * 8.0f;
        character.go->transform().position({x, 0, 0});
        world.Step();
        if (character.stack->currentType != last) {
            last = character.stack->currentType;
            changes.emplace_back(world.time() - start, last);
        }
    }
    // Green comes 1 s after orange and is blocked; yellow comes 2.5 s after orange and counts. Had
    // the blocked touch restarted the two seconds, yellow, 1.5 s after green, would be blocked as
    // well.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].second, LadderTypes::Orange);
    EXPECT_NEAR(changes[0].first, 0.25, 0.05);
    EXPECT_EQ(changes[1].second, LadderTypes::Yellow);
    EXPECT_NEAR(changes[1].first, 2.75, 0.05);
    EXPECT_EQ(character.manager->playerStartType, LadderTypes::Yellow);
    EXPECT_EQ(character.manager->playerMesh->sharedMaterial(), character.materials[3])
        << "yellow paints the character like every other colour";
    for (auto* part : parts) EXPECT_EQ(part->GetLadderType(), LadderTypes::Yellow);
    EXPECT_EQ(green.handler->GetGateType(), LadderTypes::Green) << "a gate keeps its own colour";
}

// Eleven rows of three lanes split into runs of x = 10 to 14, 15 to 19 and 20 alone. Within a run
// the surviving lane is the same; two runs may pick the same lane by chance, so no difference
// between them is expected.
TEST(GatesAndLanes, RandomisableChunksAreThinnedToOneLanePerRunOfAtMostFive) {
    World world;
    Services services(world);
    Character character(world);
    auto chunk = [&](const char* name, bool randomise) -> GameObject& {
        GameObject& c = world.CreateObject(name);
        c.AddComponent<ChunkInfo>().RandomizePickups = randomise;
        return c;
    };
    GameObject& thinned = chunk("RandomChunk", true);
    GameObject& kept = chunk("FixedChunk", false);
    std::vector<LadderTypeWorker*> random, fixed;
    for (int x = 10; x <= 20; ++x)
        for (float z : {-1.5f, 0.0f, 1.5f}) {
            GameObject& p = world.CreateObject("Pickup", &thinned.transform());
            p.transform().position({static_cast<float>(x), 0, z});
            random.push_back(&p.AddComponent<LadderTypeWorker>());
        }
    for (int x = 30; x <= 32; ++x)
        for (float z : {-1.5f, 0.0f, 1.5f}) {
            GameObject& p = world.CreateObject("Pickup", &kept.transform());
            p.transform().position({static_cast<float>(x), 0, z});
            fixed.push_back(&p.AddComponent<LadderTypeWorker>());
        }
    Gate gate(world, 25, LadderTypes::Green);
    gate.go->transform().parent(&kept.transform());
    character.lastColor->Value = 1;  // the level is orange

    // Called directly without a step, so the thinning and colouring must be complete when it
    // returns.
    character.manager->SetPickupType();

    std::map<int, std::vector<float>> survivors;  // x -> lanes kept
    for (auto* w : random)
        if (w->gameObject().activeSelf()) {
            survivors[static_cast<int>(w->transform().position().x)].push_back(w->transform().position().z);
            EXPECT_EQ(w->GetMyLadderType(), LadderTypes::Orange);
        }
    // Indexing the map creates an empty list for a row without survivors, which fails here. The
    // assertion also has to come before the [0] reads below, which need one entry per row.
    for (int x = 10; x <= 20; ++x) ASSERT_EQ(survivors[x].size(), 1u) << "one lane survives at x = " << x;
    for (int x = 11; x <= 14; ++x) EXPECT_EQ(survivors[x][0], survivors[10][0]) << x;
    for (int x = 16; x <= 19; ++x) EXPECT_EQ(survivors[x][0], survivors[15][0]) << x;
    for (auto* w : fixed) {
        EXPECT_TRUE(w->gameObject().activeSelf());
        EXPECT_EQ(w->GetMyLadderType(), LadderTypes::Orange);
    }
    EXPECT_EQ(gate.handler->GetGateType(), LadderTypes::Green);
    EXPECT_EQ(character.stack->currentType, LadderTypes::Orange);
}
