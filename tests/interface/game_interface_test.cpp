// The start screen, the HUD and the end screens as a player meets them: upgrades bought with
// crystals, the sound switch, the level label, the end screens, and the save file on disk after
// each of these (a killed game keeps everything but the level being played).
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/BoolValue.h"
#include "core/GameEvent.h"
#include "core/IntValue.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/StoredSettings.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/GameScene.h"
#include "progression/DataCenter.h"
#include "support/TempDirectory.h"

namespace {

using DataSystem::BoolValue;
using DataSystem::IntValue;

// A game on a portrait phone whose save lives in a directory of its own.
struct Game {
    testing_support::TempDirectory dir;
    engine::World world;

    explicit Game(int level = 3) { Start(level); }

    void Start(int level) {
        auto& screen = world.Singleton<engine::Screen>();
        screen.width = 720;
        screen.height = 1280;
        game::SetUpWorld(world, {RUNGS_CONTENT_DIR, level});
        engine::StoredSettings::Current().Open(dir.path());
        world.LoadScene(0);
        world.Step();
    }

    IntValue& Int(const char* name) { return world.assets().Get<IntValue>(name); }
    BoolValue& Bool(const char* name) { return world.assets().Get<BoolValue>(name); }

    engine::GameObject& Object(const char* name) {
        engine::GameObject* go = world.Find(name);
        if (!go) throw std::runtime_error(std::string("no active object ") + name);
        return *go;
    }
    std::string TextOf(const char* parent, const char* child) {
        engine::Transform* t = Object(parent).transform().Find(child);
        if (!t) throw std::runtime_error(std::string("no child ") + child + " of " + parent);
        return t->gameObject().GetComponent<engine::Text>()->text();
    }
    // A finger on the middle of an element, as the touch input hands it to the interface.
    void Press(const char* name) {
        const engine::Rect r = Object(name).GetComponent<engine::RectTransform>()->screenRect();
        ASSERT_TRUE(engine::ui::PointerDown(world, r.center())) << name;
    }

    // The record of a saved value in the settings file on disk, read by a store of its own.
    nlohmann::json Saved(const std::string& name) const {
        engine::StoredSettings disk;
        disk.Open(dir.path());
        std::string error;
        auto doc = DataSystem::DataRaw::FromJson(disk.GetString("JsonData"), error);
        if (!doc) return {};
        for (const auto& record : doc->saveDataHolders)
            if (record.name == name) {
                const auto body = nlohmann::json::parse(record.jsondata);
                return body.contains("Value") ? body["Value"] : body["value"];
            }
        return {};
    }
};

}  // namespace

TEST(GameInterface, upgradesArePaidInCrystalsShowTheirEffectAndReachTheSaveAtOnce) {
    Game g;
    g.Int("mainScore").MyValue(100);
    EXPECT_EQ(g.TextOf("Upgrade START PARTS", "Effect"), "+0 PARTS");
    EXPECT_EQ(g.TextOf("Upgrade START PARTS", "Price"), "25");

    g.Press("Upgrade START PARTS");
    EXPECT_EQ(g.Saved("startingPartsLevel"), 1) << "the purchase is on disk before the next frame";
    EXPECT_EQ(g.Saved("mainScore"), 75);
    EXPECT_EQ(g.Int("startingParts").Value, 1) << "the ladder stack reads the effect from here";
    EXPECT_EQ(g.TextOf("Upgrade START PARTS", "Effect"), "+1 PARTS");
    EXPECT_EQ(g.TextOf("Upgrade START PARTS", "Level"), "LV 2");
    EXPECT_EQ(g.TextOf("Upgrade START PARTS", "Price"), "75");
    EXPECT_TRUE(g.Object("TapToStart").activeSelf()) << "a press on a button does not start the run";

    g.Press("Upgrade INCOME");
    EXPECT_EQ(g.Saved("levelIncomeLevel"), 1);
    EXPECT_EQ(g.Int("mainScore").Value, 45);

    g.Press("Upgrade START PARTS");  // 75 crystals wanted, 45 held
    EXPECT_EQ(g.Int("startingPartsLevel").Value, 1);
    EXPECT_EQ(g.Saved("mainScore"), 45);

    // The income upgrade pays every won level.
    g.world.assets().Get<DataSystem::GameEvent>("OnGameSuccess").RaiseEmpty();
    EXPECT_EQ(g.Saved("mainScore"), 50);
}

TEST(GameInterface, theSoundSwitchTurnsSoundOffAndTheSaveKeepsItAtOnce) {
    Game g;
    ASSERT_TRUE(g.Bool("soundON").Value);
    g.Press("Sound Toggle");
    EXPECT_FALSE(g.Bool("soundON").Value);
    EXPECT_EQ(g.Saved("soundON"), false);
    EXPECT_EQ(g.TextOf("Sound Toggle", "Label"), "SOUND OFF");
    EXPECT_TRUE(g.Object("TapToStart").activeSelf());
    g.Press("Sound Toggle");
    EXPECT_EQ(g.Saved("soundON"), true);
    EXPECT_EQ(g.TextOf("Sound Toggle", "Label"), "SOUND ON");
}

TEST(GameInterface, theLevelLabelNamesTheLevelOrSaysBonus) {
    struct Case {
        int level;
        const char* label;
    };
    for (const Case c : {Case{0, "LEVEL 1"}, Case{3, "LEVEL 4"}, Case{5, "BONUS"}}) {
        Game g(c.level);
        EXPECT_EQ(g.TextOf("Level", "Level Text"), c.label) << "level " << c.level;
    }
}

TEST(GameInterface, aWonAndALostLevelEachShowTheirOwnEndScreen) {
    {
        Game g;
        g.world.assets().Get<DataSystem::GameEvent>("OnGameSuccess").RaiseEmpty();
        g.world.Step();
        EXPECT_NE(g.world.Find("RegularEndScreen"), nullptr);
        EXPECT_EQ(g.world.Find("BonusEndScreen"), nullptr) << "a bonus level's enabler swaps it in";
        EXPECT_EQ(g.world.Find("FailScreen"), nullptr);
        EXPECT_NE(g.world.Find("Continue"), nullptr);
    }
    Game g;
    g.world.assets().Get<DataSystem::GameEvent>("OnGameFailed").RaiseEmpty();
    g.world.Step();
    EXPECT_NE(g.world.Find("FailScreen"), nullptr);
    EXPECT_EQ(g.world.Find("SuccessScreen"), nullptr);
}

// The score flows into the crystals over a second on the end screen; a game killed as soon as
// it has flowed keeps it, though nobody pressed continue or quit.
TEST(GameInterface, crystalsCountedUpOnTheEndScreenAreSavedWithoutAPress) {
    Game g;
    g.world.assets().Get<DataSystem::GameEvent>("OnGameSuccess").RaiseEmpty();
    auto& crystals = g.Int("mainScore");
    for (int i = 0; i < 60; ++i) {  // one write a frame, as the flow does
        crystals.MyValue(crystals.Value + 1);
        g.world.Step();
    }
    const int flowed = crystals.Value;
    g.world.StepSeconds(0.3);
    EXPECT_EQ(g.Saved("mainScore"), flowed);
}
