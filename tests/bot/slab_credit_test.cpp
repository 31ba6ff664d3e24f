// The slab the character lands on shows the multiplier the landing is credited with: the slabs lie
// where the flight of each height band comes down.
#include <gtest/gtest.h>

#include <string>

#include "bot/LaneBot.h"
#include "core/IntValue.h"
#include "endgame/MultiplierSlab.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "game/GameScene.h"
#include "services/LevelOutcome.h"

TEST(SlabCredit, TheSlabLandedOnShowsTheMultiplierCredited) {
    int landings = 0;
    for (int level = 0; level <= 5; ++level) {
        engine::World world;
        game::SetUpWorld(world, {RUNGS_CONTENT_DIR, level});
        world.LoadScene(0);
        engine::TouchInput& input = engine::TouchInput::For(world);
        engine::InputScript script;
        script.Tap(world.time(), game::TapToStartPoint());
        script.AttachTo(input);
        auto bot = game::LaneBot::Attach(world, input);
        while (!LevelOutcome::Current().decided() && world.time() < 200) world.Step();
        bot.reset();
        input.driver = nullptr;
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
