// The slab the character lands on shows the multiplier the landing is credited with: the slabs lie
// where the flight of each height band comes down.
#include <gtest/gtest.h>

#include <string>

#include "core/IntValue.h"
#include "endgame/MultiplierSlab.h"
#include "services/LevelOutcome.h"
#include "support/GameLevel.h"

TEST(SlabCredit, TheSlabLandedOnShowsTheMultiplierCredited) {
    int landings = 0;
    for (int level = 0; level <= 5; ++level) {
        testing_support::GameLevel played({.level = level, .until = testing_support::Until::Loaded});
        played.Start(0);
        played.Steer();
        engine::World& world = played.world;
        while (!LevelOutcome::Current().decided() && world.time() < 200) world.Step();
        played.LetGo();
        engine::TouchInput::For(world).driver = nullptr;
        if (LevelOutcome::Current().kind != LevelOutcomeKind::Success) continue;
        const LandingTrigger* landed = nullptr;
        for (const auto* slab : world.FindObjectsOfType<MultiplierSlab>())
            if (slab->completed) landed = slab;
        ASSERT_NE(landed, nullptr) << "level " << level << " was won on a slab";
        EXPECT_EQ(landed->SlabValue(), world.assets().Get<DataSystem::IntValue>("reachedMultiplier").Value)
            << "level " << level;
        ++landings;
    }
    EXPECT_GE(landings, 5);
}
