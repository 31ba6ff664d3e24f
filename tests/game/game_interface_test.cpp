// The start screen, the HUD and the end screens as a player meets them: upgrades bought with
// crystals, the sound switch, the level label, the end screens, and the save file on disk after
// each of these (a killed game keeps everything but the level being played).
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/BoolValue.h"
#include "core/GameEvent.h"
#include "core/IntValue.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/StoredSettings.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/GameScene.h"
#include "interface/ResultScreens.h"
#include "ladders/LadderStackWorker.h"
#include "services/LevelOutcome.h"
#include "progression/DataCenter.h"
#include "support/GameLevel.h"
#include "services/GameAssets.h"

namespace {

using DataSystem::BoolValue;
using DataSystem::IntValue;
using testing_support::Until;

// A game on a portrait phone whose save lives in a directory of its own.
struct Game : testing_support::GameLevel {
    explicit Game(int level = 3) : GameLevel({.level = level, .width = 720, .height = 1280, .save = true}) {}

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
        disk.Open(savePath());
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

TEST(GameInterface, UpgradesArePaidInCrystalsShowTheirEffectAndReachTheSaveAtOnce) {
    Game g;
    g.Int("mainScore").MyValue(350);
    EXPECT_EQ(g.TextOf("Upgrade START PARTS", "Effect"), "+0 \u2192 +3 PARTS") << "what the next level buys";
    EXPECT_EQ(g.TextOf("Upgrade START PARTS", "Price"), "150");

    g.Press("Upgrade START PARTS");
    EXPECT_EQ(g.Saved("startingPartsLevel"), 1) << "the purchase is on disk before the next frame";
    EXPECT_EQ(g.Saved("mainScore"), 200);
    EXPECT_EQ(g.Int("startingParts").Value, 3) << "the ladder stack reads the effect from here";
    EXPECT_EQ(g.TextOf("Upgrade START PARTS", "Effect"), "+3 \u2192 +6 PARTS");
    EXPECT_EQ(g.TextOf("Upgrade START PARTS", "Level"), "LV 2");
    EXPECT_EQ(g.TextOf("Upgrade START PARTS", "Price"), "300");
    EXPECT_TRUE(g.Object("TapToStart").activeSelf()) << "a press on a button does not start the run";

    g.Press("Upgrade INCOME");
    EXPECT_EQ(g.Saved("levelIncomeLevel"), 1);
    EXPECT_EQ(g.Int("mainScore").Value, 100);

    g.Press("Upgrade START PARTS");  // 300 crystals wanted, 100 held
    EXPECT_EQ(g.Int("startingPartsLevel").Value, 1);
    EXPECT_EQ(g.Saved("mainScore"), 100);

    // The income upgrade pays every won level, on top of the level's reward (12 for level 3).
    g.world.assets().Get(GameAssets::kOnGameSuccess).RaiseEmpty();
    EXPECT_EQ(g.Saved("mainScore"), 100 + 12 + 10);
}

TEST(GameInterface, TheSoundSwitchTurnsSoundOffAndTheSaveKeepsItAtOnce) {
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

TEST(GameInterface, TheLevelLabelNamesTheLevelOrSaysBonus) {
    struct Case {
        int level;
        const char* label;
    };
    for (const Case c : {Case{0, "LEVEL 1"}, Case{3, "LEVEL 4"}, Case{5, "BONUS"}}) {
        Game g(c.level);
        EXPECT_EQ(g.TextOf("Level", "Level Text"), c.label) << "level " << c.level;
    }
}

TEST(GameInterface, AWonAndALostLevelEachShowTheirOwnEndScreen) {
    {
        Game g;
        g.world.assets().Get(GameAssets::kOnGameSuccess).RaiseEmpty();
        g.world.Step();
        EXPECT_NE(g.world.Find("RegularEndScreen"), nullptr);
        EXPECT_EQ(g.world.Find("BonusEndScreen"), nullptr) << "a bonus level's enabler swaps it in";
        EXPECT_EQ(g.world.Find("FailScreen"), nullptr);
        EXPECT_NE(g.world.Find("Continue"), nullptr);
    }
    Game g;
    g.world.assets().Get(GameAssets::kOnGameFailed).RaiseEmpty();
    g.world.Step();
    EXPECT_NE(g.world.Find("FailScreen"), nullptr);
    EXPECT_EQ(g.world.Find("SuccessScreen"), nullptr);
}

// The score flows into the crystals over a second on the end screen; a game killed as soon as
// it has flowed keeps it, though nobody pressed continue or quit.
TEST(GameInterface, CrystalsCountedUpOnTheEndScreenAreSavedWithoutAPress) {
    Game g;
    g.world.assets().Get(GameAssets::kOnGameSuccess).RaiseEmpty();
    auto& crystals = g.Int("mainScore");
    for (int i = 0; i < 60; ++i) {  // one write a frame, as the flow does
        crystals.MyValue(crystals.Value + 1);
        g.world.Step();
    }
    const int flowed = crystals.Value;
    g.world.StepSeconds(0.3);
    EXPECT_EQ(g.Saved("mainScore"), flowed);
}

// The win tells how the crystals came: the slab's multiplier, the flight's crystals times it, the
// level's reward with the income and the new total, which counts up and stays once the level's score has flowed.
TEST(GameInterface, TheWinScreenTalliesWhatTheLevelEarnedAndStaysOnIt) {
    Game g;
    g.Int("levelIncome").Value = 5;
    g.Int("mainScore").MyValue(100);
    g.Int("reachedMultiplier").MyValue(4);
    g.Int("inGameScore").MyValue(48);  // twelve crystals caught in the flight, four each
    g.world.assets().Get(GameAssets::kOnGameSuccess).RaiseEmpty();
    g.world.Step();
    EXPECT_EQ(g.Int("mainScore").Value, 117) << "level 3's reward of 12 and the income of 5 are paid as it is won";
    EXPECT_EQ(g.world.Find("Total"), nullptr) << "the rows appear one after another";
    g.world.StepSeconds(0.6);
    EXPECT_NE(g.world.Find("Slab"), nullptr);
    EXPECT_EQ(g.TextOf("Slab", "Figure"), "\u00d74");
    g.world.StepSeconds(4);  // the score has flowed into the crystals meanwhile
    EXPECT_EQ(g.Int("inGameScore").Value, 0);
    EXPECT_EQ(g.Int("mainScore").Value, 165);
    EXPECT_EQ(g.TextOf("Flight Crystals", "Figure"), "12 \u00d7 4 = 48") << "not the score's drained +0";
    EXPECT_EQ(g.TextOf("Reward", "Figure"), "+17");
    EXPECT_EQ(g.TextOf("Total", "Figure"), "165");
}

TEST(GameInterface, TheFailScreenSaysWhyTheRunEndedAndOffersARetry) {
    struct Case {
        bool overGap;
        int carried, needed;
        const char* says;
    };
    const Case cases[] = {
        {false, 9, 13, "The ladder was too short: 9 parts, 13 needed"},
        {false, 1, 4, "The ladder was too short: 1 part, 4 needed"},
        {true, 6, 8, "The ladder fell over the gap: 6 parts, 8 needed"},
        {true, -1, -1, "The ladder fell over the gap"},
    };
    for (const Case& c : cases) EXPECT_EQ(game::FailReason::Describe(c.overGap, c.carried, c.needed), c.says);
    EXPECT_EQ(game::FailReason::Describe(false, 9, 13, true), "The ladder was too short:\n9 parts, 13 needed");

    // A level whose first wall is higher than the ladder the run brings to it.
    testing_support::GameLevel level({.level = 6, .until = Until::SetUp});
    engine::World& world = level.world;
    game::PlayHeadless(world, 20);
    const LevelOutcome& outcome = LevelOutcome::Current();
    ASSERT_EQ(outcome.kind, LevelOutcomeKind::FailWall);
    EXPECT_GE(outcome.partsCarried, 0);
    EXPECT_GT(outcome.partsNeeded, outcome.partsCarried);
    engine::GameObject* reason = world.Find("Reason");
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->transform().Find("Text")->gameObject().GetComponent<engine::Text>()->text(),
              game::FailReason::Describe(false, outcome.partsCarried, outcome.partsNeeded));
    engine::Transform* retry = world.Find("FailScreen")->transform().Find("Continue");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->Find("Text")->gameObject().GetComponent<engine::Text>()->text(), "RETRY");
}

// The bar under the level label fills as the character runs towards the end slope.
TEST(GameInterface, TheProgressBarFillsAsTheRunGoesOn) {
    auto onAPhone = [] { return testing_support::GameLevelOptions{.width = 390, .height = 844, .until = Until::SetUp}; };
    testing_support::GameLevel first(onAPhone());
    game::PlayHeadless(first.world, 0);
    auto* fill = first.world.Find("Progress Fill")->GetComponent<engine::Image>();
    EXPECT_EQ(fill->fillAmount(), 0.0f);
    testing_support::GameLevel level(onAPhone());
    engine::World& later = level.world;
    game::PlayHeadless(later, 10);
    const float early = later.Find("Progress Fill")->GetComponent<engine::Image>()->fillAmount();
    later.StepSeconds(10);
    const float on = later.Find("Progress Fill")->GetComponent<engine::Image>()->fillAmount();
    EXPECT_GT(early, 0.05f);
    EXPECT_GT(on, early + 0.05f);
    EXPECT_LE(on, 1.0f);
}

TEST(GameInterface, StartPartsBoughtOnTheStartScreenFlyOntoTheCharacterAtOnce) {
    Game g(0);
    g.Int("mainScore").MyValue(150);
    auto* stack = g.world.FindObjectOfType<LadderStackWorker>();
    ASSERT_NE(stack, nullptr);
    const std::size_t before = stack->ladderStacked.size();
    g.Press("Upgrade START PARTS");
    g.world.StepSeconds(0.5);
    EXPECT_EQ(stack->ladderStacked.size(), before + 3) << "the run about to start carries the three parts bought";
    EXPECT_TRUE(g.Object("TapToStart").activeSelf());
}

TEST(GameInterface, WithoutASoundDeviceTheSoundSwitchSaysSo) {
    testing_support::GameLevel level({.audio = std::make_unique<engine::SilentAudio>(true)});
    engine::World& world = level.world;
    engine::Transform* label = world.Find("Sound Toggle")->transform().Find("Label");
    EXPECT_EQ(label->gameObject().GetComponent<engine::Text>()->text(), "NO SOUND\nDEVICE");
}

TEST(GameInterface, APurchaseRingsUpAndAPressWithoutTheCrystalsFallsFlat) {
    testing_support::GameLevel level({.width = 720, .height = 1280, .audio = std::make_unique<engine::RecordingAudio>()});
    engine::World& world = level.world;
    auto& heard = static_cast<engine::RecordingAudio&>(*level.audio);
    auto press = [&](const char* name) {
        const engine::Rect r = world.Find(name)->GetComponent<engine::RectTransform>()->screenRect();
        ASSERT_TRUE(engine::ui::PointerDown(world, r.center()));
    };
    auto last = [&] { return heard.played.empty() ? std::string() : heard.played.back().clip->name; };
    world.assets().Get<IntValue>("mainScore").MyValue(155);
    press("Upgrade START PARTS");
    EXPECT_EQ(last(), "OnEnable");
    world.StepSeconds(0.5);
    press("Upgrade START PARTS");  // 300 wanted, 5 held
    EXPECT_EQ(last(), "OnDisable");
}
